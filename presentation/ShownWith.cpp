#include "presentation/ShownWith.h"

#include "platform/core/Scene.h"

HY_REGISTER(ShownWith) {
    t.field("source", &ShownWith::source).required().field("objects", &ShownWith::objects);
}

void ShownWith::onCreate() {
    mirror();
}

void ShownWith::onLateFrame() {
    // After the frame's updates, so a panel toggled this frame is drawn whole.
    mirror();
}

void ShownWith::mirror() {
    if (!source) return;
    const bool on = source->shown;
    // The panel's own parts only when the source turns: walking them every frame finds
    // nothing new.
    if (!mirrored_ || *mirrored_ != on) {
        mirrored_ = on;
        for (auto& child : object().children()) {
            for (hy::Image* i : child->getAllInChildren<hy::Image>(true))
                i->shown = on;
            for (hy::Text* t : child->getAllInChildren<hy::Text>(true))
                t->shown = on;
        }
    }
    for (hy::SceneObject* o : objects) {
        if (!o || o->activeSelf() == on) continue;
        // A control held as it goes away gets its release (without the click) first: a
        // hold button's motion runs until its release handler, and once hidden no finger
        // can let go of it.
        if (!on)
            for (hy::Button* b : o->getAllInChildren<hy::Button>(true))
                if (b->held()) b->release(false);
        o->setActive(on);
    }
}
