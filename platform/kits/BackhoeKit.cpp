/*
 * Three backhoe components: stabiliser legs, cab doors and windows, and the seat that decides
 * whether the vehicle may drive. Each records rest poses in onStart and, in onFrame, moves a
 * stored amount towards its goal and writes rest pose plus offset. Poses are thus never built up
 * from the previous frame and do not drift. BackhoeDrive links to the legs by asking the
 * stabilisers whether they are stowed.
 */
#include "platform/kits/BackhoeKit.h"

#include "platform/core/Scene.h"

namespace hy {

void BackhoeStabilisers::onStart() {
    rest_.clear();
    // A null leg still gets an entry, so rest_ and legs keep matching indices.
    for (Transform* l : legs)
        rest_.push_back(l ? l->localPosition() : Vec3{});
}

void BackhoeStabilisers::apply() {
    // Bounded by both lists, so legs added after onStart, which have no rest position, are left
    // alone.
    for (size_t i = 0; i < legs.size() && i < rest_.size(); ++i)
        if (legs[i]) legs[i]->setLocalPosition(rest_[i] + travel * extension_);
}

void BackhoeStabilisers::onFrame() {
    // A held key overrides motion_ for this frame, and lowering wins when both keys are held.
    int m = motion_;
    if (input().held(lowerKey))
        m = -1;
    else if (input().held(raiseKey))
        m = 1;
    if (m == 0) return;
    float len = travel.length();
    if (len <= 0) return;
    // Speed is a distance per second, divided by the travel length to give a fraction. With travel
    // 0.5 long, speed 0.25 and a 0.02 s frame, the step is 0.01, so a full stroke takes 2 s.
    // Lowering is m = -1, hence the minus sign that makes extension_ grow.
    float next = clamp(extension_ - m * speed * time().delta() / len, 0.0f, 1.0f);
    // At either end stop nothing changes, so the legs are not written again.
    if (next == extension_) return;
    extension_ = next;
    apply();
}

void BackhoeCab::onStart() {
    // Cleared first, so a repeated start does not append a second set and shift the indices.
    doorRest_.clear();
    windowRest_.clear();
    for (Transform* d : doors)
        doorRest_.push_back(d ? d->localRotation() : Quat{});
    for (Transform* w : windows)
        windowRest_.push_back(w ? w->localPosition() : Vec3{});
}

void BackhoeCab::onFrame() {
    if (input().pressed(doorKey)) toggleDoors();
    if (input().pressed(windowKey)) toggleWindows();
    float dt = time().delta();
    // door_ is a fraction from 0 to 1, so the speed in angle is divided by the full angle: 45 per
    // second over 90 moves 0.5 per second. The absolute value keeps the step positive when a
    // negative angle opens the door the other way. A zero angle would divide by zero, so the
    // fraction jumps straight to its goal.
    float d = doorOpenAngle != 0
                  ? moveTowards(door_, doorsOpen ? 1.0f : 0.0f, doorSpeed * dt / std::fabs(doorOpenAngle))
                  : (doorsOpen ? 1.0f : 0.0f);
    // The same scheme with a distance in place of the angle; a positive windowDrop lowers the
    // window.
    float w = windowDrop != 0
                  ? moveTowards(window_, windowsOpen ? 1.0f : 0.0f, windowSpeed * dt / std::fabs(windowDrop))
                  : (windowsOpen ? 1.0f : 0.0f);
    if (d != door_) {
        door_ = d;
        for (size_t i = 0; i < doors.size() && i < doorRest_.size(); ++i)
            if (doors[i])
                doors[i]->setLocalRotation(doorRest_[i] * Quat::axisAngle(Vec3::up(), doorOpenAngle * door_));
    }
    if (w != window_) {
        window_ = w;
        for (size_t i = 0; i < windows.size() && i < windowRest_.size(); ++i)
            if (windows[i])
                windows[i]->setLocalPosition(windowRest_[i] - Vec3::up() * (windowDrop * window_));
    }
}

bool BackhoeDrive::canDrive() const {
    // Without stabilisers assigned, only the seat's direction counts.
    return !facingRear && (!stabilisers || stabilisers->stowed());
}

void BackhoeDrive::onStart() {
    if (seat) seatRest_ = seat->localRotation();
}

void BackhoeDrive::onFrame() {
    if (input().pressed(seatKey)) toggleSeat();
    // The goal is 0 or 180, so the seat swings back the way it came and does not complete a full
    // circle.
    float goal = facingRear ? 180.0f : 0.0f;
    if (seat && seatAngle_ != goal) {
        seatAngle_ = moveTowards(seatAngle_, goal, seatSpeed * time().delta());
        seat->setLocalRotation(seatRest_ * Quat::axisAngle(Vec3::up(), seatAngle_));
    }
    // Written every frame, so a value set elsewhere does not last. canDrive reads facingRear and
    // not seatAngle_, so control changes at once, before the seat has finished turning.
    if (vehicle) vehicle->controllable = canDrive();
}

// Fields are found by these strings, so renaming one breaks whatever names it. The properties have
// a getter only.
HY_REGISTER(BackhoeStabilisers) {
    t.field("legs", &BackhoeStabilisers::legs)
        .field("travel", &BackhoeStabilisers::travel)
        .field("speed", &BackhoeStabilisers::speed)
        .field("lowerKey", &BackhoeStabilisers::lowerKey)
        .field("raiseKey", &BackhoeStabilisers::raiseKey)
        .property<float>("extension", [](const BackhoeStabilisers& s) { return s.extension(); })
        .property<bool>("stowed", [](const BackhoeStabilisers& s) { return s.stowed(); })
        .property<bool>("planted", [](const BackhoeStabilisers& s) { return s.planted(); })
        .handler("startLowering", &BackhoeStabilisers::startLowering)
        .handler("startRaising", &BackhoeStabilisers::startRaising)
        .handler("stopMoving", &BackhoeStabilisers::stopMoving);
}

// doorsOpen and windowsOpen are goals that onFrame reads each frame, so setting either one starts
// the movement without a key press.
HY_REGISTER(BackhoeCab) {
    t.field("doors", &BackhoeCab::doors)
        .field("doorOpenAngle", &BackhoeCab::doorOpenAngle)
        .field("doorSpeed", &BackhoeCab::doorSpeed)
        .field("windows", &BackhoeCab::windows)
        .field("windowDrop", &BackhoeCab::windowDrop)
        .field("windowSpeed", &BackhoeCab::windowSpeed)
        .field("doorKey", &BackhoeCab::doorKey)
        .field("windowKey", &BackhoeCab::windowKey)
        .field("doorsOpen", &BackhoeCab::doorsOpen)
        .field("windowsOpen", &BackhoeCab::windowsOpen)
        .property<float>("doorOpening", [](const BackhoeCab& c) { return c.doorOpening(); })
        .property<float>("windowOpening", [](const BackhoeCab& c) { return c.windowOpening(); })
        .handler("toggleDoors", &BackhoeCab::toggleDoors)
        .handler("toggleWindows", &BackhoeCab::toggleWindows);
}

// canDrive is worked out when read, so it can be ahead of vehicle->controllable, which follows at
// the next onFrame.
HY_REGISTER(BackhoeDrive) {
    t.field("vehicle", &BackhoeDrive::vehicle)
        .field("stabilisers", &BackhoeDrive::stabilisers)
        .field("seat", &BackhoeDrive::seat)
        .field("seatKey", &BackhoeDrive::seatKey)
        .field("seatSpeed", &BackhoeDrive::seatSpeed)
        .field("facingRear", &BackhoeDrive::facingRear)
        .property<bool>("canDrive", [](const BackhoeDrive& d) { return d.canDrive(); })
        .handler("toggleSeat", &BackhoeDrive::toggleSeat);
}

} // namespace hy
