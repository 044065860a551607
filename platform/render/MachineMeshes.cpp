#include "platform/render/MachineMeshes.h"

#include <cmath>

namespace hy {

namespace {

const Color kPaint{1, 1, 1, 1};

MeshVertex vert(Vec3 p, Vec3 n, Vec2 uv, Color tint = kPaint) {
    return {p, n.normalized(), uv, tint};
}

// A quad a-b-c-d facing `n`, its texture laid out by the face's own size.
void quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, Color tint = kPaint) {
    float u = (b - a).length(), v = (d - a).length();
    m.addTriangle(vert(a, n, {0, 0}, tint), vert(b, n, {u, 0}, tint), vert(c, n, {u, v}, tint));
    m.addTriangle(vert(a, n, {0, 0}, tint), vert(c, n, {u, v}, tint), vert(d, n, {0, v}, tint));
}

Vec2 centroid(const std::vector<Vec2>& p) {
    Vec2 c;
    for (Vec2 q : p)
        c = {c.x + q.x, c.y + q.y};
    return {c.x / float(p.size()), c.y / float(p.size())};
}

// The polygon moved in by `d` along each vertex's mean edge normal (convex only).
std::vector<Vec2> inset(const std::vector<Vec2>& p, float d) {
    std::vector<Vec2> out;
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
        auto normal = [](Vec2 e0, Vec2 e1) {
            float dx = e1.x - e0.x, dy = e1.y - e0.y, l = std::hypot(dx, dy);
            return Vec2{dy / l, -dx / l}; // outward for a counter-clockwise loop
        };
        Vec2 n0 = normal(a, b), n1 = normal(b, c);
        Vec2 nm{n0.x + n1.x, n0.y + n1.y};
        float l = std::hypot(nm.x, nm.y), cosHalf = (n0.x * nm.x + n0.y * nm.y) / l;
        float s = d / std::max(0.2f, cosHalf);
        out.push_back({b.x - nm.x / l * s, b.y - nm.y / l * s});
    }
    return out;
}

Vec3 zy3(float x, Vec2 p) {
    return {x, p.y, p.x};
}

// A turned profile about y: points (radius, height) in order; normals from the segments.
MeshData turned(const std::vector<Vec2>& ry, int segments, Color tint = kPaint) {
    MeshData m;
    for (size_t k = 1; k < ry.size(); ++k) {
        Vec2 a = ry[k - 1], b = ry[k];
        float dr = b.x - a.x, dy = b.y - a.y;
        Vec2 n{dy, -dr}; // outward for a profile that runs up the outside
        for (int s = 0; s < segments; ++s) {
            float t0 = float(s) / float(segments) * 2 * kPi, t1 = float(s + 1) / float(segments) * 2 * kPi;
            auto at = [&](Vec2 p, float t) { return Vec3{p.x * std::cos(t), p.y, p.x * std::sin(t)}; };
            auto nn = [&](float t) { return Vec3{n.x * std::cos(t), n.y, n.x * std::sin(t)}; };
            Vec2 u0{float(s) / float(segments), a.y}, u1{float(s + 1) / float(segments), b.y};
            MeshVertex va = vert(at(a, t0), nn(t0), u0, tint),
                       vb = vert(at(a, t1), nn(t1), {u1.x, u0.y}, tint),
                       vc = vert(at(b, t1), nn(t1), u1, tint),
                       vd = vert(at(b, t0), nn(t0), {u0.x, u1.y}, tint);
            if (a.x > 1e-5f) m.addTriangle(va, vb, vc);
            if (b.x > 1e-5f) m.addTriangle(va, vc, vd);
        }
    }
    return m;
}

void append(MeshData& m, const MeshData& o) {
    m.vertices.insert(m.vertices.end(), o.vertices.begin(), o.vertices.end());
}

void box(MeshData& m, Vec3 lo, Vec3 hi, Color tint = kPaint) {
    Vec3 c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    quad(m, c[0], c[4], c[6], c[2], {-1, 0, 0}, tint);
    quad(m, c[1], c[3], c[7], c[5], {1, 0, 0}, tint);
    quad(m, c[0], c[1], c[5], c[4], {0, -1, 0}, tint);
    quad(m, c[2], c[6], c[7], c[3], {0, 1, 0}, tint);
    quad(m, c[0], c[2], c[3], c[1], {0, 0, -1}, tint);
    quad(m, c[4], c[5], c[7], c[6], {0, 0, 1}, tint);
}

// A cab-over truck's shell seen from the side: flat back, a roof that rounds into a raked
// windscreen, a short nose with the grille and a bumper step.
const std::vector<Vec2> kCabProfile{{-0.5f, -0.5f}, {0.5f, -0.5f},  {0.5f, 0.02f}, {0.42f, 0.38f},
                                    {0.3f, 0.5f},   {-0.45f, 0.5f}, {-0.5f, 0.45f}};

// The glass set into the shell: windscreen on the raked face, a window in each door.
MeshData cabGlass() {
    MeshData m;
    const float out = 0.004f;
    Vec2 a = kCabProfile[2], b = kCabProfile[3];
    Vec2 e{b.x - a.x, b.y - a.y};
    float l = std::hypot(e.x, e.y);
    Vec2 n{e.y / l, -e.x / l};
    auto on = [&](float t, float x) {
        Vec2 p{a.x + e.x * t + n.x * out, a.y + e.y * t + n.y * out};
        return zy3(x, p);
    };
    Vec3 nn{0, n.y, n.x};
    quad(m, on(0.12f, -0.44f), on(0.12f, 0.44f), on(0.92f, 0.44f), on(0.92f, -0.44f), nn);
    for (float s : {-1.0f, 1.0f}) {
        float x = s * (0.5f + out);
        Vec3 p0{x, 0.05f, -0.05f}, p1{x, 0.05f, 0.36f}, p2{x, 0.42f, 0.28f}, p3{x, 0.42f, -0.05f};
        quad(m, p0, p1, p2, p3, {s, 0, 0});
    }
    return m;
}

// Horizontal slats in a frame, facing +z, in the unit square.
MeshData grille() {
    MeshData m;
    const Color dark{0.12f, 0.12f, 0.13f, 0};
    box(m, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.2f}, dark);
    for (int i = 0; i < 6; ++i) {
        float y = -0.42f + float(i) * 0.16f;
        box(m, {-0.46f, y, -0.2f}, {0.46f, y + 0.07f, 0.5f});
    }
    box(m, {-0.5f, -0.5f, -0.2f}, {-0.44f, 0.5f, 0.5f});
    box(m, {0.44f, -0.5f, -0.2f}, {0.5f, 0.5f, 0.5f});
    return m;
}

// An open C channel along y: a web at the back (z -0.5) and two flanges forward.
MeshData channel() {
    MeshData m;
    box(m, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.3f});
    box(m, {-0.5f, -0.5f, -0.3f}, {-0.32f, 0.5f, 0.5f});
    box(m, {0.32f, -0.5f, -0.3f}, {0.5f, 0.5f, 0.5f});
    return m;
}

// A grooved rope pulley about y, radius 0.5, 2 thick, with a grey hub.
MeshData sheave() {
    const Color hub{0.3f, 0.31f, 0.33f, 0};
    MeshData m = turned(
        {{0, -1}, {0.5f, -1}, {0.5f, -0.6f}, {0.36f, -0.1f}, {0.36f, 0.1f}, {0.5f, 0.6f}, {0.5f, 1}, {0, 1}},
        20);
    // Up the outside runs from -1 to 1; the caps' normals come out flipped, addTriangle
    // winds them by their normals either way.
    append(m, turned({{0, 1.02f}, {0.14f, 1.02f}}, 12, hub));
    append(m, turned({{0.14f, -1.02f}, {0, -1.02f}}, 12, hub));
    return m;
}

// A fuel tank: a drum about y with rounded rims and a filler cap.
MeshData tank() {
    std::vector<Vec2> p{{0, -1}};
    for (int k = 0; k <= 4; ++k) {
        float t = float(k) / 4 * kPi / 2;
        p.push_back({0.42f + 0.08f * std::sin(t), -1 + 0.08f * (1 - std::cos(t))});
    }
    for (int k = 0; k <= 4; ++k) {
        float t = float(k) / 4 * kPi / 2;
        p.push_back({0.42f + 0.08f * std::cos(t), 0.92f + 0.08f * std::sin(t)});
    }
    p.push_back({0, 1});
    return turned(p, 24);
}

// An exhaust stack about y: a pipe that widens into a silencer and ends in a cut tip.
MeshData stack() {
    return turned({{0, -1},
                   {0.3f, -1},
                   {0.3f, -0.55f},
                   {0.5f, -0.45f},
                   {0.5f, 0.2f},
                   {0.3f, 0.3f},
                   {0.3f, 0.95f},
                   {0.34f, 1},
                   {0, 1}},
                  16);
}

// A counterweight: a block whose back is rounded in plan and whose top edges are cut.
MeshData counterweight() {
    std::vector<Vec2> zy{{-0.5f, -0.5f}, {0.5f, -0.5f},  {0.5f, 0.35f},
                         {0.38f, 0.5f},  {-0.38f, 0.5f}, {-0.5f, 0.35f}};
    return extrudeProfile(zy, 0.08f);
}

// A crawler's track in metres: a loop 3.6 long and 1.0 high over the idler and sprocket,
// 0.6 wide; texture u runs along the loop one link (0.2 m) a repeat, so scrolling the
// material's texture offset makes the links run.
MeshData track() {
    MeshData m;
    const float r = 0.5f, half = 1.3f, w = 0.3f, thick = 0.07f;
    std::vector<Vec2> path; // (z, y) round the loop, counter-clockwise seen from +x
    for (int k = 0; k <= 10; ++k) {
        float t = -kPi / 2 + float(k) / 10 * kPi;
        path.push_back({half + r * std::cos(t), r * std::sin(t)});
    }
    for (int k = 0; k <= 10; ++k) {
        float t = kPi / 2 + float(k) / 10 * kPi;
        path.push_back({-half + r * std::cos(t), r * std::sin(t)});
    }
    path.push_back(path.front());
    const float link = 0.2f;
    float along = 0;
    for (size_t k = 1; k < path.size(); ++k) {
        Vec2 a = path[k - 1], b = path[k];
        Vec2 c{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
        float l = std::hypot(b.x - a.x, b.y - a.y);
        // Outward from the loop's middle line.
        Vec2 mid{c.x > half ? half : (c.x < -half ? -half : c.x), 0};
        Vec2 out{c.x - mid.x, c.y - mid.y};
        float ol = std::hypot(out.x, out.y);
        out = {out.x / ol, out.y / ol};
        Vec3 n{0, out.y, out.x};
        float u0 = along / link, u1 = (along + l) / link;
        auto p = [&](Vec2 q, float x, float o) { return Vec3{x, q.y + out.y * o, q.x + out.x * o}; };
        // Outer face (the shoes), inner face, and the two sides.
        MeshVertex a0 = vert(p(a, -w, 0), n, {u0, 0}), a1 = vert(p(a, w, 0), n, {u0, 1}),
                   b1 = vert(p(b, w, 0), n, {u1, 1}), b0 = vert(p(b, -w, 0), n, {u1, 0});
        m.addTriangle(a0, a1, b1);
        m.addTriangle(a0, b1, b0);
        Vec3 in{0, -out.y, -out.x};
        MeshVertex c0 = vert(p(a, -w, -thick), in, {u0, 0}), c1 = vert(p(a, w, -thick), in, {u0, 1}),
                   d1 = vert(p(b, w, -thick), in, {u1, 1}), d0 = vert(p(b, -w, -thick), in, {u1, 0});
        m.addTriangle(c0, c1, d1);
        m.addTriangle(c0, d1, d0);
        for (float s : {-1.0f, 1.0f}) {
            Vec3 sn{s, 0, 0};
            MeshVertex e0 = vert(p(a, s * w, 0), sn, {u0, 0}), e1 = vert(p(b, s * w, 0), sn, {u1, 0}),
                       e2 = vert(p(b, s * w, -thick), sn, {u1, 0.2f}),
                       e3 = vert(p(a, s * w, -thick), sn, {u0, 0.2f});
            m.addTriangle(e0, e1, e2);
            m.addTriangle(e0, e2, e3);
        }
        along += l;
    }
    // The frame, idler, sprocket and rollers inside the loop, in the mesh's own grey.
    const Color frame{0.2f, 0.2f, 0.22f, 0}, wheel{0.32f, 0.33f, 0.35f, 0};
    box(m, {-w * 0.8f, -0.3f, -half}, {w * 0.8f, 0.3f, half}, frame);
    for (float z : {-half, half}) {
        MeshData hub = turned({{0, -w * 0.85f},
                               {r - thick - 0.02f, -w * 0.85f},
                               {r - thick - 0.02f, w * 0.85f},
                               {0, w * 0.85f}},
                              14, wheel);
        for (MeshVertex& v : hub.vertices) {
            // A quarter turn about z lays the axle across (a turn keeps the winding).
            v.position = {v.position.y, -v.position.x, v.position.z + z};
            v.normal = {v.normal.y, -v.normal.x, v.normal.z};
        }
        append(m, hub);
    }
    return m;
}

} // namespace

MeshData extrudeProfile(const std::vector<Vec2>& zy, float chamfer) {
    MeshData m;
    const float h = 0.5f, xi = 0.5f - chamfer;
    std::vector<Vec2> in = chamfer > 0 ? inset(zy, chamfer) : zy;
    size_t n = zy.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = zy[i], b = zy[(i + 1) % n];
        float dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
        Vec3 nn{0, -dx / l, dy / l};
        quad(m, zy3(-xi, a), zy3(-xi, b), zy3(xi, b), zy3(xi, a), nn);
        if (chamfer > 0)
            for (float s : {-1.0f, 1.0f}) {
                Vec3 bn = (nn + Vec3{s, 0, 0}).normalized();
                quad(m, zy3(s * xi, a), zy3(s * xi, b), zy3(s * h, in[(i + 1) % n]), zy3(s * h, in[i]), bn);
            }
    }
    Vec2 c = centroid(in);
    for (float s : {-1.0f, 1.0f})
        for (size_t i = 0; i < n; ++i) {
            Vec3 sn{s, 0, 0};
            Vec3 p0 = zy3(s * h, c), p1 = zy3(s * h, in[i]), p2 = zy3(s * h, in[(i + 1) % n]);
            m.addTriangle(vert(p0, sn, {p0.z + 0.5f, p0.y + 0.5f}), vert(p1, sn, {p1.z + 0.5f, p1.y + 0.5f}),
                          vert(p2, sn, {p2.z + 0.5f, p2.y + 0.5f}));
        }
    return m;
}

MeshData hollowSection(float taper, float wall, float corner) {
    MeshData m;
    // The cross-section: a square with cut corners, counter-clockwise in (x, y).
    auto loop = [&](float half, float cut) {
        return std::vector<Vec2>{{half - cut, -half},  {half, -half + cut}, {half, half - cut},
                                 {half - cut, half},   {-half + cut, half}, {-half, half - cut},
                                 {-half, -half + cut}, {-half + cut, -half}};
    };
    std::vector<Vec2> outer = loop(0.5f, corner), inner = loop(0.5f - wall, corner * 0.7f);
    auto at = [](Vec2 p, float z, float s) { return Vec3{p.x * s, p.y * s, z}; };
    size_t n = outer.size();
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        for (bool isOuter : {true, false}) {
            const std::vector<Vec2>& L = isOuter ? outer : inner;
            Vec2 a = L[i], b = L[j];
            Vec2 e{b.x - a.x, b.y - a.y};
            float l = std::hypot(e.x, e.y);
            Vec3 nn{e.y / l, -e.x / l, (1 - taper) * 0.5f};
            if (!isOuter) nn = -nn;
            quad(m, at(a, -0.5f, 1), at(b, -0.5f, 1), at(b, 0.5f, taper), at(a, 0.5f, taper), nn);
        }
        // End rings, back and front.
        quad(m, at(outer[i], -0.5f, 1), at(inner[i], -0.5f, 1), at(inner[j], -0.5f, 1),
             at(outer[j], -0.5f, 1), {0, 0, -1});
        quad(m, at(outer[i], 0.5f, taper), at(outer[j], 0.5f, taper), at(inner[j], 0.5f, taper),
             at(inner[i], 0.5f, taper), {0, 0, 1});
    }
    return m;
}

const std::vector<std::string>& machineMeshNames() {
    static const std::vector<std::string> names{"cab",  "cab_glass", "boom_section",  "channel", "sheave",
                                                "tank", "stack",     "counterweight", "track",   "grille"};
    return names;
}

std::optional<MeshData> machineMesh(std::string_view name) {
    std::optional<MeshData> m;
    if (name == "cab")
        m = extrudeProfile(kCabProfile, 0.05f);
    else if (name == "cab_glass")
        m = cabGlass();
    else if (name == "boom_section")
        m = hollowSection(0.86f, 0.06f, 0.12f);
    else if (name == "channel")
        m = channel();
    else if (name == "sheave")
        m = sheave();
    else if (name == "tank")
        m = tank();
    else if (name == "stack")
        m = stack();
    else if (name == "counterweight")
        m = counterweight();
    else if (name == "track")
        m = track();
    else if (name == "grille")
        m = grille();
    if (m) m->computeBounds();
    return m;
}

} // namespace hy
