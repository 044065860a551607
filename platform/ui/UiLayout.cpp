#include "platform/ui/UiLayout.h"

#include <algorithm>

namespace hy {

namespace {
float g_topStrip = 0;
float fitScale(float w, float h) {
    return std::min(w / kReferenceWidth, h / kReferenceHeight);
}
} // namespace

void reserveTopStrip(float referencePixels) {
    g_topStrip = std::clamp(referencePixels, 0.0f, kReferenceHeight / 2);
}
float reservedTopStrip() {
    return g_topStrip;
}

UiCanvas UiCanvas::forWindow(float w, float h) {
    UiCanvas c;
    c.width = std::max(1.0f, w);
    c.height = std::max(1.0f, h);
    c.top = g_topStrip * fitScale(c.width, c.height);
    c.scale = fitScale(c.width, c.height - c.top);
    return c;
}

UiCanvas UiCanvas::whole() const {
    UiCanvas c = *this;
    c.top = 0;
    c.scale = fitScale(width, height);
    return c;
}

Vec2 UiCanvas::place(Vec3 p, Anchor a) const {
    bool left = a == Anchor::Left || a == Anchor::TopLeft || a == Anchor::BottomLeft;
    bool right = a == Anchor::Right || a == Anchor::TopRight || a == Anchor::BottomRight;
    bool top = a == Anchor::Top || a == Anchor::TopLeft || a == Anchor::TopRight;
    bool bottom = a == Anchor::Bottom || a == Anchor::BottomLeft || a == Anchor::BottomRight;
    float x = left    ? p.x * scale
              : right ? width - (kReferenceWidth - p.x) * scale
                      : width * 0.5f + (p.x - kReferenceWidth * 0.5f) * scale;
    // Measured up from the window's bottom within the laid-out area (below the strip).
    float area = height - this->top;
    float yUp = bottom ? p.y * scale
                : top  ? area - (kReferenceHeight - p.y) * scale
                       : area * 0.5f + (p.y - kReferenceHeight * 0.5f) * scale;
    return {x, height - yUp};
}

UiRect UiCanvas::rect(Vec3 centre, Vec2 size, Anchor a) const {
    Vec2 c = place(centre, a);
    float hw = size.x * scale * 0.5f, hh = size.y * scale * 0.5f;
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

void UiList::update(Runtime& rt) {
    Scene* now[2] = {rt.activeScene(), &rt.persistentScene()};
    unsigned long v[2] = {now[0] ? now[0]->structureVersion() : 0, now[1]->structureVersion()};
    // Pointers catch a scene swap and versions catch edits inside a scene. The persistent scene's
    // address is never null, so the first call always rebuilds.
    if (now[0] == scenes_[0] && now[1] == scenes_[1] && v[0] == versions_[0] && v[1] == versions_[1]) return;
    elements_.clear();
    for (int i = 0; i < 2; ++i) {
        scenes_[i] = now[i];
        versions_[i] = v[i];
        if (now[i]) collect(*now[i]);
    }
}

void UiList::collect(Scene& s) {
    for (auto& r : s.roots())
        walk(*r, Anchor::Center, nullptr, false);
}

namespace {
Anchor ownAnchor(Component& c) {
    if (auto* i = dynamic_cast<Image*>(&c)) return i->anchor;
    if (auto* t = dynamic_cast<Text*>(&c)) return t->anchor;
    if (auto* b = dynamic_cast<Button*>(&c)) return b->anchor;
    if (auto* s = dynamic_cast<Slider*>(&c)) return s->anchor;
    return Anchor::Auto;
}
} // namespace

void UiList::walk(SceneObject& o, Anchor inherited, Button* owner, bool overlay) {
    if (o.destroyed()) return;
    for (auto& c : o.components())
        if (auto* i = dynamic_cast<Image*>(c.get()); i && i->overlay) overlay = true;
    // The object's first explicit anchor is what its children inherit.
    Anchor objectAnchor = inherited;
    bool set = false;
    for (auto& c : o.components())
        if (!set && ownAnchor(*c) != Anchor::Auto) {
            objectAnchor = ownAnchor(*c);
            set = true;
        }
    for (auto& c : o.components())
        if (auto* b = dynamic_cast<Button*>(c.get())) {
            owner = b;
            break;
        }
    for (auto& c : o.components()) {
        // A destroyed component is freed at the end of its frame: it must not be listed.
        if (c->destroyed()) continue;
        UiKind kind;
        if (dynamic_cast<Image*>(c.get()))
            kind = UiKind::Image;
        else if (dynamic_cast<Text*>(c.get()))
            kind = UiKind::Text;
        else if (dynamic_cast<Button*>(c.get()))
            kind = UiKind::Button;
        else if (dynamic_cast<Slider*>(c.get()))
            kind = UiKind::Slider;
        else
            continue;
        Anchor a = ownAnchor(*c);
        elements_.push_back({kind, c.get(), a == Anchor::Auto ? objectAnchor : a, owner, overlay});
    }
    for (auto& ch : o.children())
        walk(*ch, objectAnchor, owner, overlay);
}

bool UiList::visible(const UiElement& e) {
    if (!e.component->live()) return false;
    switch (e.kind) {
    case UiKind::Image:
        return static_cast<Image*>(e.component)->shown;
    case UiKind::Text: {
        auto* t = static_cast<Text*>(e.component);
        return t->shown && !t->text.empty();
    }
    default:
        return true;
    }
}

UiRect UiList::rectOf(const UiElement& e, const UiCanvas& laidOut) {
    const UiCanvas c = e.overlay ? laidOut.whole() : laidOut;
    switch (e.kind) {
    case UiKind::Image: {
        auto* i = static_cast<Image*>(e.component);
        return c.rect(i->position, i->size, e.anchor);
    }
    case UiKind::Text: {
        // A label's box: its font height, as wide as a line would plausibly run.
        auto* t = static_cast<Text*>(e.component);
        return c.rect(t->position, {t->fontSize * 0.6f * float(t->text.size()), t->fontSize * 1.2f},
                      e.anchor);
    }
    case UiKind::Button: {
        auto* b = static_cast<Button*>(e.component);
        return c.rect(b->position, b->size, e.anchor);
    }
    case UiKind::Slider: {
        auto* s = static_cast<Slider*>(e.component);
        return c.rect(s->position, s->size, e.anchor);
    }
    }
    return {};
}

Component* UiList::hit(Vec2 p, const UiCanvas& c) const {
    // Last drawn is topmost, so the first entry that decides ends the search.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        const UiElement& e = *it;
        // Labels never take a touch, so one lying over a button does not shield it.
        if (e.kind == UiKind::Text || !visible(e) || !rectOf(e, c).contains(p)) continue;
        if (e.kind == UiKind::Slider) return e.component;
        if (e.kind == UiKind::Button) return e.component;
        // An image: part of a button it belongs to, or a panel in the way.
        if (e.owner && e.owner->live()) return e.owner;
        // An image that does not block, or is almost transparent, lets the search continue with
        // what lies beneath.
        auto* img = static_cast<Image*>(e.component);
        if (img->blocksInput && img->color.a > 0.01f) return nullptr;
    }
    return nullptr;
}

} // namespace hy
