#pragma once
// Column-major 4x4 matrices as OpenGL takes them, and the view and projection transforms
// between the game's left-handed world (x right, y up, z forward) and GL's clip space.

#include "platform/core/Math.h"

#include <array>
#include <cmath>

namespace hy {

struct Mat4 {
    std::array<float, 16> m{};
    static Mat4 identity() {
        Mat4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
        return r;
    }
    float& at(int row, int col) { return m[size_t(col * 4 + row)]; }
    float at(int row, int col) const { return m[size_t(col * 4 + row)]; }
    Vec3 transformPoint(Vec3 p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }
};

inline Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.at(i, k) * b.at(k, j);
            r.at(i, j) = s;
        }
    return r;
}

// Translation, rotation and scale of a model.
inline Mat4 trs(Vec3 p, Quat q, Vec3 s) {
    Vec3 x = q * Vec3{s.x, 0, 0}, y = q * Vec3{0, s.y, 0}, z = q * Vec3{0, 0, s.z};
    Mat4 r = Mat4::identity();
    r.at(0, 0) = x.x, r.at(1, 0) = x.y, r.at(2, 0) = x.z;
    r.at(0, 1) = y.x, r.at(1, 1) = y.y, r.at(2, 1) = y.z;
    r.at(0, 2) = z.x, r.at(1, 2) = z.y, r.at(2, 2) = z.z;
    r.at(0, 3) = p.x, r.at(1, 3) = p.y, r.at(2, 3) = p.z;
    return r;
}

// View from `p` along the orthonormal basis right / up / forward, into GL's eye space
// (-z ahead): the z flip turns the left-handed world right-handed.
inline Mat4 viewFromBasis(Vec3 p, Vec3 right, Vec3 up, Vec3 fwd) {
    Mat4 v = Mat4::identity();
    v.at(0, 0) = right.x, v.at(0, 1) = right.y, v.at(0, 2) = right.z, v.at(0, 3) = -dot(right, p);
    v.at(1, 0) = up.x, v.at(1, 1) = up.y, v.at(1, 2) = up.z, v.at(1, 3) = -dot(up, p);
    v.at(2, 0) = -fwd.x, v.at(2, 1) = -fwd.y, v.at(2, 2) = -fwd.z, v.at(2, 3) = dot(fwd, p);
    return v;
}
inline Mat4 viewOf(Vec3 p, Quat q) {
    return viewFromBasis(p, q * Vec3{1, 0, 0}, q * Vec3{0, 1, 0}, q * Vec3{0, 0, 1});
}

inline Mat4 perspective(float fovDeg, float aspect, float n, float f) {
    float t = 1.0f / std::tan(fovDeg * kDeg2Rad * 0.5f);
    Mat4 r;
    r.at(0, 0) = t / aspect;
    r.at(1, 1) = t;
    r.at(2, 2) = (f + n) / (n - f);
    r.at(2, 3) = 2 * f * n / (n - f);
    r.at(3, 2) = -1;
    return r;
}

// Orthographic box: x and y within +-halfW / +-halfH, depth n to f ahead.
inline Mat4 orthographic(float halfW, float halfH, float n, float f) {
    Mat4 r = Mat4::identity();
    r.at(0, 0) = 1 / halfW;
    r.at(1, 1) = 1 / halfH;
    r.at(2, 2) = -2 / (f - n);
    r.at(2, 3) = -(f + n) / (f - n);
    return r;
}

// The six planes (a, b, c, d: inside when a x + b y + c z + d >= 0) of a view-projection.
struct Frustum {
    float p[6][4];
    explicit Frustum(const Mat4& vp) {
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s < 2; ++s) {
                float* q = p[i * 2 + s];
                float sign = s ? -1.0f : 1.0f;
                for (int c = 0; c < 4; ++c)
                    q[c] = vp.at(3, c) + sign * vp.at(i, c);
                float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
                for (int c = 0; c < 4; ++c)
                    q[c] /= len > 0 ? len : 1;
            }
    }
    bool sphereVisible(Vec3 c, float r) const {
        for (const auto& q : p)
            if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r) return false;
        return true;
    }
};

} // namespace hy
