#include "vehicles/OrbitView.h"

#include "platform/input/Input.h"
#include "platform/kits/CameraClearance.h"
#include "vehicles/CameraMouse.h"

namespace {
constexpr float kMouseGain = 0.02f;
} // namespace

float OrbitView::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return hy::clamp(angle, min, max);
}

void OrbitView::orbit(hy::Transform* point) {
    if (!point) return;
    hy::Input& in = hy::input();
    // The turn depends on the frame's pointer movement only, not on the frame time.
    x += in.axis("Mouse X") * xSpeed * kMouseGain;
    y -= in.axis("Mouse Y") * ySpeed * kMouseGain;
    y = ClampAngle(y, yMinLi, yMaxLi);
    hy::Quat r = hy::Quat::euler(y, x, 0);
    transform().setRotation(r);
    hy::Vec3 eye = point->position() + r * hy::Vec3{0, 0, -distance};
    transform().setPosition(hy::clearEye(point->position(), eye, hy::machineOf(point)));
}

void OrbitView::mouseKey() {
    cameramouse::mouseKey(keyControllerScript, xSpeed, ySpeed);
}
