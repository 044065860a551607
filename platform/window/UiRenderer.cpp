#include "platform/window/UiRenderer.h"

#include "platform/core/Log.h"
#include "platform/window/Pictures.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

namespace hy {

namespace {

const float kFontSizes[3] = {28, 40, 64};

const char* fontPath(bool bold) {
    static const char* const regular[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    static const char* const heavy[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
    const char* p = bold ? heavy[0] : regular[0];
    return std::filesystem::exists(p) ? p : nullptr;
}

ImU32 toIm(Color c, float alphaScale = 1) {
    return IM_COL32(int(clamp01(c.r) * 255), int(clamp01(c.g) * 255), int(clamp01(c.b) * 255),
                    int(clamp01(c.a * alphaScale) * 255));
}

} // namespace

void UiRenderer::init() {
    ImGui::GetIO().IniFilename = nullptr;
    buildFonts(1);
}

void UiRenderer::buildFonts(float scale) {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    const char* path = fontPath(true);
    ttf_ = path != nullptr;
    if (!ttf_)
        log::error("ui: DejaVu Sans Bold not found (install fonts-dejavu-core); using the built-in font");
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    for (int i = 0; i < 3; ++i) {
        float px = std::max(8.0f, std::round(kFontSizes[i] * scale));
        if (ttf_) {
            // Latin, Latin-1 and Latin Extended-A: the Turkish letters included.
            static const ImWchar ranges[] = {0x0020, 0x017F, 0};
            fonts_[i] = io.Fonts->AddFontFromFileTTF(path, px, &cfg, ranges);
        } else {
            ImFontConfig d;
            d.SizePixels = px;
            fonts_[i] = io.Fonts->AddFontDefault(&d);
        }
    }
    io.Fonts->Build();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
    fontScale_ = scale;
}

ImFont* UiRenderer::fontFor(float pixels) const {
    // The smallest rasterised size at least as big, so text is scaled down, never up.
    for (int i = 0; i < 3; ++i)
        if (fonts_[i] && fonts_[i]->FontSize >= pixels * 0.98f) return fonts_[i];
    return fonts_[2];
}

void UiRenderer::draw(const UiList& list, const UiCanvas& c) {
    // Fonts follow the window's scale (rebuilt when it changes by more than a few per cent).
    if (fontScale_ <= 0 || std::fabs(c.scale - fontScale_) > fontScale_ * 0.05f) buildFonts(c.scale);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(c.width, c.height);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetForegroundDrawList();

    // The scale of the element being drawn: overlays are laid out on the whole window.
    float sc = c.scale;
    const float wholeScale = c.whole().scale;
    // `fit`: the widest the text may run (window pixels); a longer label is drawn smaller.
    auto text = [&](const std::string& s, float refSize, ImVec2 centre, Color col, bool shadow,
                    float fit = 0) {
        float px = refSize * sc;
        ImFont* f = fontFor(px);
        ImVec2 ext = f->CalcTextSizeA(px, 1e9f, 0, s.c_str());
        if (fit > 0 && ext.x > fit) {
            px *= fit / ext.x;
            f = fontFor(px);
            ext = f->CalcTextSizeA(px, 1e9f, 0, s.c_str());
        }
        ImVec2 at(std::round(centre.x - ext.x / 2), std::round(centre.y - ext.y / 2));
        if (shadow) {
            float o = std::max(1.0f, px * 0.06f);
            dl->AddText(f, px, ImVec2(at.x + o, at.y + o), IM_COL32(0, 0, 0, int(110 * clamp01(col.a))),
                        s.c_str());
        }
        dl->AddText(f, px, at, toIm(col), s.c_str());
    };

    for (const UiElement& e : list.elements()) {
        if (!UiList::visible(e)) continue;
        UiRect r = UiList::rectOf(e, c);
        sc = e.overlay ? wholeScale : c.scale;
        ImVec2 ctr((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        switch (e.kind) {
        case UiKind::Image: {
            auto* im = static_cast<Image*>(e.component);
            if (!im->sprite.empty() && drawIcon(dl, ctr.x, ctr.y, r.width(), r.height(), toIm(im->color),
                                                im->sprite, -im->rotation * kDeg2Rad))
                break;
            float fill = clamp01(im->fillAmount);
            if (im->rotation != 0) {
                // Needles and turned markers: a rotated quad about the centre.
                float a = -im->rotation * kDeg2Rad, ca = std::cos(a), sa = std::sin(a);
                float hw = r.width() / 2, hh = r.height() / 2, fx = hw * (2 * fill - 1);
                auto corner = [&](float x, float y) {
                    return ImVec2(ctr.x + x * ca - y * sa, ctr.y + x * sa + y * ca);
                };
                dl->AddQuadFilled(corner(-hw, -hh), corner(fx, -hh), corner(fx, hh), corner(-hw, hh),
                                  toIm(im->color));
            } else {
                ImVec2 a(r.x0, r.y0), b(r.x0 + r.width() * fill, r.y1);
                float rad = std::min(im->cornerRadius * sc, std::min(b.x - a.x, b.y - a.y) / 2);
                if (unsigned tex = im->picture.empty() ? 0 : pictureTexture(im->picture))
                    dl->AddImageRounded(ImTextureID(std::intptr_t(tex)), a, b, ImVec2(0, 0), ImVec2(fill, 1),
                                        toIm({1, 1, 1, im->color.a}), std::max(0.0f, rad));
                else
                    dl->AddRectFilled(a, b, toIm(im->color), std::max(0.0f, rad));
            }
            break;
        }
        case UiKind::Text: {
            auto* t = static_cast<Text*>(e.component);
            text(t->text, t->fontSize, ctr, t->color, t->shadow);
            break;
        }
        case UiKind::Button: {
            auto* b = static_cast<Button*>(e.component);
            float dim = b->interactable ? 1.0f : 0.45f;
            Color bg = b->color;
            if (b->held())
                bg = {std::min(1.0f, bg.r + 0.25f), std::min(1.0f, bg.g + 0.28f),
                      std::min(1.0f, bg.b + 0.32f), std::min(1.0f, bg.a + 0.1f)};
            float rad = std::min(r.width(), r.height()) * 0.16f;
            if (bg.a > 0) {
                dl->AddRectFilled(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), toIm(bg, dim), rad);
                dl->AddRect(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), IM_COL32(255, 255, 255, int(40 * dim)),
                            rad, 0, std::max(1.0f, 2 * sc));
            }
            Color fg{1, 1, 1, dim};
            float side = std::min(r.width(), r.height());
            bool hasIcon = !b->icon.empty();
            const std::string& label = b->label.empty() && !hasIcon ? b->object().name() : b->label;
            if (hasIcon && label.empty()) {
                drawIcon(dl, ctr.x, ctr.y, r.width() * 0.78f, side * 0.62f, toIm(fg), b->icon);
            } else if (hasIcon) {
                // The label along the bottom, the icon filling the room above it.
                // Labels grow with the button, within reason: a big card reads from afar.
                float lref = std::min(b->fontSize, clamp(side * 0.17f, 20.0f, 34.0f));
                float lpx = lref * sc, pad = side * 0.1f;
                float ly = r.y1 - pad - lpx * 0.55f, top = r.y0 + pad, bottom = ly - lpx * 0.65f;
                float ih = std::max(bottom - top, side * 0.3f);
                drawIcon(dl, ctr.x, top + ih / 2, r.width() * 0.8f, ih, toIm(fg), b->icon);
                text(label, lref, ImVec2(ctr.x, ly), fg, false, r.width() * 0.9f);
            } else if (!label.empty()) {
                text(label, b->fontSize, ctr, fg, false, r.width() * 0.86f);
            }
            break;
        }
        case UiKind::Slider: {
            auto* s = static_cast<Slider*>(e.component);
            float dim = s->interactable ? 1.0f : 0.45f;
            float range = s->maxValue - s->minValue;
            float t = range != 0 ? clamp01((s->value() - s->minValue) / range) : 0;
            float th = std::max(4.0f, r.height() * 0.28f), cy = ctr.y;
            dl->AddRectFilled(ImVec2(r.x0, cy - th / 2), ImVec2(r.x1, cy + th / 2),
                              IM_COL32(30, 38, 48, int(190 * dim)), th / 2);
            float kx = r.x0 + r.width() * t;
            dl->AddRectFilled(ImVec2(r.x0, cy - th / 2), ImVec2(kx, cy + th / 2),
                              IM_COL32(255, 179, 0, int(255 * dim)), th / 2);
            dl->AddCircleFilled(ImVec2(kx, cy), r.height() * 0.42f, IM_COL32(255, 255, 255, int(255 * dim)),
                                24);
            break;
        }
        }
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

} // namespace hy
