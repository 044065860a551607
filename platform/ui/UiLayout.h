#pragma once
// Where the on-screen layer's elements sit in a window, and which one a touch lands on.
// The 1920 x 1080 reference canvas scales uniformly by the smaller of the window's two
// ratios (never stretched); an element keeps its reference distance, scaled, to the
// edges its anchor names, and is centred like the canvas on the other axis.

#include "platform/core/Scene.h"
#include "platform/ui/Ui.h"

#include <vector>

namespace hy {

constexpr float kReferenceWidth = 1920, kReferenceHeight = 1080;

struct UiRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // window pixels from the top left
    bool contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

struct UiCanvas {
    float width = kReferenceWidth, height = kReferenceHeight; // window pixels
    float scale = 1;                                          // window pixels per reference pixel
    static UiCanvas forWindow(float w, float h);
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
    void walk(SceneObject& o, Anchor inherited, Button* owner);
    std::vector<UiElement> elements_;
    Scene* scenes_[2] = {nullptr, nullptr};
    unsigned long versions_[2] = {0, 0};
};

} // namespace hy
