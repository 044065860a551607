#pragma once
// Shows the on-screen images and labels below its object exactly while `source` is shown,
// so the fixed parts of a panel (frames, scales, captions) come and go with the element a
// script toggles.

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

class ShownWith : public hy::Behaviour {
    HY_TYPE(ShownWith)
  public:
    hy::Image* source = nullptr;

    void onCreate() override;
    void onLateFrame() override;

  private:
    void mirror();
};
