#include "platform/render/TextureData.h"

#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace hy {

// Sums the bytes in double and divides to the 0 to 1 range: two pixels with red 255 and 0 average
// 0.5. An empty image gives zeros, since the pixel count is taken as at least 1.
void TextureImage::average(float out[4]) const {
    double s[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < rgba.size(); ++i)
        s[i % 4] += rgba[i];
    double n = double(std::max<size_t>(1, rgba.size() / 4)) * 255.0;
    for (int c = 0; c < 4; ++c)
        out[c] = float(s[c] / n);
}

namespace {

constexpr int kSize = 256;

struct Rgb {
    float r, g, b;
};
Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb scale(Rgb a, float s) {
    return {a.r * s, a.g * s, a.b * s};
}

// A pixel's random value; `start` picks one of many unrelated patterns.
std::uint32_t hash(int x, int y, std::uint32_t start) {
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + start * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
float rand01(int x, int y, std::uint32_t start) {
    return float(hash(x, y, start) & 0xFFFFFF) / float(0xFFFFFF);
}

// Value noise that wraps every `period` cells, so textures tile without seams.
float noise(float x, float y, int period, std::uint32_t start) {
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = x - float(xi), fy = y - float(yi);
    auto at = [&](int i, int j) {
        return rand01(((i % period) + period) % period, ((j % period) + period) % period, start);
    };
    float u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
    float a = at(xi, yi), b = at(xi + 1, yi), c = at(xi, yi + 1), d = at(xi + 1, yi + 1);
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}
// Octaves of noise, 0 to 1; `cells` is the coarsest grid across the texture.
float fbm(int px, int py, int cells, int octaves, std::uint32_t start) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        int c = cells << o;
        sum += amp *
               noise(float(px) * float(c) / kSize, float(py) * float(c) / kSize, c, start + std::uint32_t(o));
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

// The painter receives alpha by reference, preset to 1, so only see-through textures need to write
// it.
template <class F> TextureImage paint(F&& f) {
    TextureImage t;
    t.width = t.height = kSize;
    t.rgba.resize(size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float a = 1;
            Rgb c = f(x, y, a);
            std::uint8_t* p = &t.rgba[(size_t(y) * kSize + size_t(x)) * 4];
            // Clamping comes before the cast because converting an out-of-range float to a byte is
            // undefined. The added half rounds to nearest: 0.5 is stored as 128.
            p[0] = std::uint8_t(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
            p[1] = std::uint8_t(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
            p[2] = std::uint8_t(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
            p[3] = std::uint8_t(std::clamp(a, 0.0f, 1.0f) * 255 + 0.5f);
        }
    return t;
}

// Distance in pixels to the nearest line of a wrapping grid `period` wide.
float toLine(int v, int period) {
    // Expects `v` to be zero or more. With period 128, 127 is 1 away from the line at 128.
    int m = v % period;
    return float(std::min(m, period - m));
}

Rgb asphalt(int x, int y) {
    float n = fbm(x, y, 8, 4, 11), grain = rand01(x, y, 12);
    Rgb c = mix({0.20f, 0.20f, 0.22f}, {0.32f, 0.32f, 0.33f}, n);
    c = scale(c, 0.9f + 0.2f * grain);
    // Thin dark cracks along the ridges of a coarse noise.
    float ridge = std::fabs(fbm(x, y, 8, 3, 13) - 0.5f);
    // The noise crosses 0.5 along winding contours, so a narrow band around that value draws thin
    // lines.
    if (ridge < 0.006f) c = scale(c, 0.78f);
    return c;
}

// Digits 0-9 in a 3 x 5 grid, a row a 3-bit number, top row first.
constexpr std::uint8_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                         {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                         {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
bool digitAt(int d, int gx, int gy) {
    return gx >= 0 && gx < 3 && gy >= 0 && gy < 5 && ((kDigits[d][gy] >> (2 - gx)) & 1);
}

// Paint: near white, so the material's colour (the garage's) shows as it is, with panel
// lines, rivets, and wear where each face meets its edges (a face spans the texture).
Rgb paintAt(int x, int y) {
    float grain = 0.97f + 0.03f * rand01(x, y, 101);
    float v = 0.93f * grain;
    if (toLine(x, 128) < 1.2f || toLine(y, 128) < 1.2f) v *= 0.6f; // panel seams
    if (toLine(x, 128) == 6 && y % 16 == 8) v *= 0.7f;             // rivets beside them
    // Edge wear: scuffs lighten the paint toward the face's edges, patchy.
    float edge = std::min({float(x), float(kSize - 1 - x), float(y), float(kSize - 1 - y)});
    float scuff = std::clamp((10 - edge) / 10, 0.0f, 1.0f) * (fbm(x, y, 16, 2, 102) > 0.45f ? 1.0f : 0.3f);
    Rgb c{v, v, v};
    c = mix(c, {1.0f, 1.0f, 1.0f}, 0.25f * scuff);
    // Grime low on the face (rows from the top: high y is low on a box face).
    float low = std::clamp((float(y) - 200) / 56, 0.0f, 1.0f) * fbm(x, y, 8, 2, 103);
    return scale(c, 1 - 0.3f * low);
}

} // namespace

const std::vector<std::string>& builtInTextureNames() {
    static const std::vector<std::string> names{
        "asphalt", "asphalt_lanes", "gravel", "grass", "concrete", "crate",        "pallet",  "container",
        "tread",   "hazard",        "glass",  "grid",  "paint",    "paint_number", "brushed", "track_links"};
    return names;
}

std::optional<TextureImage> builtInTexture(std::string_view name) {
    if (name == "asphalt") return paint([](int x, int y, float&) { return asphalt(x, y); });
    if (name == "asphalt_lanes")
        // One lane's width across u: solid edge lines at both sides, a dashed centre line
        // along v (the road's length), and a grey kerb strip outside the edges.
        return paint([](int x, int y, float&) {
            Rgb c = asphalt(x, y);
            float wear = 0.8f + 0.2f * fbm(x, y, 16, 2, 14);
            if (x < 6 || x >= kSize - 6)
                return mix({0.62f, 0.62f, 0.6f}, {0.7f, 0.7f, 0.68f}, rand01(x, y, 15));
            if ((x >= 12 && x < 18) || (x >= kSize - 18 && x < kSize - 12))
                return scale({0.92f, 0.92f, 0.88f}, wear);
            if (std::abs(x - kSize / 2) < 3 && (y % 128) < 72) return scale({0.95f, 0.85f, 0.3f}, wear);
            return c;
        });
    if (name == "gravel")
        return paint([](int x, int y, float&) {
            // Stones: cells of a jittered grid, each with its own shade, dark between them.
            float best = 1e9f, second = 1e9f;
            int id = 0;
            const int cell = 16;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    int cx = x / cell + i, cy = y / cell + j;
                    int wx = ((cx % (kSize / cell)) + kSize / cell) % (kSize / cell);
                    int wy = ((cy % (kSize / cell)) + kSize / cell) % (kSize / cell);
                    float sx = (float(cx) + rand01(wx, wy, 21)) * cell,
                          sy = (float(cy) + rand01(wx, wy, 22)) * cell;
                    float d = std::hypot(sx - float(x), sy - float(y));
                    if (d < best) {
                        second = best;
                        best = d;
                        id = int(hash(wx, wy, 23) & 255);
                    } else if (d < second) {
                        second = d;
                    }
                }
            float shade = float(id) / 255.0f;
            Rgb c = mix({0.45f, 0.42f, 0.38f}, {0.68f, 0.64f, 0.58f}, shade);
            if (second - best < 2.0f) c = {0.3f, 0.27f, 0.24f};
            return scale(c, 0.9f + 0.15f * rand01(x, y, 24));
        });
    if (name == "grass")
        return paint([](int x, int y, float&) {
            float patches = fbm(x, y, 4, 3, 31), blades = rand01(x, y, 32);
            Rgb c = mix({0.30f, 0.42f, 0.18f}, {0.45f, 0.58f, 0.24f}, patches);
            c = mix(c, {0.55f, 0.52f, 0.30f},
                    std::max(0.0f, fbm(x, y, 8, 2, 33) - 0.62f) * 2.5f); // dry spots
            return scale(c, 0.85f + 0.3f * blades);
        });
    if (name == "concrete")
        return paint([](int x, int y, float&) {
            float n = fbm(x, y, 8, 4, 41);
            Rgb c =
                scale(mix({0.62f, 0.62f, 0.6f}, {0.74f, 0.73f, 0.7f}, n), 0.95f + 0.1f * rand01(x, y, 42));
            if (toLine(x, 128) < 1.5f || toLine(y, 128) < 1.5f) c = scale(c, 0.65f); // slab joints
            return c;
        });
    if (name == "crate")
        return paint([](int x, int y, float&) {
            // Horizontal planks inside a frame of boards and a diagonal brace.
            float grain = fbm(x / 8, y, 2, 3, 51) * 0.5f + fbm(x, y * 8, 4, 2, 52) * 0.5f;
            Rgb wood = mix({0.55f, 0.38f, 0.2f}, {0.74f, 0.55f, 0.32f}, grain);
            bool frame = x < 24 || x >= kSize - 24 || y < 24 || y >= kSize - 24;
            bool brace = std::abs(x - y) < 14;
            if (frame || brace) wood = scale(mix(wood, {0.8f, 0.62f, 0.38f}, 0.3f), 1.05f);
            float edge = std::min({toLine(x, kSize) - 24, toLine(y, kSize) - 24});
            if (!frame && !brace && (y % 42) < 2) wood = scale(wood, 0.55f); // plank gaps
            if (std::fabs(edge) < 1.5f || (!frame && std::abs(std::abs(x - y) - 14) < 2))
                wood = scale(wood, 0.6f);
            return wood;
        });
    if (name == "pallet")
        return paint([](int x, int y, float& a) {
            // Five slats across v with dark gaps between them.
            float grain = fbm(x, y / 6, 4, 3, 61);
            Rgb wood = mix({0.66f, 0.52f, 0.34f}, {0.82f, 0.68f, 0.46f}, grain);
            int slat = kSize / 5;
            if (y % slat > slat - 12) {
                a = 1;
                return Rgb{0.12f, 0.1f, 0.08f};
            }
            if (toLine(x, kSize) < 3 || (y % slat) < 2) wood = scale(wood, 0.7f);
            return wood;
        });
    if (name == "container")
        return paint([](int x, int y, float&) {
            // Corrugated steel, light so the material's colour paints it; ribs run along v.
            float rib = 0.5f + 0.5f * std::sin(float(x) / kSize * 2 * kPi * 16);
            float dirt = fbm(x, y, 4, 4, 71);
            float v = 0.72f + 0.24f * rib - 0.12f * std::max(0.0f, dirt - 0.55f) * 3;
            if (y < 6 || y >= kSize - 6) v = 0.62f;
            return Rgb{v, v, v};
        });
    if (name == "tread")
        return paint([](int x, int y, float&) {
            // Chevron grooves around the tyre (along u) with a centre groove.
            int cx = std::abs(x - kSize / 2);
            bool groove = ((y + cx / 2) % 32) < 6 || cx < 4;
            float n = 0.9f + 0.1f * rand01(x, y, 81);
            return groove ? Rgb{0.04f, 0.04f, 0.045f} : scale({0.16f, 0.16f, 0.17f}, n);
        });
    if (name == "hazard")
        return paint([](int x, int y, float&) {
            bool black = ((x + y) % 128) < 64;
            float wear = 0.9f + 0.1f * fbm(x, y, 16, 2, 91);
            return black ? scale({0.08f, 0.08f, 0.08f}, wear) : scale({0.95f, 0.72f, 0.02f}, wear);
        });
    if (name == "glass")
        return paint([](int x, int y, float& a) {
            // The sky caught in the glass: light at the top, darker low, with soft diagonal streaks.
            float t = float(y) / kSize;
            Rgb c = mix({0.62f, 0.76f, 0.9f}, {0.16f, 0.22f, 0.3f}, t);
            float streak = 0.5f + 0.5f * std::sin(float(x + y) / kSize * 2 * kPi * 3);
            c = mix(c, {0.85f, 0.92f, 1.0f}, 0.18f * streak * streak);
            a = 0.85f;
            return c;
        });
    if (name == "paint") return paint([](int x, int y, float&) { return paintAt(x, y); });
    if (name == "paint_number")
        // The paint with the machine's fleet number and a stripe on its door.
        return paint([](int x, int y, float&) {
            Rgb c = paintAt(x, y);
            if (y >= 150 && y < 162) c = scale(c, 0.25f); // the stripe
            const int cell = 9, x0 = 150, y0 = 60;
            for (int i = 0; i < 2; ++i)
                if (digitAt(i == 0 ? 0 : 7, (x - x0 - i * 4 * cell) / cell, (y - y0) / cell) && x >= x0 &&
                    y >= y0)
                    c = Rgb{0.97f, 0.97f, 0.95f};
            return c;
        });
    if (name == "brushed")
        return paint([](int x, int y, float&) {
            // Polished steel: fine streaks along u, a soft sheen across v.
            float streak = noise(float(x) / 64, float(y) * 0.5f, 4, 111);
            float v = 0.78f + 0.14f * streak + 0.08f * std::sin(float(y) / kSize * 2 * kPi);
            return Rgb{v, v, v * 1.02f};
        });
    if (name == "track_links")
        return paint([](int x, int y, float&) {
            // One link along u: a shoe with a raised grouser across it, the pin joint dark.
            float n = 0.9f + 0.1f * rand01(x, y, 121);
            Rgb c = scale({0.2f, 0.2f, 0.21f}, n);
            if (x > 96 && x < 150) c = scale({0.34f, 0.33f, 0.32f}, n); // grouser, worn bright
            if (x < 10 || x > kSize - 10) c = {0.06f, 0.06f, 0.06f};    // gap between links
            if ((y < 40 || y > kSize - 40) && std::abs(x - 20) < 8) c = {0.1f, 0.1f, 0.1f};
            return c;
        });
    if (name == "grid")
        return paint([](int x, int y, float&) {
            return toLine(x, 32) < 1 || toLine(y, 32) < 1 ? Rgb{0.55f, 0.55f, 0.55f} : Rgb{0.9f, 0.9f, 0.9f};
        });
    return std::nullopt;
}

} // namespace hy
