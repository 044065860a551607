#pragma once
// Colour buttons: remember the colour for the garage's chosen vehicle and repaint the
// player's vehicle at once.

#include "platform/core/Registry.h"

#include <vector>

class ColorPicker : public hy::Behaviour {
    HY_TYPE(ColorPicker)
  public:
    std::vector<hy::Color> Colors;

    void SetColor(int id);
};
