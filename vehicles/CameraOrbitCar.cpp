#include "vehicles/CameraOrbitCar.h"

#include "platform/input/Input.h"
#include "platform/kits/CameraClearance.h"
#include "vehicles/CameraMouse.h"
#include "vehicles/KeyController.h"

namespace {
constexpr float kMouseGain = 0.02f;
} // namespace

float CameraOrbitCar::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return hy::clamp(angle, min, max);
}

void CameraOrbitCar::onLateFrame() {
    hy::Input& in = hy::input();
    if (hy::Transform* point = cameraCraneTruck ? truckCam : craneCam) {
        // The turn depends on the frame's pointer movement only, not on the frame time.
        x += in.axis("Mouse X") * xSpeed * kMouseGain;
        y -= in.axis("Mouse Y") * ySpeed * kMouseGain;
        y = ClampAngle(y, yMinLi, yMaxLi);
        hy::Quat r = hy::Quat::euler(y, x, 0);
        transform().setRotation(r);
        hy::Vec3 eye = point->position() + r * hy::Vec3{0, 0, -distance};
        transform().setPosition(hy::clearEye(point->position(), eye, hy::machineOf(point)));
    }
    float wheel = in.axis("Mouse ScrollWheel");
    if (wheel > 0)
        distance -= 1;
    else if (wheel < 0)
        distance += 1;

    cameramouse::mouseKey(keyControllerScript, xSpeed, ySpeed);
}

HY_REGISTER(CameraOrbitCar) {
    using C = CameraOrbitCar;
    t.field("keyControllerScript", &C::keyControllerScript)
        .field("truckCam", &C::truckCam)
        .field("craneCam", &C::craneCam)
        .field("distance", &C::distance)
        .field("x", &C::x)
        .field("y", &C::y)
        .field("xSpeed", &C::xSpeed)
        .field("ySpeed", &C::ySpeed)
        .field("yMinLi", &C::yMinLi)
        .field("yMaxLi", &C::yMaxLi)
        .field("cameraCraneTruck", &C::cameraCraneTruck);
}
