#include "vehicles/CamCabine.h"

#include "platform/input/Input.h"
#include "platform/kits/CameraClearance.h"
#include "vehicles/CameraMouse.h"
#include "vehicles/CameraOrbitCar.h"
#include "vehicles/KeyController.h"

namespace {
constexpr float kMouseGain = 0.02f;
} // namespace

float CamCabine::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return hy::clamp(angle, min, max);
}

void CamCabine::onLateFrame() {
    hy::Input& in = hy::input();
    if (cabina) {
        x += in.axis("Mouse X") * xSpeed * kMouseGain;
        y -= in.axis("Mouse Y") * ySpeed * kMouseGain;
        y = ClampAngle(y, yMinLi, yMaxLi);
        hy::Quat r = hy::Quat::euler(y, x, 0);
        transform().setRotation(r);
        hy::Vec3 eye = cabina->position() + r * hy::Vec3{0, 0, -distance};
        transform().setPosition(hy::clearEye(cabina->position(), eye, hy::machineOf(cabina)));
    }
    cameramouse::mouseKey(keyControllerScript, xSpeed, ySpeed);
}

HY_REGISTER(CamCabine) {
    using C = CamCabine;
    t.field("keyControllerScript", &C::keyControllerScript)
        .field("cameraOrbitCarScript", &C::cameraOrbitCarScript)
        .field("cabina", &C::cabina)
        .field("x", &C::x)
        .field("y", &C::y)
        .field("xSpeed", &C::xSpeed)
        .field("ySpeed", &C::ySpeed)
        .field("yMinLi", &C::yMinLi)
        .field("yMaxLi", &C::yMaxLi)
        .field("distance", &C::distance);
}
