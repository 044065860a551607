#pragma once
// Backhoe kit: what completes the backhoe loader around its arms. The front stabilisers
// lower and raise; the cab's doors and windows open and close; the drive hands the wheels
// to the vehicle controller only while the operator faces forward and the stabilisers are up.

#include "platform/kits/VehicleKit.h"

#include <vector>

namespace hy {

class BackhoeStabilisers : public Behaviour {
    HY_TYPE(BackhoeStabilisers)
  public:
    std::vector<Transform*> legs; // each slides from its start position by `travel`
    Vec3 travel{0, -0.6f, 0};     // local offset of a fully lowered leg, metres
    float speed = 0.4f;           // metres per second
    Key lowerKey = Key::None, raiseKey = Key::None;

    // Button pairs: a press starts the motion, the release stops it.
    void startLowering() { motion_ = -1; }
    void startRaising() { motion_ = 1; }
    void stopMoving() { motion_ = 0; }
    // 0 fully up to 1 fully down.
    float extension() const { return extension_; }
    bool stowed() const { return extension_ <= 0; }
    bool planted() const { return extension_ >= 1; }

    void onStart() override;
    void onFrame() override;

  private:
    void apply();
    std::vector<Vec3> rest_;
    float extension_ = 0;
    int motion_ = 0;
};

class BackhoeCab : public Behaviour {
    HY_TYPE(BackhoeCab)
  public:
    std::vector<Transform*> doors;   // hinged about their local y
    float doorOpenAngle = 70;        // degrees
    float doorSpeed = 120;           // degrees per second
    std::vector<Transform*> windows; // slide along their local y
    float windowDrop = 0.4f;         // metres a window slides down when open
    float windowSpeed = 0.5f;        // metres per second
    Key doorKey = Key::None, windowKey = Key::None;
    bool doorsOpen = false, windowsOpen = false;

    void toggleDoors() { doorsOpen = !doorsOpen; }
    void toggleWindows() { windowsOpen = !windowsOpen; }
    // 0 closed to 1 open.
    float doorOpening() const { return door_; }
    float windowOpening() const { return window_; }

    void onStart() override;
    void onFrame() override;

  private:
    std::vector<Quat> doorRest_;
    std::vector<Vec3> windowRest_;
    float door_ = 0, window_ = 0;
};

class BackhoeDrive : public Behaviour {
    HY_TYPE(BackhoeDrive)
  public:
    VehicleController* vehicle = nullptr;      // drives the wheels
    BackhoeStabilisers* stabilisers = nullptr; // driving waits until they are up
    Transform* seat = nullptr;                 // turns to face the rear arm
    Key seatKey = Key::None;
    float seatSpeed = 180; // degrees per second
    bool facingRear = false;

    void toggleSeat() { facingRear = !facingRear; }
    // Whether the wheels answer the throttle now.
    bool canDrive() const;

    void onStart() override;
    void onFrame() override;

  private:
    Quat seatRest_;
    float seatAngle_ = 0;
};

} // namespace hy
