#include "platform/core/Math.h"

#include "platform/core/ExactMath.h"

#include <algorithm>

namespace hy {

Quat Quat::axisAngle(Vec3 axis, float degrees) {
    Vec3 n = axis.normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = exact::sin(h);
    return {n.x * s, n.y * s, n.z * s, exact::cos(h)};
}

Quat Quat::euler(Vec3 d) {
    // q = qy * qx * qz, so z applies first.
    return axisAngle({0, 1, 0}, d.y) * axisAngle({1, 0, 0}, d.x) * axisAngle({0, 0, 1}, d.z);
}

// The product a * b applies b first, then a. It does not renormalize, so callers that accumulate
// turns must do so.
Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12f) return identity();
    return {x / l, y / l, z / l, w / l};
}

Vec3 Quat::rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    // Expands q * v * inverse(q) and holds only for a unit quaternion. For 90 degrees about y and
    // v = (0, 0, 1), t is (1.414, 0, 0), t * w adds (1, 0, 0) and cross(u, t) adds (0, 0, -1),
    // giving (1, 0, 0).
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which would break the half-open
    // range.
    if (r >= 360.0f) r = 0.0f;
    return r;
}

float deltaAngle(float a, float b) {
    // From 350 to 10 the remainder is -340, which becomes 20; exactly -180 becomes 180.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

Vec3 Quat::eulerAngles() const {
    // Matrix of R = Ry * Rx * Rz, in double so read-back stays steady near the poles.
    double qx = x, qy = y, qz = z, qw = w;
    double m02 = 2 * (qx * qz + qw * qy);
    double m12 = 2 * (qy * qz - qw * qx);
    double m22 = 1 - 2 * (qx * qx + qy * qy);
    double m10 = 2 * (qx * qy + qw * qz);
    double m11 = 1 - 2 * (qx * qx + qz * qz);
    double m00 = 1 - 2 * (qy * qy + qz * qz);
    double m20 = 2 * (qx * qz - qw * qy);
    double sx = std::clamp(-m12, -1.0, 1.0);
    double ex = exact::asin(sx);
    double ey, ez;
    if (std::abs(sx) < 0.9999995) {
        ey = exact::atan2(m02, m22);
        ez = exact::atan2(m10, m11);
    } else {
        ey = exact::atan2(-m20, m00);
        ez = 0;
    }
    constexpr double r2d = 180.0 / 3.14159265358979323846;
    return {wrap360(float(ex * r2d)), wrap360(float(ey * r2d)), wrap360(float(ez * r2d))};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.lengthSquared() < 1e-12f) return identity();
    Vec3 r = cross(up, f);
    if (r.lengthSquared() < 1e-12f)
        r = cross(Vec3{0, 0, 1}, f).lengthSquared() > 1e-12f ? cross({0, 0, 1}, f) : cross({1, 0, 0}, f);
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch takes its square root for a component that is large in that case, so the divisor
    // s stays well away from zero.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

float angleBetween(Quat a, Quat b) {
    float d = std::min(std::abs(dot(a.normalized(), b.normalized())), 1.0f);
    return 2.0f * exact::acos(d) * kRad2Deg;
}

float moveTowards(float a, float b, float maxStep) {
    if (std::abs(b - a) <= maxStep) return b;
    return a + (b > a ? maxStep : -maxStep);
}

Vec3 moveTowards(Vec3 a, Vec3 b, float maxStep) {
    Vec3 d = b - a;
    float l = d.length();
    if (l <= maxStep || l == 0.0f) return b;
    return a + d / l * maxStep;
}

Quat nlerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
}

Quat slerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    float d = dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    if (d > 0.9995f) return nlerp(a, b, t);
    float th = exact::acos(d);
    float s = exact::sin(th);
    float wa = exact::sin((1 - t) * th) / s, wb = exact::sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

Quat rotateTowards(Quat a, Quat b, float maxDegrees) {
    float ang = angleBetween(a, b);
    if (ang <= maxDegrees || ang == 0.0f) return b;
    return slerp(a, b, maxDegrees / ang);
}

} // namespace hy
