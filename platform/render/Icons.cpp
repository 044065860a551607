#include "platform/render/Icons.h"

#include "platform/render/UiRenderer.h"

#include "platform/core/Math.h"

#include <imgui.h>

#include <cmath>

namespace hy {

namespace {

const char* const kDirections[] = {"_up", "_down", "_left", "_right", "_in", "_out"};

// Draws in a box of half-size `s` around `c`; coordinates in -1 to 1, y down.
struct Pen {
    ImDrawList* dl;
    ImVec2 c;
    float s;
    ImU32 col;
    ImVec2 p(float x, float y) const { return ImVec2(c.x + x * s, c.y + y * s); }
    float w(float v) const { return std::max(1.0f, v * s); }
    void line(float x0, float y0, float x1, float y1, float t = 0.14f) const {
        dl->AddLine(p(x0, y0), p(x1, y1), col, w(t));
    }
    void rect(float x0, float y0, float x1, float y1, float r = 0) const {
        dl->AddRectFilled(p(x0, y0), p(x1, y1), col, r * s);
    }
    void frame(float x0, float y0, float x1, float y1, float r = 0, float t = 0.12f) const {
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
        dl->PathArcTo(p(x, y), r * s, a0, a1, 24);
        dl->PathStroke(col, 0, w(t));
    }
    void poly(std::initializer_list<ImVec2> pts) const {
        for (ImVec2 q : pts)
            dl->PathLineTo(p(q.x, q.y));
        dl->PathFillConvex(col);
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

void gear(const Pen& g) {
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * kPi / 4, c = std::cos(a), s = std::sin(a);
        g.line(c * 0.45f, s * 0.45f, c * 0.85f, s * 0.85f, 0.26f);
    }
    g.ring(0, 0, 0.52f, 0.26f);
}

bool glyph(Pen g, std::string_view n) {
    if (n == "engine") { // the power symbol: the engine's start and stop
        g.arc(0, 0.08f, 0.62f, -kPi / 2 + 0.7f, -kPi / 2 + 2 * kPi - 0.7f, 0.16f);
        g.line(0, -0.8f, 0, 0.05f, 0.16f);
    } else if (n == "lights") { // a headlamp and its beams
        g.dl->PathArcTo(g.p(-0.25f, 0), 0.5f * g.s, kPi / 2, 3 * kPi / 2, 16);
        g.dl->PathFillConvex(g.col);
        g.rect(-0.25f, -0.5f, -0.12f, 0.5f);
        for (float y : {-0.45f, 0.0f, 0.45f})
            g.line(0.08f, y, 0.8f, y, 0.12f);
    } else if (n == "hook") {
        g.line(0, -0.9f, 0, -0.2f, 0.14f);
        g.ring(0, -0.9f, 0.12f, 0.1f);
        g.arc(0, 0.25f, 0.42f, -kPi / 2, kPi, 0.2f);
        g.tri(-0.42f, 0.25f, -0.6f, 0.02f, -0.22f, 0.02f);
    } else if (n == "outriggers") { // the carrier with a leg and pad at each side
        g.rect(-0.5f, -0.5f, 0.5f, -0.15f, 0.05f);
        g.line(-0.45f, -0.2f, -0.75f, 0.55f, 0.14f);
        g.line(0.45f, -0.2f, 0.75f, 0.55f, 0.14f);
        g.rect(-0.95f, 0.55f, -0.55f, 0.72f);
        g.rect(0.55f, 0.55f, 0.95f, 0.72f);
    } else if (n == "slew") { // turning superstructure
        g.arc(0, 0, 0.62f, -kPi * 0.15f, kPi * 1.35f, 0.14f);
        g.rect(-0.25f, -0.2f, 0.25f, 0.2f, 0.05f);
    } else if (n == "boom") {
        g.line(-0.7f, 0.6f, 0.65f, -0.6f, 0.24f);
        g.disc(-0.7f, 0.6f, 0.17f);
        g.line(0.65f, -0.6f, 0.65f, 0.2f, 0.07f);
    } else if (n == "rope") {
        g.rect(-0.45f, -0.9f, 0.45f, -0.7f);
        g.line(0, -0.7f, 0, 0.3f, 0.08f);
        g.arc(0, 0.48f, 0.2f, -kPi / 2, kPi, 0.12f);
    } else if (n == "forks") {
        g.rect(-0.6f, -0.85f, -0.4f, 0.65f);
        g.rect(-0.4f, 0.45f, 0.8f, 0.62f);
        g.rect(-0.4f, 0.05f, 0.8f, 0.22f);
    } else if (n == "trailer") {
        g.rect(-0.9f, -0.45f, 0.6f, 0.25f, 0.05f);
        g.line(0.6f, 0.05f, 0.95f, 0.05f, 0.1f);
        g.disc(-0.5f, 0.45f, 0.2f);
        g.disc(-0.05f, 0.45f, 0.2f);
    } else if (n == "arrow") {
        arrow(g, 0, 0, 1.4f, 0);
    } else if (n == "steer") { // a steering wheel
        g.ring(0, 0, 0.72f, 0.16f);
        g.disc(0, 0, 0.18f);
        g.line(-0.7f, 0, 0.7f, 0, 0.14f);
        g.line(0, 0, 0, 0.7f, 0.14f);
    } else if (n == "pedal_gas") {
        g.rect(-0.32f, -0.85f, 0.32f, 0.85f, 0.14f);
        g.col = IM_COL32(30, 38, 48, 210);
        for (float y : {-0.5f, -0.15f, 0.2f, 0.55f})
            g.rect(-0.2f, y - 0.05f, 0.2f, y + 0.05f);
    } else if (n == "pedal_brake") {
        g.rect(-0.7f, -0.5f, 0.7f, 0.5f, 0.14f);
        g.col = IM_COL32(30, 38, 48, 210);
        for (float x : {-0.4f, 0.0f, 0.4f})
            g.rect(x - 0.06f, -0.3f, x + 0.06f, 0.3f);
    } else if (n == "pause") {
        g.rect(-0.45f, -0.6f, -0.12f, 0.6f, 0.05f);
        g.rect(0.12f, -0.6f, 0.45f, 0.6f, 0.05f);
    } else if (n == "play") {
        g.tri(-0.4f, -0.65f, 0.65f, 0, -0.4f, 0.65f);
    } else if (n == "retry") {
        g.arc(0, 0, 0.6f, -kPi * 0.35f, kPi * 1.3f, 0.16f);
        g.tri(0.32f, -0.85f, 0.62f, -0.45f, 0.15f, -0.38f);
    } else if (n == "home") {
        g.tri(-0.8f, -0.05f, 0, -0.8f, 0.8f, -0.05f);
        g.rect(-0.55f, -0.1f, 0.55f, 0.7f);
    } else if (n == "next") {
        g.tri(-0.7f, -0.6f, 0.05f, 0, -0.7f, 0.6f);
        g.tri(0.0f, -0.6f, 0.75f, 0, 0.0f, 0.6f);
    } else if (n == "close") {
        g.line(-0.55f, -0.55f, 0.55f, 0.55f, 0.2f);
        g.line(-0.55f, 0.55f, 0.55f, -0.55f, 0.2f);
    } else if (n == "check") {
        g.line(-0.65f, 0.05f, -0.2f, 0.5f, 0.2f);
        g.line(-0.2f, 0.5f, 0.7f, -0.5f, 0.2f);
    } else if (n == "star") {
        star(g, 0, 0.05f, 0.85f);
    } else if (n == "coin") {
        g.disc(0, 0, 0.8f);
        g.col = IM_COL32(30, 38, 48, 210);
        g.ring(0, 0, 0.55f, 0.1f);
    } else if (n == "lock") {
        g.arc(0, -0.2f, 0.35f, kPi, 2 * kPi, 0.16f);
        g.line(-0.35f, -0.2f, -0.35f, 0.05f, 0.16f);
        g.line(0.35f, -0.2f, 0.35f, 0.05f, 0.16f);
        g.rect(-0.6f, 0.0f, 0.6f, 0.8f, 0.1f);
    } else if (n == "settings") {
        gear(g);
    } else if (n == "music") {
        g.disc(-0.35f, 0.5f, 0.25f);
        g.disc(0.45f, 0.35f, 0.25f);
        g.line(-0.12f, 0.5f, -0.12f, -0.6f, 0.12f);
        g.line(0.68f, 0.35f, 0.68f, -0.75f, 0.12f);
        g.line(-0.12f, -0.6f, 0.68f, -0.75f, 0.2f);
    } else if (n == "camera") {
        g.rect(-0.8f, -0.4f, 0.8f, 0.55f, 0.1f);
        g.rect(-0.3f, -0.6f, 0.3f, -0.35f);
        g.col = IM_COL32(30, 38, 48, 210);
        g.disc(0, 0.08f, 0.3f);
    } else if (n == "cut") { // scissors: let the load go
        g.ring(-0.35f, 0.5f, 0.2f, 0.1f);
        g.ring(0.35f, 0.5f, 0.2f, 0.1f);
        g.line(-0.25f, 0.32f, 0.45f, -0.75f, 0.12f);
        g.line(0.25f, 0.32f, -0.45f, -0.75f, 0.12f);
    } else if (n == "horn") {
        g.poly({{-0.8f, -0.25f}, {-0.3f, -0.25f}, {-0.3f, 0.25f}, {-0.8f, 0.25f}});
        g.poly({{-0.3f, -0.25f}, {0.5f, -0.7f}, {0.5f, 0.7f}, {-0.3f, 0.25f}});
        g.arc(0.5f, 0, 0.3f, -0.8f, 0.8f, 0.1f);
    } else if (n == "indicator") {
        g.tri(-0.9f, 0, -0.2f, -0.6f, -0.2f, 0.6f);
        g.tri(0.9f, 0, 0.2f, -0.6f, 0.2f, 0.6f);
    } else {
        return false;
    }
    return true;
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
        "engine",  "lights", "hook",      "outriggers",  "slew",     "boom",  "rope", "forks",
        "trailer", "arrow",  "pedal_gas", "pedal_brake", "steer",    "pause", "play", "retry",
        "home",    "next",   "close",     "check",       "star",     "coin",  "lock", "settings",
        "music",   "camera", "cut",       "horn",        "indicator"};
    return names;
}

bool isIconName(std::string_view name) {
    std::string_view dir;
    std::string_view base = splitDirection(name, dir);
    for (const std::string& g : iconGlyphs())
        if (base == g) return true;
    return false;
}

bool drawIcon(ImDrawList* dl, float cx, float cy, float size, unsigned col, std::string_view name) {
    std::string_view dir;
    std::string_view base = splitDirection(name, dir);
    Pen g{dl, ImVec2(cx, cy), size * 0.5f, col};
    if (base == "arrow") {
        arrow(g, 0, 0, 1.4f, directionAngle(dir.empty() ? "_right" : dir));
        return true;
    }
    if (dir.empty()) return glyph(g, base);
    // A glyph with a direction: the glyph a little smaller and up-left, the arrow beside it.
    Pen small{dl, ImVec2(cx - size * 0.1f, cy), size * 0.4f, col};
    if (!glyph(small, base)) return false;
    float a = directionAngle(dir);
    if (base == "slew") {
        // Turning: the arrowhead on the ring's end that points the way.
        Pen s2{dl, ImVec2(cx, cy), size * 0.5f, col};
        arrow(s2, 0, 0.66f, 0.6f, dir == "_left" ? kPi : 0);
        return true;
    }
    arrow(g, 0.72f,
          dir == "_up" || dir == "_out"    ? -0.45f
          : dir == "_down" || dir == "_in" ? 0.45f
                                           : 0.55f,
          0.6f, a);
    return true;
}

} // namespace hy
