#pragma once
// Where the on-screen layer's elements sit in a window, and which one a touch lands on.
// The 1920 x 1080 reference canvas scales uniformly by the smaller of the window's two
// ratios (never stretched); an element keeps its reference distance, scaled, to the
// edges its anchor names, and is centred like the canvas on the other axis.
// While a strip at the top is reserved (the banner's), the canvas is laid out in the
// window below it, so no element but the overlays (Image::overlay) reaches into it.

#include "platform/core/Scene.h"
#include "platform/ui/Ui.h"

#include <vector>

namespace hy {

constexpr float kReferenceWidth = 1920, kReferenceHeight = 1080;

// The strip at the top of the window kept clear of the layer, in reference pixels of the
// whole window (0: none). The ad service reserves it while its banner shows.
void reserveTopStrip(float referencePixels);
float reservedTopStrip();

struct UiRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // window pixels from the top left
    bool contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

struct UiCanvas {
    float width = kReferenceWidth, height = kReferenceHeight; // window pixels
    float scale = 1;                                          // window pixels per reference pixel
    float top = 0; // window pixels of the reserved strip above the laid-out area
    // The window's canvas below the reserved strip (reservedTopStrip()).
    static UiCanvas forWindow(float w, float h);
    // The same window with nothing reserved: where overlays are laid out.
    UiCanvas whole() const;
    // The strip in window pixels (empty when none is reserved).
    UiRect strip() const { return {0, 0, width, top}; }
    // The window point (from the top left) of reference point `p` (from the bottom left).
    Vec2 place(Vec3 p, Anchor a) const;
    UiRect rect(Vec3 centre, Vec2 size, Anchor a) const;
};

enum class UiKind { Image, Text, Button, Slider };

struct UiElement {
    UiKind kind;
    Component* component;
    Anchor anchor;           // resolved, never Auto
    Button* owner = nullptr; // the button a touch on this element goes to (on its object or above)
    bool overlay = false;    // laid out on the whole window (Image::overlay here or above)
};

// The scene's on-screen elements in drawing order (scene order, the active scene and then
// the objects kept across loads), rebuilt only when a scene's structure changes.
class UiList {
  public:
    void update(Runtime& rt);
    const std::vector<UiElement>& elements() const { return elements_; }
    // False when the element is not drawn (not live, hidden, empty text).
    static bool visible(const UiElement& e);
    static UiRect rectOf(const UiElement& e, const UiCanvas& c);
    // The control a touch at `p` reaches: the topmost drawn element under it decides. A
    // button or slider (or an element owned by a button) gets it; an image that blocks
    // input covers what is under it and nothing gets the touch.
    Component* hit(Vec2 p, const UiCanvas& c) const;

  private:
    void collect(Scene& s);
    void walk(SceneObject& o, Anchor inherited, Button* owner, bool overlay);
    std::vector<UiElement> elements_;
    Scene* scenes_[2] = {nullptr, nullptr};
    unsigned long versions_[2] = {0, 0};
};

} // namespace hy
