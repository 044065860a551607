#pragma once
// The on-screen layer's drawing, with Dear ImGui's draw lists and its OpenGL back end:
// rounded translucent panels and buttons, vector icons, and a TTF font (DejaVu Sans)
// rasterised for the window's scale. Private to the window.

#include "platform/ui/UiLayout.h"

#include <string_view>

struct ImDrawList;
struct ImFont;

namespace hy {

// Draws icon `name` (platform/window/Icons.h) centred at cx, cy inside a box w x h, turned by
// `turn` radians (clockwise on screen). False when the name is no icon.
bool drawIcon(ImDrawList* dl, float cx, float cy, float w, float h, unsigned col, std::string_view name,
              float turn = 0);

class UiRenderer {
  public:
    // After the ImGui context and its OpenGL back end exist.
    void init();
    // Draws every visible element of `list` in order over what the frame holds.
    void draw(const UiList& list, const UiCanvas& canvas);
    bool hasTtfFont() const { return ttf_; }

  private:
    void buildFonts(float scale);
    ImFont* fontFor(float pixels) const;
    float fontScale_ = 0;
    bool ttf_ = false;
    ImFont* fonts_[3] = {nullptr, nullptr, nullptr}; // 28, 40 and 64 reference pixels
};

} // namespace hy
