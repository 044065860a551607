#pragma once
// Shows the on-screen images and labels below its object exactly while `source` is shown,
// so the fixed parts of a panel (frames, scales, captions) come and go with the element a
// script toggles; the objects listed in `objects` are active exactly then too (controls
// that only make sense while that panel is up).

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

#include <optional>
#include <vector>

class ShownWith : public hy::Behaviour {
    HY_TYPE(ShownWith)
  public:
    hy::Image* source = nullptr;
    std::vector<hy::SceneObject*> objects;

    void onCreate() override;
    void onLateFrame() override;

  private:
    void mirror();
    std::optional<bool> mirrored_; // what the parts were last set to
};
