#pragma once
// The backhoe loader's front arm and bucket, worked by held key pairs and on-screen
// button pairs, with the hydraulic sound's pitch and the cylinders that follow them.

#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"

class FrontArrow : public hy::Behaviour {
    HY_TYPE(FrontArrow)
  public:
    hy::Key KeyFOR1 = hy::Key::None, KeyAB1 = hy::Key::None, KeyBAK1 = hy::Key::None;
    hy::Key KeyFOR2 = hy::Key::None, KeyAB2 = hy::Key::None, KeyBAK2 = hy::Key::None;
    hy::Transform* Det = nullptr;
    hy::Transform* arm = nullptr;
    hy::Transform* plate = nullptr;
    hy::Vec3 armRot, plateRot, DetRot;
    float DetSpeed = 0;
    float armSpeed = 0, plateSpeed = 0;
    float minArmAngle = 0, maxArmAngle = 0, minDetAngle = 0, maxDetAngle = 0, minPlateAngle = 0,
          maxPlateAngle = 0;
    hy::Transform *Pis1T = nullptr, *Pis2T = nullptr, *Pis1J = nullptr, *Pis2J = nullptr, *Pis1K = nullptr,
                  *Pis2K = nullptr, *Pis1H = nullptr, *Pis2H = nullptr, *Pis1C = nullptr, *Pis2C = nullptr;

  private:
    hy::AudioSource* audioF = nullptr;
    bool pressing = false, presiki = false, kova = false, kovaa = false;

  public:
    hy::Slider* sliderbir = nullptr;

    void indirbuton() { pressing = true; }
    void indirbutondur() { pressing = false; }
    void kaldirbuton() { presiki = true; }
    void kaldirbutondur() { presiki = false; }
    void butononkovakaldir() { kova = true; }
    void butononkovakaldirdur() { kova = false; }
    void butononkovaindir() { kovaa = true; }
    void butononkovaindirdur() { kovaa = false; }
    void OnValueChanged(float value);

    // One step each; a step that would leave its bounds does nothing.
    void indir();
    void kaldir();
    void kovaindir();
    void kovakaldir();

    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;

  private:
    bool plateStep(float delta);
    bool armStep(float delta);
    bool armWithin(float delta) const;
    void setPitch(float p);
};
