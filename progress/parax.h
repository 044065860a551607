#pragma once
// A balance label, read at start and on demand.

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

class parax : public hy::Behaviour {
    HY_TYPE(parax)
  public:
    hy::Text* para = nullptr;

    void onStart() override;
    void refresh();
};
