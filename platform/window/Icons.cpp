#include "platform/window/Icons.h"

#include "platform/window/UiRenderer.h"

#include "platform/core/Math.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace hy {

namespace {

const char* const kDirections[] = {"_up", "_down", "_left", "_right", "_in", "_out"};

// Draws in a box of half-size `s` around `c`; coordinates in -1 to 1, y down, turned by
// the angle whose cosine and sine are `ca`, `sa` (a needle or a turning marker).
struct Pen {
    ImDrawList* dl;
    ImVec2 c;
    float s;
    ImU32 col;
    float ca = 1, sa = 0;
    // The colour of the holes cut into a filled shape (a button's own background).
    ImU32 hole = IM_COL32(30, 38, 48, 230);
    bool turned() const { return sa != 0 || ca != 1; }
    ImVec2 p(float x, float y) const {
        return ImVec2(c.x + (x * ca - y * sa) * s, c.y + (x * sa + y * ca) * s);
    }
    float w(float v) const { return std::max(1.0f, v * s); }
    void line(float x0, float y0, float x1, float y1, float t = 0.14f) const {
        dl->AddLine(p(x0, y0), p(x1, y1), col, w(t));
    }
    void rect(float x0, float y0, float x1, float y1, float r = 0) const {
        if (turned())
            dl->AddQuadFilled(p(x0, y0), p(x1, y0), p(x1, y1), p(x0, y1), col);
        else
            dl->AddRectFilled(p(x0, y0), p(x1, y1), col, r * s);
    }
    void frame(float x0, float y0, float x1, float y1, float r = 0, float t = 0.12f) const {
        if (turned())
            dl->AddQuad(p(x0, y0), p(x1, y0), p(x1, y1), p(x0, y1), col, w(t));
        else
            dl->AddRect(p(x0, y0), p(x1, y1), col, r * s, 0, w(t));
    }
    void disc(float x, float y, float r) const { dl->AddCircleFilled(p(x, y), r * s, col, 24); }
    void ring(float x, float y, float r, float t = 0.12f) const {
        dl->AddCircle(p(x, y), r * s, col, 32, w(t));
    }
    void tri(float x0, float y0, float x1, float y1, float x2, float y2) const {
        dl->AddTriangleFilled(p(x0, y0), p(x1, y1), p(x2, y2), col);
    }
    // An arc from angle a0 to a1 (radians, 0 at +x, clockwise on screen).
    void arc(float x, float y, float r, float a0, float a1, float t = 0.14f) const {
        float turn = std::atan2(sa, ca);
        dl->PathArcTo(p(x, y), r * s, a0 + turn, a1 + turn, 24);
        dl->PathStroke(col, 0, w(t));
    }
    void poly(std::initializer_list<ImVec2> pts) const {
        for (ImVec2 q : pts)
            dl->PathLineTo(p(q.x, q.y));
        dl->PathFillConvex(col);
    }
    // The same pen drawing holes.
    Pen cut() const {
        Pen h = *this;
        h.col = hole;
        return h;
    }
    // A wheel: tyre with a hole for the rim and a hub.
    void wheel(float x, float y, float r) const {
        disc(x, y, r);
        cut().disc(x, y, r * 0.5f);
        disc(x, y, r * 0.22f);
    }
};

// An arrow pointing along angle `a` (0 right, pi/2 down), centred at x, y, length l.
void arrow(const Pen& g, float x, float y, float l, float a) {
    float dx = std::cos(a), dy = std::sin(a), nx = -dy, ny = dx;
    float hx = x + dx * l * 0.5f, hy = y + dy * l * 0.5f;
    float bx = x - dx * l * 0.5f, by = y - dy * l * 0.5f;
    float head = l * 0.45f;
    g.line(bx, by, hx - dx * head * 0.6f, hy - dy * head * 0.6f, l * 0.22f);
    g.tri(hx, hy, hx - dx * head + nx * head * 0.7f, hy - dy * head + ny * head * 0.7f,
          hx - dx * head - nx * head * 0.7f, hy - dy * head - ny * head * 0.7f);
}

void star(const Pen& g, float x, float y, float r) {
    ImVec2 pts[10];
    for (int i = 0; i < 10; ++i) {
        float a = -kPi / 2 + float(i) * kPi / 5, rr = i % 2 ? r * 0.42f : r;
        pts[i] = g.p(x + std::cos(a) * rr, y + std::sin(a) * rr);
    }
    // Five triangles from the centre keep the concave outline filled.
    for (int i = 0; i < 10; ++i)
        g.dl->AddTriangleFilled(g.p(x, y), pts[i], pts[(i + 1) % 10], g.col);
}

// A filled arrowhead at x, y pointing along angle `a`, `l` long.
void arrowHead(const Pen& g, float x, float y, float l, float a) {
    float dx = std::cos(a), dy = std::sin(a), nx = -dy, ny = dx;
    g.tri(x + dx * l * 0.5f, y + dy * l * 0.5f, x - dx * l * 0.5f + nx * l * 0.55f,
          y - dy * l * 0.5f + ny * l * 0.55f, x - dx * l * 0.5f - nx * l * 0.55f,
          y - dy * l * 0.5f - ny * l * 0.55f);
}

// A dozer blade seen from the side: a plate leaning back with its cutting edge forward; x
// is its back, y its middle, h its height.
void blade(const Pen& g, float x, float y, float h) {
    float t = h / 2;
    g.poly({{x, y - t}, {x + h * 0.2f, y - t}, {x + h * 0.34f, y + t}, {x + h * 0.08f, y + t}});
    g.rect(x - h * 0.06f, y - t - h * 0.08f, x + h * 0.24f, y - t + h * 0.04f);
}

void gear(const Pen& g) {
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * kPi / 4, c = std::cos(a), s = std::sin(a);
        g.line(c * 0.45f, s * 0.45f, c * 0.85f, s * 0.85f, 0.26f);
    }
    g.ring(0, 0, 0.52f, 0.26f);
}

// The same pen moved to x, y, scaled by k and turned a further `a` (radians, clockwise on
// screen): for a part drawn in its own frame, as a bucket on its pivot.
Pen placed(const Pen& g, float x, float y, float k, float a) {
    Pen q = g;
    q.c = g.p(x, y);
    q.s = g.s * k;
    float t = std::atan2(g.sa, g.ca) + a;
    q.ca = std::cos(t);
    q.sa = std::sin(t);
    return q;
}

// A turning arrow on a circle round x, y of radius r, from angle a0 to a1 (0 at +x,
// clockwise on screen), its head at a1 pointing the way it turns.
void turnArrow(const Pen& g, float x, float y, float r, float a0, float a1) {
    g.arc(x, y, r, std::min(a0, a1), std::max(a0, a1), 0.13f);
    float way = a1 > a0 ? a1 + kPi / 2 : a1 - kPi / 2;
    arrowHead(g, x + std::cos(a1) * r, y + std::sin(a1) * r, 0.38f, way);
}

// A digging bucket from the side hanging from its pivot at the origin, its teeth toward -x
// (the machine) as when curled under the dipper.
void digBucket(const Pen& b) {
    b.poly({{-0.1f, -0.15f}, {0.3f, 0.0f}, {0.35f, 0.45f}, {0.05f, 0.8f}, {-0.3f, 0.55f}});
    b.tri(-0.3f, 0.55f, 0.05f, 0.8f, -0.7f, 0.72f);
    b.cut().disc(0.0f, 0.05f, 0.08f);
}

// One drawing per icon name, in coordinates of -1 to 1 (y down).
bool glyph(Pen g, std::string_view n);

using Drawing = void (*)(Pen);
const std::pair<std::string_view, Drawing> kGlyphs[] = {
    // the power symbol: the engine's start and stop
    {"engine",
     [](Pen g) {
         g.arc(0, 0.08f, 0.62f, -kPi / 2 + 0.7f, -kPi / 2 + 2 * kPi - 0.7f, 0.16f);
         g.line(0, -0.8f, 0, 0.05f, 0.16f);
     }},
    // a headlamp and its beams
    {"lights",
     [](Pen g) {
         g.dl->PathArcTo(g.p(-0.25f, 0), 0.5f * g.s, kPi / 2, 3 * kPi / 2, 16);
         g.dl->PathFillConvex(g.col);
         g.rect(-0.25f, -0.5f, -0.12f, 0.5f);
         for (float y : {-0.45f, 0.0f, 0.45f})
             g.line(0.08f, y, 0.8f, y, 0.12f);
     }},
    {"hook",
     [](Pen g) {
         g.line(0, -0.9f, 0, -0.2f, 0.14f);
         g.ring(0, -0.9f, 0.12f, 0.1f);
         g.arc(0, 0.25f, 0.42f, -kPi / 2, kPi, 0.2f);
         g.tri(-0.42f, 0.25f, -0.6f, 0.02f, -0.22f, 0.02f);
     }},
    // the carrier with a leg and pad at each side
    {"outriggers",
     [](Pen g) {
         g.rect(-0.5f, -0.5f, 0.5f, -0.15f, 0.05f);
         g.line(-0.45f, -0.2f, -0.75f, 0.55f, 0.14f);
         g.line(0.45f, -0.2f, 0.75f, 0.55f, 0.14f);
         g.rect(-0.95f, 0.55f, -0.55f, 0.72f);
         g.rect(0.55f, 0.55f, 0.95f, 0.72f);
     }},
    // turning superstructure
    {"slew",
     [](Pen g) {
         g.arc(0, 0, 0.62f, -kPi * 0.15f, kPi * 1.35f, 0.14f);
         g.rect(-0.25f, -0.2f, 0.25f, 0.2f, 0.05f);
     }},
    {"boom",
     [](Pen g) {
         g.line(-0.7f, 0.6f, 0.65f, -0.6f, 0.24f);
         g.disc(-0.7f, 0.6f, 0.17f);
         g.line(0.65f, -0.6f, 0.65f, 0.2f, 0.07f);
     }},
    {"rope",
     [](Pen g) {
         g.rect(-0.45f, -0.9f, 0.45f, -0.7f);
         g.line(0, -0.7f, 0, 0.3f, 0.08f);
         g.arc(0, 0.48f, 0.2f, -kPi / 2, kPi, 0.12f);
     }},
    {"forks",
     [](Pen g) {
         g.rect(-0.6f, -0.85f, -0.4f, 0.65f);
         g.rect(-0.4f, 0.45f, 0.8f, 0.62f);
         g.rect(-0.4f, 0.05f, 0.8f, 0.22f);
     }},
    {"trailer",
     [](Pen g) {
         g.rect(-0.9f, -0.45f, 0.6f, 0.25f, 0.05f);
         g.line(0.6f, 0.05f, 0.95f, 0.05f, 0.1f);
         g.disc(-0.5f, 0.45f, 0.2f);
         g.disc(-0.05f, 0.45f, 0.2f);
     }},
    {"arrow", [](Pen g) { arrow(g, 0, 0, 1.4f, 0); }},
    // a steering wheel
    {"steer",
     [](Pen g) {
         g.ring(0, 0, 0.72f, 0.16f);
         g.disc(0, 0, 0.18f);
         g.line(-0.7f, 0, 0.7f, 0, 0.14f);
         g.line(0, 0, 0, 0.7f, 0.14f);
     }},
    {"pedal_gas",
     [](Pen g) {
         g.rect(-0.32f, -0.85f, 0.32f, 0.85f, 0.14f);
         g.col = g.hole;
         for (float y : {-0.5f, -0.15f, 0.2f, 0.55f})
             g.rect(-0.2f, y - 0.05f, 0.2f, y + 0.05f);
     }},
    {"pedal_brake",
     [](Pen g) {
         g.rect(-0.7f, -0.5f, 0.7f, 0.5f, 0.14f);
         g.col = g.hole;
         for (float x : {-0.4f, 0.0f, 0.4f})
             g.rect(x - 0.06f, -0.3f, x + 0.06f, 0.3f);
     }},
    {"pause",
     [](Pen g) {
         g.rect(-0.45f, -0.6f, -0.12f, 0.6f, 0.05f);
         g.rect(0.12f, -0.6f, 0.45f, 0.6f, 0.05f);
     }},
    {"play", [](Pen g) { g.tri(-0.4f, -0.65f, 0.65f, 0, -0.4f, 0.65f); }},
    {"retry",
     [](Pen g) {
         g.arc(0, 0, 0.6f, -kPi * 0.35f, kPi * 1.3f, 0.16f);
         g.tri(0.32f, -0.85f, 0.62f, -0.45f, 0.15f, -0.38f);
     }},
    {"home",
     [](Pen g) {
         g.tri(-0.8f, -0.05f, 0, -0.8f, 0.8f, -0.05f);
         g.rect(-0.55f, -0.1f, 0.55f, 0.7f);
     }},
    {"next",
     [](Pen g) {
         g.tri(-0.7f, -0.6f, 0.05f, 0, -0.7f, 0.6f);
         g.tri(0.0f, -0.6f, 0.75f, 0, 0.0f, 0.6f);
     }},
    {"close",
     [](Pen g) {
         g.line(-0.55f, -0.55f, 0.55f, 0.55f, 0.2f);
         g.line(-0.55f, 0.55f, 0.55f, -0.55f, 0.2f);
     }},
    {"check",
     [](Pen g) {
         g.line(-0.65f, 0.05f, -0.2f, 0.5f, 0.2f);
         g.line(-0.2f, 0.5f, 0.7f, -0.5f, 0.2f);
     }},
    {"star", [](Pen g) { star(g, 0, 0.05f, 0.85f); }},
    {"coin",
     [](Pen g) {
         g.disc(0, 0, 0.8f);
         g.col = g.hole;
         g.ring(0, 0, 0.55f, 0.1f);
     }},
    {"lock",
     [](Pen g) {
         g.arc(0, -0.2f, 0.35f, kPi, 2 * kPi, 0.16f);
         g.line(-0.35f, -0.2f, -0.35f, 0.05f, 0.16f);
         g.line(0.35f, -0.2f, 0.35f, 0.05f, 0.16f);
         g.rect(-0.6f, 0.0f, 0.6f, 0.8f, 0.1f);
     }},
    {"settings", [](Pen g) { gear(g); }},
    {"music",
     [](Pen g) {
         g.disc(-0.35f, 0.5f, 0.25f);
         g.disc(0.45f, 0.35f, 0.25f);
         g.line(-0.12f, 0.5f, -0.12f, -0.6f, 0.12f);
         g.line(0.68f, 0.35f, 0.68f, -0.75f, 0.12f);
         g.line(-0.12f, -0.6f, 0.68f, -0.75f, 0.2f);
     }},
    {"camera",
     [](Pen g) {
         g.rect(-0.8f, -0.4f, 0.8f, 0.55f, 0.1f);
         g.rect(-0.3f, -0.6f, 0.3f, -0.35f);
         g.col = g.hole;
         g.disc(0, 0.08f, 0.3f);
     }},
    // scissors: let the load go
    {"cut",
     [](Pen g) {
         g.ring(-0.35f, 0.5f, 0.2f, 0.1f);
         g.ring(0.35f, 0.5f, 0.2f, 0.1f);
         g.line(-0.25f, 0.32f, 0.45f, -0.75f, 0.12f);
         g.line(0.25f, 0.32f, -0.45f, -0.75f, 0.12f);
     }},
    {"horn",
     [](Pen g) {
         g.poly({{-0.8f, -0.25f}, {-0.3f, -0.25f}, {-0.3f, 0.25f}, {-0.8f, 0.25f}});
         g.poly({{-0.3f, -0.25f}, {0.5f, -0.7f}, {0.5f, 0.7f}, {-0.3f, 0.25f}});
         g.arc(0.5f, 0, 0.3f, -0.8f, 0.8f, 0.1f);
     }},
    {"indicator",
     [](Pen g) {
         g.tri(-0.9f, 0, -0.2f, -0.6f, -0.2f, 0.6f);
         g.tri(0.9f, 0, 0.2f, -0.6f, 0.2f, 0.6f);
     }},
    // boom sections sliding out of each other
    {"telescope",
     [](Pen g) {
         Pen t = g;
         t.ca = std::cos(-0.45f), t.sa = std::sin(-0.45f);
         t.rect(-0.95f, -0.28f, 0.0f, 0.28f);
         t.rect(0.07f, -0.19f, 0.5f, 0.19f);
         t.rect(0.57f, -0.11f, 0.95f, 0.11f);
     }},
    // a speed dial's scale: from lower left clockwise round to the right
    {"gauge",
     [](Pen g) {
         const float a0 = 152.3f * kDeg2Rad, a1 = 353.3f * kDeg2Rad;
         g.arc(0, 0, 0.94f, a0, a1, 0.05f);
         for (int i = 0; i <= 8; ++i) {
             float a = a0 + (a1 - a0) * float(i) / 8, c = std::cos(a), sn = std::sin(a);
             float in = i % 2 ? 0.8f : 0.7f;
             g.line(c * in, sn * in, c * 0.94f, sn * 0.94f, i % 2 ? 0.05f : 0.09f);
         }
     }},
    // a dial's pointer, from the hub up
    {"needle",
     [](Pen g) {
         g.poly({{-0.08f, 0.15f}, {0.08f, 0.15f}, {0.025f, -0.85f}, {-0.025f, -0.85f}});
     }},
    // a hook slung to a load
    {"tie",
     [](Pen g) {
         g.line(0, -0.95f, 0, -0.55f, 0.1f);
         g.arc(0, -0.38f, 0.17f, -kPi / 2, kPi, 0.12f);
         g.line(0, -0.3f, -0.62f, 0.2f, 0.09f);
         g.line(0, -0.3f, 0.62f, 0.2f, 0.09f);
         g.rect(-0.75f, 0.2f, 0.75f, 0.85f, 0.06f);
         g.cut().line(-0.75f, 0.52f, 0.75f, 0.52f, 0.07f);
     }},
    // a rigid truck from the side, cab to the right
    {"truck",
     [](Pen g) {
         g.rect(-0.95f, -0.65f, 0.2f, 0.28f, 0.04f);
         g.poly({{0.3f, -0.45f}, {0.7f, -0.45f}, {0.95f, -0.05f}, {0.95f, 0.28f}, {0.3f, 0.28f}});
         g.cut().poly({{0.42f, -0.33f}, {0.64f, -0.33f}, {0.8f, -0.08f}, {0.42f, -0.08f}});
         g.rect(-0.95f, 0.3f, 0.95f, 0.4f);
         g.wheel(-0.55f, 0.52f, 0.24f);
         g.wheel(0.6f, 0.52f, 0.24f);
     }},
    // a mobile crane: carrier, cab and raised boom with its hook
    {"crane",
     [](Pen g) {
         g.rect(-0.95f, 0.12f, 0.95f, 0.4f, 0.04f);
         g.rect(0.45f, -0.25f, 0.9f, 0.12f, 0.04f);
         g.line(-0.6f, 0.05f, 0.45f, -0.85f, 0.18f);
         g.disc(-0.6f, 0.05f, 0.14f);
         g.line(0.45f, -0.85f, 0.45f, -0.45f, 0.05f);
         g.rect(0.37f, -0.47f, 0.53f, -0.37f);
         for (float x : {-0.62f, -0.1f, 0.62f})
             g.wheel(x, 0.56f, 0.2f);
     }},
    // the crane's control lever: working the crane, not driving
    {"crane_mode",
     [](Pen g) {
         g.rect(-0.8f, 0.45f, 0.8f, 0.8f, 0.12f);
         g.line(0, 0.5f, 0.35f, -0.45f, 0.16f);
         g.disc(0.38f, -0.55f, 0.26f);
         arrowHead(g, -0.55f, -0.15f, 0.34f, kPi);
         arrowHead(g, 0.95f, -0.15f, 0.34f, 0);
     }},
    // big rear wheel, small front one, cab and bonnet
    {"tractor",
     [](Pen g) {
         g.frame(-0.75f, -0.85f, -0.05f, -0.15f, 0.05f, 0.12f);
         g.rect(-0.8f, -0.2f, 0.85f, 0.22f, 0.06f);
         g.line(0.5f, -0.55f, 0.5f, -0.2f, 0.1f);
         g.wheel(-0.48f, 0.35f, 0.5f);
         g.wheel(0.62f, 0.55f, 0.3f);
     }},
    // body, overhead guard, mast and forks
    {"forklift",
     [](Pen g) {
         g.frame(-0.65f, -0.85f, 0.05f, -0.1f, 0.04f, 0.1f);
         g.rect(-0.8f, -0.15f, 0.25f, 0.4f, 0.06f);
         g.rect(0.32f, -0.95f, 0.46f, 0.5f);
         g.rect(0.46f, 0.36f, 0.98f, 0.48f);
         g.wheel(-0.5f, 0.52f, 0.25f);
         g.wheel(0.08f, 0.52f, 0.25f);
     }},
    // tracks, body, cab and the blade in front
    {"dozer",
     [](Pen g) {
         g.rect(-0.95f, 0.25f, 0.4f, 0.75f, 0.25f);
         for (float x : {-0.7f, -0.28f, 0.15f})
             g.cut().disc(x, 0.5f, 0.12f);
         g.rect(-0.75f, -0.2f, 0.3f, 0.22f, 0.04f);
         g.frame(-0.65f, -0.75f, -0.1f, -0.2f, 0.04f, 0.1f);
         g.line(0.3f, 0.3f, 0.62f, 0.35f, 0.12f);
         blade(g, 0.62f, 0.12f, 0.62f);
     }},
    // a loader with the digging arm and its bucket raised
    {"backhoe",
     [](Pen g) {
         g.rect(-0.95f, -0.05f, 0.05f, 0.35f, 0.05f);
         g.frame(-0.75f, -0.6f, -0.25f, -0.05f, 0.04f, 0.1f);
         g.line(-0.05f, 0.05f, 0.4f, -0.75f, 0.16f);
         g.line(0.4f, -0.75f, 0.72f, 0.05f, 0.14f);
         g.poly({{0.55f, 0.02f}, {0.95f, -0.05f}, {0.85f, 0.4f}});
         g.wheel(-0.7f, 0.52f, 0.28f);
         g.wheel(-0.1f, 0.55f, 0.24f);
     }},
    // a dozer's blade seen from the front, on its push arms
    {"blade",
     [](Pen g) {
         g.rect(-0.5f, 0.35f, -0.3f, 0.8f);
         g.rect(0.3f, 0.35f, 0.5f, 0.8f);
         g.poly({{-0.95f, -0.45f}, {0.95f, -0.45f}, {0.9f, 0.45f}, {-0.9f, 0.45f}});
         g.cut().line(-0.85f, 0.22f, 0.85f, 0.22f, 0.08f);
     }},
    // a loader bucket, teeth forward
    {"bucket",
     [](Pen g) {
         g.poly({{-0.7f, -0.55f}, {0.2f, -0.55f}, {0.75f, 0.45f}, {-0.7f, 0.45f}});
         g.cut().poly({{-0.5f, -0.35f}, {0.05f, -0.35f}, {0.4f, 0.25f}, {-0.5f, 0.25f}});
         for (float x : {-0.45f, 0.0f, 0.45f})
             g.tri(x - 0.14f, 0.45f, x + 0.14f, 0.45f, x, 0.75f);
     }},
    // a boom and stick with a bucket at its end
    {"arm",
     [](Pen g) {
         g.disc(-0.75f, 0.6f, 0.16f);
         g.line(-0.75f, 0.6f, 0.0f, -0.65f, 0.18f);
         g.line(0.0f, -0.65f, 0.55f, 0.2f, 0.15f);
         g.poly({{0.35f, 0.15f}, {0.85f, 0.1f}, {0.7f, 0.6f}});
     }},
    // the loader bucket turned forward, its load falling out
    {"bucket_tip",
     [](Pen g) {
         glyph(placed(g, -0.2f, -0.15f, 0.6f, 0.7f), "bucket");
         g.disc(0.55f, 0.62f, 0.11f);
         g.disc(0.8f, 0.88f, 0.1f);
         turnArrow(g, -0.2f, -0.15f, 0.82f, -2.1f, -0.55f);
     }},
    // the loader bucket rolled back, holding its load
    {"bucket_curl",
     [](Pen g) {
         Pen b = placed(g, -0.1f, 0.25f, 0.6f, -0.6f);
         glyph(b, "bucket");
         b.disc(-0.1f, -0.75f, 0.32f);
         turnArrow(g, -0.1f, 0.25f, 0.92f, -0.5f, -2.1f);
     }},
    // the digging bucket turning its teeth out, away from the machine
    {"dig_open",
     [](Pen g) {
         g.line(-0.35f, -0.95f, -0.35f, -0.35f, 0.2f);
         digBucket(placed(g, -0.35f, -0.3f, 0.8f, -1.0f));
         turnArrow(g, -0.35f, -0.3f, 0.95f, 1.65f, 0.35f);
     }},
    // the digging bucket curling in under the dipper
    {"dig_curl",
     [](Pen g) {
         g.line(0.3f, -0.95f, 0.3f, -0.45f, 0.2f);
         digBucket(placed(g, 0.3f, -0.4f, 0.8f, 0.35f));
         turnArrow(g, 0.3f, -0.4f, 0.95f, 1.9f, 3.15f);
     }},
    // boom and dipper, the dipper drawn heavy: the part that moves
    {"dipper",
     [](Pen g) {
         g.line(-0.85f, 0.75f, -0.25f, -0.7f, 0.1f);
         g.disc(-0.85f, 0.75f, 0.12f);
         g.disc(-0.25f, -0.7f, 0.14f);
         g.line(-0.25f, -0.7f, 0.3f, 0.35f, 0.24f);
         g.poly({{0.15f, 0.3f}, {0.5f, 0.25f}, {0.4f, 0.62f}});
     }},
    // a folded map with a location pin
    {"map",
     [](Pen g) {
         g.poly({{-0.95f, 0.35f}, {-0.35f, 0.2f}, {-0.35f, 0.85f}, {-0.95f, 0.95f}});
         g.poly({{-0.3f, 0.2f}, {0.3f, 0.35f}, {0.3f, 0.95f}, {-0.3f, 0.85f}});
         g.poly({{0.35f, 0.35f}, {0.95f, 0.2f}, {0.95f, 0.85f}, {0.35f, 0.95f}});
         g.disc(0, -0.45f, 0.42f);
         g.tri(-0.36f, -0.25f, 0.36f, -0.25f, 0, 0.35f);
         g.cut().disc(0, -0.45f, 0.17f);
     }},
    // a workshop with its roller door
    {"garage",
     [](Pen g) {
         g.poly({{-0.95f, -0.2f}, {0, -0.9f}, {0.95f, -0.2f}});
         g.rect(-0.8f, -0.25f, -0.6f, 0.85f);
         g.rect(0.6f, -0.25f, 0.8f, 0.85f);
         for (float y : {-0.05f, 0.2f, 0.45f, 0.7f})
             g.rect(-0.5f, y, 0.5f, y + 0.15f);
     }},
    {"trophy",
     [](Pen g) {
         g.poly({{-0.55f, -0.8f},
                 {0.55f, -0.8f},
                 {0.4f, -0.05f},
                 {0.15f, 0.15f},
                 {-0.15f, 0.15f},
                 {-0.4f, -0.05f}});
         g.arc(-0.55f, -0.45f, 0.28f, kPi / 2, 3 * kPi / 2, 0.12f);
         g.arc(0.55f, -0.45f, 0.28f, -kPi / 2, kPi / 2, 0.12f);
         g.rect(-0.1f, 0.1f, 0.1f, 0.5f);
         g.rect(-0.45f, 0.5f, 0.45f, 0.75f, 0.06f);
     }},
    // more games: a grid of tiles
    {"more",
     [](Pen g) {
         for (float y : {-0.75f, 0.08f})
             for (float x : {-0.75f, 0.08f})
                 g.rect(x, y, x + 0.67f, y + 0.67f, 0.14f);
     }},
    // a keyboard
    {"controls",
     [](Pen g) {
         g.frame(-0.95f, -0.5f, 0.95f, 0.55f, 0.12f, 0.1f);
         for (float y : {-0.3f, -0.05f})
             for (int i = 0; i < 6; ++i) {
                 float x = -0.75f + float(i) * 0.29f;
                 g.rect(x, y, x + 0.2f, y + 0.17f, 0.03f);
             }
         g.rect(-0.5f, 0.22f, 0.5f, 0.36f, 0.03f);
     }},
    // the crane's superstructure from above, boom to the top
    {"crane_top",
     [](Pen g) {
         g.rect(-0.42f, -0.25f, 0.42f, 0.5f, 0.06f);
         g.rect(-0.48f, 0.56f, 0.48f, 0.82f, 0.08f);
         g.cut().rect(-0.36f, -0.18f, -0.2f, 0.14f);
         g.cut().rect(-0.16f, -0.3f, 0.16f, 0.44f);
         g.rect(-0.1f, -0.97f, 0.1f, 0.4f);
         g.disc(0, -0.9f, 0.12f);
         g.cut().disc(0, 0.1f, 0.06f);
     }},
    // the crane carrier from above, cab to the top
    {"carrier_top",
     [](Pen g) {
         g.frame(-0.3f, -0.95f, 0.3f, 0.95f, 0.06f, 0.07f);
         g.rect(-0.3f, -0.95f, 0.3f, -0.72f, 0.06f);
         for (float y : {-0.55f, 0.55f})
             for (float x : {-0.44f, 0.34f})
                 g.rect(x, y - 0.16f, x + 0.1f, y + 0.16f, 0.03f);
         for (float y : {-0.82f, 0.82f}) {
             g.line(-0.62f, y, -0.3f, y, 0.07f);
             g.line(0.3f, y, 0.62f, y, 0.07f);
         }
     }},
    // a ring with a tick every 30 degrees, the long one at the top
    {"dial",
     [](Pen g) {
         g.ring(0, 0, 0.93f, 0.05f);
         for (int i = 0; i < 12; ++i) {
             float a = float(i) * kPi / 6, c = std::sin(a), s = -std::cos(a);
             float in = i == 0 ? 0.68f : i % 3 == 0 ? 0.78f : 0.84f;
             g.line(c * in, s * in, c * 0.93f, s * 0.93f, i % 3 == 0 ? 0.07f : 0.04f);
         }
     }},
};

bool glyph(Pen g, std::string_view n) {
    for (const auto& [name, draw] : kGlyphs)
        if (name == n) {
            draw(g);
            return true;
        }
    return false;
}

// A scale along the box's long side: a rail with five ticks, the end ones the longest.
void scale(ImDrawList* dl, float cx, float cy, float w, float h, unsigned col) {
    bool across = w >= h;
    float len = across ? w : h, thick = across ? h : w;
    auto at = [&](float along, float off) {
        return across ? ImVec2(cx - len / 2 + along, cy + off) : ImVec2(cx + off, cy + len / 2 - along);
    };
    float rail = std::max(1.0f, thick * 0.16f);
    dl->AddLine(at(0, 0), at(len, 0), col, rail);
    for (int i = 0; i <= 4; ++i) {
        float t = float(i) / 4 * len, half = (i == 0 || i == 4) ? thick / 2 : thick * 0.3f;
        dl->AddLine(at(t, -half), at(t, half), col, std::max(1.0f, thick * 0.1f));
    }
}

float directionAngle(std::string_view d) {
    if (d == "_up" || d == "_out") return -kPi / 2;
    if (d == "_down" || d == "_in") return kPi / 2;
    if (d == "_left") return kPi;
    return 0;
}

std::string_view splitDirection(std::string_view name, std::string_view& dir) {
    for (const char* d : kDirections) {
        std::string_view sv(d);
        if (name.size() > sv.size() && name.substr(name.size() - sv.size()) == sv) {
            dir = sv;
            return name.substr(0, name.size() - sv.size());
        }
    }
    dir = {};
    return name;
}

} // namespace

const std::vector<std::string>& iconGlyphs() {
    static const std::vector<std::string> names{
        "engine",    "lights",    "hook",     "outriggers", "slew",        "boom",        "rope",
        "forks",     "trailer",   "arrow",    "pedal_gas",  "pedal_brake", "steer",       "pause",
        "play",      "retry",     "home",     "next",       "close",       "check",       "star",
        "coin",      "lock",      "settings", "music",      "camera",      "cut",         "horn",
        "indicator", "telescope", "tie",      "truck",      "crane",       "crane_mode",  "tractor",
        "forklift",  "dozer",     "backhoe",  "blade",      "bucket",      "arm",         "map",
        "garage",    "trophy",    "more",     "controls",   "crane_top",   "carrier_top", "dial",
        "scale",     "gauge",     "needle",   "bucket_tip", "bucket_curl", "dig_open",    "dig_curl",
        "dipper"};
    return names;
}

bool isIconName(std::string_view name) {
    std::string_view dir;
    std::string_view base = splitDirection(name, dir);
    for (const std::string& g : iconGlyphs())
        if (base == g) return true;
    return false;
}

bool drawIcon(ImDrawList* dl, float cx, float cy, float w, float h, unsigned col, std::string_view name,
              float turn) {
    std::string_view dir;
    std::string_view base = splitDirection(name, dir);
    float side = std::min(w, h);
    Pen g{dl, ImVec2(cx, cy), side * 0.5f, col};
    if (turn != 0) g.ca = std::cos(turn), g.sa = std::sin(turn);
    if (base == "scale") {
        scale(dl, cx, cy, w, h, col);
        return true;
    }
    if (base == "arrow") {
        arrow(g, 0, 0, 1.4f, directionAngle(dir.empty() ? "_right" : dir));
        return true;
    }
    if (dir.empty()) return glyph(g, base);
    float a = directionAngle(dir);
    if (base == "dipper" && (dir == "_out" || dir == "_in")) {
        // The dipper turns on the boom's end: out swings its end away from the machine
        // (drawn on the left), in draws it back under.
        if (!glyph(g, base)) return false;
        if (dir == "_out")
            turnArrow(g, -0.25f, -0.7f, 1.05f, 0.95f, 0.15f);
        else
            turnArrow(g, -0.25f, -0.7f, 0.82f, 1.22f, 1.78f);
        return true;
    }
    if (base == "slew") {
        // Turning: the arrowhead on the ring's end that points the way.
        if (!glyph(g, base)) return false;
        arrow(g, 0, 0.66f, 0.6f, dir == "_left" ? kPi : 0);
        return true;
    }
    if (w >= h * 1.5f) {
        // Room to the side: the glyph at full height on the left, a big arrow to its right.
        Pen left{dl, ImVec2(cx - h * 0.42f, cy), h * 0.5f, col};
        if (!glyph(left, base)) return false;
        Pen right{dl, ImVec2(cx + h * 0.6f, cy), h * 0.5f, col};
        arrow(right, 0, 0, 1.3f, a);
        return true;
    }
    // A square: the glyph a little smaller towards the top left, the arrow at the bottom right.
    Pen small{dl, ImVec2(cx - side * 0.12f, cy - side * 0.06f), side * 0.36f, col};
    if (!glyph(small, base)) return false;
    arrow(g, 0.7f,
          dir == "_up" || dir == "_out"    ? -0.2f
          : dir == "_down" || dir == "_in" ? 0.45f
                                           : 0.6f,
          0.7f, a);
    return true;
}

} // namespace hy
