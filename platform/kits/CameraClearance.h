#pragma once
// Keeps a camera out of the ground and out of bodies: the eye is pulled in along the ray
// from what it looks at, to just before the first collider on the way.

#include "platform/core/Object.h"

namespace hy {

// Where the eye may sit on the segment from `target` to `eye`. Colliders of `own` (the
// machine looked at, with its children) do not count: the target sits on or in it.
// `margin` keeps the eye that far short of a hit, clear of the camera's near plane.
Vec3 clearEye(Vec3 target, Vec3 eye, const SceneObject* own, float margin = 0.4f);

// The root of the object that `t` belongs to (the machine a camera point sits on).
const SceneObject* machineOf(const Transform* t);

} // namespace hy
