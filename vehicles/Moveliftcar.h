#pragma once
// Moves one part (the forklift's fork carriage) between two local positions, by held
// on-screen buttons and by two keys of its own.

#include "platform/audio/Audio.h"
#include "platform/input/Input.h"

class Moveliftcar : public hy::Behaviour {
    HY_TYPE(Moveliftcar)
  public:
    hy::Transform* target = nullptr;
    float speed = 0;
    hy::Key Key1 = hy::Key::None;
    hy::Key Key2 = hy::Key::None;
    hy::Vec3 forwardPos;
    hy::Vec3 rearPos;

  private:
    bool pressing = false;
    bool presiki = false;

  public:
    hy::AudioSource* audioF = nullptr;

    void indirbuton() { pressing = true; }
    void indirbutondur() { pressing = false; }
    void kaldirbuton() { presiki = true; }
    void kaldirbutondur() { presiki = false; }
    void ss() { speed = 1; }
    // One step toward forwardPos / rearPos.
    void indir();
    void kaldir();

    void onStart() override;
    void onFrame() override;
};
