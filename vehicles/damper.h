#pragma once
// Holds a slider and a rotating machine part for the scene; it does nothing itself.

#include "platform/kits/MachineryKit.h"
#include "platform/ui/Ui.h"

class damper : public hy::Behaviour {
    HY_TYPE(damper)
  public:
    hy::Slider* kontrol = nullptr;
    hy::RotatingPart* _mechanicalPart = nullptr;
};
