#include "platform/render/MeshData.h"

#include "platform/render/MachineMeshes.h"

#include <cmath>
#include <string>
#include <unordered_map>

namespace hy {

void MeshData::addTriangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
    // Wind every triangle counter-clockwise seen from the side its normals face, so that
    // back-face culling keeps the outside whatever order a builder gave.
    Vec3 face = cross(b.position - a.position, c.position - a.position);
    Vec3 n = a.normal + b.normal + c.normal;
    if (dot(face, n) < 0) {
        vertices.insert(vertices.end(), {a, c, b});
    } else {
        vertices.insert(vertices.end(), {a, b, c});
    }
}

void MeshData::computeBounds() {
    if (vertices.empty()) return;
    boundsMin = boundsMax = vertices[0].position;
    for (const MeshVertex& v : vertices) {
        boundsMin = {std::min(boundsMin.x, v.position.x), std::min(boundsMin.y, v.position.y),
                     std::min(boundsMin.z, v.position.z)};
        boundsMax = {std::max(boundsMax.x, v.position.x), std::max(boundsMax.y, v.position.y),
                     std::max(boundsMax.z, v.position.z)};
    }
}

namespace {

const Color kPaint{1, 1, 1, 1};
const Color kRim{0.74f, 0.75f, 0.78f, 0};
const Color kHub{0.35f, 0.36f, 0.38f, 0};

// Texture coordinates projected onto the face's plane: the two axes other than the normal's
// largest, so a box's faces and a bevel's strips share one mapping.
Vec2 boxUv(Vec3 p, Vec3 n) {
    float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax >= ay && ax >= az) return {(n.x > 0 ? -p.z : p.z) + 0.5f, p.y + 0.5f};
    if (ay >= az) return {p.x + 0.5f, (n.y > 0 ? -p.z : p.z) + 0.5f};
    return {(n.z > 0 ? p.x : -p.x) + 0.5f, p.y + 0.5f};
}

MeshVertex boxVertex(Vec3 p, Vec3 n) {
    return {p, n, boxUv(p, n), kPaint};
}

// A flat quad a-b-c-d (in order around it) facing `n`.
void flatQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    MeshVertex va = boxVertex(a, n), vb = boxVertex(b, n), vc = boxVertex(c, n), vd = boxVertex(d, n);
    m.addTriangle(va, vb, vc);
    m.addTriangle(va, vc, vd);
}

Vec3 axisVec(int axis, float v) {
    Vec3 r;
    (axis == 0 ? r.x : axis == 1 ? r.y : r.z) = v;
    return r;
}

// A unit box whose twelve edges are cut at 45 degrees, `bevel` wide on each face.
MeshData bevelBox(float bevel) {
    MeshData m;
    const float h = 0.5f, i = 0.5f - bevel;
    for (int a = 0; a < 3; ++a) {
        int b = (a + 1) % 3, c = (a + 2) % 3;
        for (float s : {-1.0f, 1.0f}) {
            Vec3 n = axisVec(a, s), o = axisVec(a, s * h);
            flatQuad(m, o + axisVec(b, -i) + axisVec(c, -i), o + axisVec(b, i) + axisVec(c, -i),
                     o + axisVec(b, i) + axisVec(c, i), o + axisVec(b, -i) + axisVec(c, i), n);
        }
    }
    if (bevel <= 0) return m;
    // Edge strips: between the faces across axes a and b, running along c.
    for (int a = 0; a < 3; ++a) {
        int b = (a + 1) % 3, c = (a + 2) % 3;
        for (float sa : {-1.0f, 1.0f})
            for (float sb : {-1.0f, 1.0f}) {
                Vec3 p0 = axisVec(a, sa * h) + axisVec(b, sb * i),
                     p1 = axisVec(a, sa * i) + axisVec(b, sb * h);
                Vec3 n = (axisVec(a, sa) + axisVec(b, sb)).normalized();
                flatQuad(m, p0 + axisVec(c, -i), p1 + axisVec(c, -i), p1 + axisVec(c, i), p0 + axisVec(c, i),
                         n);
            }
    }
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                Vec3 n = Vec3{sx, sy, sz}.normalized();
                m.addTriangle(boxVertex({sx * h, sy * i, sz * i}, n), boxVertex({sx * i, sy * h, sz * i}, n),
                              boxVertex({sx * i, sy * i, sz * h}, n));
            }
    return m;
}

// A profile point of a turned shape: radius, height, the profile's normal (radial, up).
struct ProfilePoint {
    float r, y, nr, ny;
};
// One smooth run of profile points with one colour.
struct Strip {
    std::vector<ProfilePoint> points;
    Color tint = kPaint;
};

// Turns the strips about the y axis. Flat rings (caps, sidewalls) get planar texture
// coordinates; the rest wrap around once.
MeshData lathe(const std::vector<Strip>& strips, int segments) {
    MeshData m;
    for (const Strip& s : strips) {
        float total = 0;
        std::vector<float> along{0};
        for (size_t k = 1; k < s.points.size(); ++k) {
            total += std::hypot(s.points[k].r - s.points[k - 1].r, s.points[k].y - s.points[k - 1].y);
            along.push_back(total);
        }
        auto vertex = [&](size_t k, int seg) {
            const ProfilePoint& p = s.points[k];
            float a = float(seg) / float(segments) * 2 * kPi, c = std::cos(a), sn = std::sin(a);
            MeshVertex v;
            v.position = {p.r * c, p.y, p.r * sn};
            v.normal = Vec3{p.nr * c, p.ny, p.nr * sn}.normalized();
            bool flat = std::fabs(p.ny) > 0.95f;
            v.uv = flat ? Vec2{v.position.x + 0.5f, v.position.z + 0.5f}
                        : Vec2{float(seg) / float(segments), total > 0 ? along[k] / total : 0};
            v.tint = s.tint;
            return v;
        };
        for (size_t k = 1; k < s.points.size(); ++k)
            for (int seg = 0; seg < segments; ++seg) {
                MeshVertex a = vertex(k - 1, seg), b = vertex(k - 1, seg + 1), c = vertex(k, seg + 1),
                           d = vertex(k, seg);
                if (s.points[k - 1].r > 1e-6f) m.addTriangle(a, b, c);
                if (s.points[k].r > 1e-6f) m.addTriangle(a, c, d);
            }
    }
    return m;
}

Strip arc(float cy, float radius, float from, float to, int steps, float rScale = 1) {
    Strip s;
    for (int k = 0; k <= steps; ++k) {
        float t = from + (to - from) * float(k) / float(steps);
        float nr = std::sin(t), ny = -std::cos(t);
        s.points.push_back({radius * nr * rScale, cy + radius * ny, nr, ny});
    }
    return s;
}

Strip ring(float y, float r0, float r1, float ny, Color tint = kPaint) {
    return {{{r0, y, 0, ny}, {r1, y, 0, ny}}, tint};
}
Strip wall(float r, float y0, float y1, float nr, Color tint = kPaint) {
    return {{{r, y0, nr, 0}, {r, y1, nr, 0}}, tint};
}

MeshData sphere() {
    return lathe({arc(0, 0.5f, 0, kPi, 12)}, 24);
}

MeshData capsule() {
    Strip bottom = arc(-0.5f, 0.5f, 0, kPi / 2, 6), top = arc(0.5f, 0.5f, kPi / 2, kPi, 6);
    return lathe({bottom, wall(0.5f, -0.5f, 0.5f, 1), top}, 24);
}

MeshData cylinder() {
    return lathe({ring(-1, 0, 0.5f, -1), wall(0.5f, -1, 1, 1), ring(1, 0.5f, 0, 1)}, 28);
}

MeshData tube() {
    const float ro = 0.5f, ri = 0.4f;
    return lathe({wall(ro, -1, 1, 1), ring(1, ro, ri, 1), wall(ri, 1, -1, -1), ring(-1, ri, ro, -1)}, 28);
}

// A tyre with rounded shoulders around a recessed grey rim and hub, both sides alike.
MeshData wheel() {
    std::vector<Strip> strips;
    // Tread and shoulders: a flat crown between two quarter rounds.
    Strip tyre;
    const float crown = 0.5f, shoulder = 0.22f, side = 1.0f;
    for (int k = 0; k <= 5; ++k) {
        float t = float(k) / 5 * kPi / 2;
        tyre.points.push_back({crown - shoulder + shoulder * std::cos(kPi / 2 - t),
                               -side + shoulder - shoulder * std::cos(t), std::sin(t), -std::cos(t)});
    }
    for (int k = 0; k <= 5; ++k) {
        float t = kPi / 2 + float(k) / 5 * kPi / 2;
        tyre.points.push_back({crown - shoulder + shoulder * std::sin(t),
                               side - shoulder - shoulder * std::cos(t), std::sin(t), -std::cos(t)});
    }
    strips.push_back(tyre);
    const float sideR = crown - shoulder, rimR = 0.32f, rimDepth = 0.35f, hubR = 0.1f;
    for (float s : {-1.0f, 1.0f}) {
        strips.push_back(ring(s * side, sideR, rimR, s));                        // sidewall
        strips.push_back(wall(rimR, s * side, s * (side - rimDepth), -1, kRim)); // rim lip
        strips.push_back(ring(s * (side - rimDepth), rimR, hubR, s, kRim));      // rim face
        strips.push_back(wall(hubR, s * (side - rimDepth), s * (side - rimDepth * 0.5f), 1, kHub));
        strips.push_back(ring(s * (side - rimDepth * 0.5f), hubR, 0, s, kHub)); // hub cap
    }
    return lathe(strips, 28);
}

// The wheel's outline for the shadow map: the tyre's crown and shoulders (two chords a
// shoulder) closed by flat sides, at 16 segments: a seventh of the wheel's triangles, and
// within a centimetre of its outline (a near shadow texel is three).
MeshData wheelCaster() {
    const float crown = 0.5f, shoulder = 0.22f, side = 1.0f;
    Strip hull;
    hull.points.push_back({0, -side, 0, -1});
    for (int k = 0; k <= 2; ++k) {
        float t = float(k) / 2 * kPi / 2;
        hull.points.push_back({crown - shoulder + shoulder * std::sin(t),
                               -side + shoulder - shoulder * std::cos(t), std::sin(t), -std::cos(t)});
    }
    for (int k = 0; k <= 2; ++k) {
        float t = kPi / 2 + float(k) / 2 * kPi / 2;
        hull.points.push_back({crown - shoulder + shoulder * std::sin(t),
                               side - shoulder - shoulder * std::cos(t), std::sin(t), -std::cos(t)});
    }
    hull.points.push_back({0, side, 0, 1});
    return lathe({hull}, 16);
}

// A ramp: full height at the back (z -0.5), sloping down to the front edge (z 0.5).
MeshData wedge() {
    MeshData m;
    const float h = 0.5f;
    flatQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0}); // bottom
    flatQuad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1}); // back
    flatQuad(m, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, -h}, Vec3{0, 1, 1}.normalized());
    for (float s : {-h, h}) {
        Vec3 n{s > 0 ? 1.0f : -1.0f, 0, 0};
        m.addTriangle(boxVertex({s, -h, -h}, n), boxVertex({s, h, -h}, n), boxVertex({s, -h, h}, n));
    }
    return m;
}

MeshData plane() {
    MeshData m;
    const float h = 0.5f;
    flatQuad(m, {-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {0, 1, 0});
    return m;
}

} // namespace

std::optional<MeshData> shadowCasterMesh(std::string_view name) {
    std::optional<MeshData> m;
    if (name == "wheel") m = wheelCaster();
    if (m) m->computeBounds();
    return m;
}

const std::vector<std::string>& builtInMeshNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n{"cube", "sphere",    "cylinder", "capsule", "plane",
                                   "quad", "bevel_box", "tube",     "wheel",   "wedge"};
        for (const std::string& m : machineMeshNames())
            n.push_back(m);
        return n;
    }();
    return names;
}

IndexedMesh indexed(const MeshData& m) {
    IndexedMesh out;
    out.indices.reserve(m.vertices.size());
    // Vertices are equal when every byte is (they come from the same arithmetic).
    std::unordered_map<std::string, std::uint32_t> seen;
    for (const MeshVertex& v : m.vertices) {
        std::string key(reinterpret_cast<const char*>(&v), sizeof v);
        auto [it, added] = seen.emplace(std::move(key), std::uint32_t(out.vertices.size()));
        if (added) out.vertices.push_back(v);
        out.indices.push_back(it->second);
    }
    return out;
}

std::optional<MeshData> builtInMesh(std::string_view name) {
    std::optional<MeshData> m;
    if (name == "cube")
        m = bevelBox(0);
    else if (name == "bevel_box")
        m = bevelBox(0.06f);
    else if (name == "sphere")
        m = sphere();
    else if (name == "capsule")
        m = capsule();
    else if (name == "cylinder")
        m = cylinder();
    else if (name == "tube")
        m = tube();
    else if (name == "wheel")
        m = wheel();
    else if (name == "wedge")
        m = wedge();
    else if (name == "plane" || name == "quad")
        m = plane();
    else
        return machineMesh(name);
    if (m) m->computeBounds();
    return m;
}

} // namespace hy
