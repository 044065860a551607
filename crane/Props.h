#pragma once
// On each cargo piece the crane can lift: ties it to the hook and cuts it loose, and
// draws the four slings while it hangs.

#include "platform/audio/Audio.h"
#include "platform/core/Registry.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"

class KeyController;

class Props : public hy::Behaviour {
    HY_TYPE(Props)
  public:
    KeyController* keyControllerScript = nullptr;
    hy::Image* imageHook = nullptr;
    bool cargoCapture_Bool = true;

  private:
    bool onKey = false;

  public:
    hy::RigidBody* hookCraneR = nullptr;
    hy::SceneObject* pointHook = nullptr;
    hy::Transform* pointHookCargo = nullptr;
    hy::Transform* pointCargo1 = nullptr;
    hy::Transform* pointCargo2 = nullptr;
    hy::Transform* pointCargo3 = nullptr;
    hy::Transform* pointCargo4 = nullptr;

  private:
    bool lineHook_Bool = false;

  public:
    hy::Material* matLineRen = nullptr;
    hy::SceneObject* butonac = nullptr;
    // Heard from the hook's own audio source when the cargo is tied on.
    hy::AudioClip tieClip{"hook_clunk"};

    void onFrame() override;
    void onVolumeEnter(hy::Collider& other) override;
    void onVolumeLeave(hy::Collider& other) override;

    void bagla();
    void kes();
    void LineHook();
    void LineHookOf();
};
