#include "platform/kits/CameraClearance.h"

#include "platform/physics/Physics.h"

namespace hy {

namespace {
bool within(const SceneObject* o, const SceneObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}
} // namespace

const SceneObject* machineOf(const Transform* t) {
    if (!t) return nullptr;
    const SceneObject* o = &t->object();
    while (o->parent())
        o = o->parent();
    return o;
}

Vec3 clearEye(Vec3 target, Vec3 eye, const SceneObject* own, float margin) {
    Vec3 d = eye - target;
    float len = d.length();
    if (!(len > 1e-4f)) return eye;
    Vec3 dir = d / len;
    float from = 0;
    // The machine's own parts are stepped through; a few are enough for any vehicle.
    for (int i = 0; i < 8 && from < len; ++i) {
        auto hit = raycast(target + dir * from, dir, len - from);
        if (!hit) return eye;
        float at = from + hit->distance;
        if (!own || !hit->collider || !within(&hit->collider->object(), own))
            return target + dir * std::max(0.0f, at - margin);
        from = at + 0.05f;
    }
    return eye;
}

} // namespace hy
