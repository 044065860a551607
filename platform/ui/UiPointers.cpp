/*
 * Turns pointer events into queued presses, releases and slider values. A press asks UiList::hit
 * for the control and records its object path under the pointer's id; later moves and lifts act on
 * that record, wherever the pointer has gone. The path is resolved again at each event, so no
 * control pointer outlives the call.
 */
#include "platform/ui/UiPointers.h"

namespace hy {

namespace {
template <class T> T* controlAt(const std::string& path) {
    SceneObject* o = findObject(path);
    return o ? o->get<T>() : nullptr;
}
const UiElement* elementOf(const UiList& list, const Component* c) {
    for (const UiElement& e : list.elements())
        if (e.component == c) return &e;
    return nullptr;
}
} // namespace

bool UiPointers::down(long id, Vec2 p, const UiList& list, const UiCanvas& c) {
    // A second press under the same id first finishes the earlier hold, so its button still gets a
    // release.
    if (held_.count(id)) up(id, p, list, c);
    Component* hit = list.hit(p, c);
    if (auto* b = dynamic_cast<Button*>(hit)) {
        // A disabled control is not held, yet it still consumes the touch.
        if (b->interactable) {
            held_[id] = {b->object().path(), false};
            b->queuePress();
        }
        return true;
    }
    if (auto* s = dynamic_cast<Slider*>(hit)) {
        if (s->interactable) {
            held_[id] = {s->object().path(), true};
            slide(held_[id], p, list, c);
        }
        return true;
    }
    // A panel under the pointer takes it too; the open world does not.
    for (const UiElement& e : list.elements())
        if (e.kind == UiKind::Image && UiList::visible(e) && UiList::rectOf(e, c).contains(p) &&
            static_cast<Image*>(e.component)->blocksInput &&
            static_cast<Image*>(e.component)->color.a > 0.01f)
            return true;
    return false;
}

void UiPointers::slide(const Held& h, Vec2 p, const UiList& list, const UiCanvas& c) {
    Slider* s = controlAt<Slider>(h.path);
    if (!s) return;
    const UiElement* e = elementOf(list, s);
    if (!e) return;
    UiRect r = UiList::rectOf(*e, c);
    // On a slider spanning 200 to 600, x = 300 gives t = 0.25, or 2.5 in a 0 to 10 range. Beyond
    // the ends t is clamped, and a zero width gives the minimum.
    float t = r.width() > 0 ? clamp01((p.x - r.x0) / r.width()) : 0;
    s->queueValue(s->minValue + (s->maxValue - s->minValue) * t);
}

void UiPointers::move(long id, Vec2 p, const UiList& list, const UiCanvas& c) {
    auto it = held_.find(id);
    if (it != held_.end() && it->second.slider) slide(it->second, p, list, c);
}

void UiPointers::up(long id, Vec2 p, const UiList& list, const UiCanvas& c) {
    auto it = held_.find(id);
    if (it == held_.end()) return;
    // Copied because erasing destroys the map's entry.
    Held h = it->second;
    held_.erase(it);
    if (h.slider) {
        slide(h, p, list, c);
        return;
    }
    Button* b = controlAt<Button>(h.path);
    if (!b) return;
    b->queueRelease(list.hit(p, c) == b);
}

void UiPointers::cancelAll() {
    for (auto& [id, h] : held_)
        if (!h.slider)
            if (Button* b = controlAt<Button>(h.path)) b->queueRelease(false);
    held_.clear();
}

} // namespace hy
