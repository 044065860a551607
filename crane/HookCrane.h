#pragma once
// On the hook: turns the crane's rope length into the limit of the hook's joint, and keeps a
// stowed hook on its stowing point while the crane carrier drives.

#include "platform/core/Registry.h"

class CraneController;

class HookCrane : public hy::Behaviour {
    HY_TYPE(HookCrane)
  public:
    CraneController* craneControllerScript = nullptr;

    void onPhysicsStep() override;

    void UpDownHook();
    void Imp();

  private:
    void reel();
};
