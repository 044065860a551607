#pragma once
// Tilts a part (the dozer's blade) about its local forward axis between -maxAngle and
// +maxAngle, by two held keys of its own and by on-screen hold buttons. Its pitch and yaw
// stay as the scene set them.

#include "platform/input/Input.h"

class BladeTilt : public hy::Behaviour {
    HY_TYPE(BladeTilt)
  public:
    hy::Transform* target = nullptr;
    float speed = 6;                  // degrees per second
    float maxAngle = 8;               // degrees each way (8.4 degrees is 0.5 m over a 3.4 m blade)
    hy::Key leftKey = hy::Key::None;  // left end down
    hy::Key rightKey = hy::Key::None; // right end down
    float angle = 0;

    void onStart() override;
    void onFrame() override;

    void leftbuton() { left_ = true; }
    void leftbutondur() { left_ = false; }
    void rightbuton() { right_ = true; }
    void rightbutondur() { right_ = false; }

  private:
    void step(float dir);
    hy::Vec3 base_; // the part's own pitch and yaw
    bool left_ = false, right_ = false;
};
