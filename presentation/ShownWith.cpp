#include "presentation/ShownWith.h"

#include "platform/core/Scene.h"

HY_REGISTER(ShownWith) {
    t.field("source", &ShownWith::source).field("objects", &ShownWith::objects);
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
    for (auto& child : object().children()) {
        for (hy::Image* i : child->getAllInChildren<hy::Image>(true))
            i->shown = on;
        for (hy::Text* t : child->getAllInChildren<hy::Text>(true))
            t->shown = on;
    }
    for (hy::SceneObject* o : objects)
        if (o && o->activeSelf() != on) o->setActive(on);
}
