#include "platform/sdk/LocalScreens.h"

#include "platform/core/Scene.h"
#include "platform/ui/Ui.h"

#include <nlohmann/json.hpp>

namespace hy {

// The handler name must stay equal to the one addChoices puts into its bindings.
HY_REGISTER(LocalServicePanel) {
    t.handler("choose", &LocalServicePanel::choose);
}

void LocalServicePanel::choose(int index) {
    if (index < 0 || size_t(index) >= actions.size()) return;
    auto act = actions[size_t(index)]; // the action may replace this panel
    if (act) act();
}

namespace localscreen {

namespace {
constexpr const char* kRoot = "LocalServices";

// Null without a runtime. With `create` false it is a pure lookup, so asking about a panel does
// not create the root.
SceneObject* root(bool create) {
    if (!Runtime::exists()) return nullptr;
    Scene& p = runtime().persistentScene();
    if (SceneObject* r = p.find(kRoot)) return r;
    return create ? &p.createObject(kRoot) : nullptr;
}

SceneObject* panel(const std::string& name) {
    SceneObject* r = root(false);
    return r ? r->child(name) : nullptr;
}

struct Box {
    Vec3 centre;
    Vec2 size;
    Color colour;
};
Box boxFor(Area a) {
    switch (a) {
    case Area::FullScreen:
        return {{960, 540, 0}, {1920, 1080}, {0.08f, 0.08f, 0.1f, 0.96f}};
    case Area::TopStrip:
        return {{960, 1030, 0}, {760, 100}, {0.95f, 0.85f, 0.2f, 1}};
    case Area::Dialog: // the game's own panels: dark, rounded
        return {{960, 540, 0}, {1300, 520}, {0.08f, 0.1f, 0.13f, 0.97f}};
    case Area::DebugLine:
        return {{960, 80, 0}, {1800, 60}, {0, 0, 0, 0.6f}};
    }
    return {};
}
void addChoices(SceneObject& o, Area area, std::vector<Choice> choices) {
    Scene& p = *o.scene();
    Box b = boxFor(area);
    auto& panelComp = *o.get<LocalServicePanel>();
    for (size_t i = 0; i < choices.size(); ++i) {
        SceneObject& bo = p.createObject("Button" + std::to_string(i), &o);
        auto& btn = bo.add<Button>();
        btn.label = choices[i].label;
        if (area == Area::FullScreen)
            btn.position = {1800, 1000 - 100.0f * float(i), 0}; // the corner close control
        else
            btn.position = b.centre + Vec3{(float(i) - (float(choices.size()) - 1) / 2) * 360.0f, -170.0f, 0};
        btn.size = area == Area::FullScreen ? Vec2{200, 80} : Vec2{320, 80};
        // A dialog's choices stand out alike from its panel: none is pushed over another.
        if (area == Area::Dialog) btn.color = {0.2f, 0.32f, 0.5f, 1};
        EventBinding bind;
        bind.target = &o;
        bind.component = "LocalServicePanel";
        bind.handler = "choose";
        bind.arg = int(i);
        btn.onClick.push_back(bind);
        panelComp.actions.push_back(std::move(choices[i].act));
    }
}
} // namespace

void show(const std::string& name, Area area, const std::string& titleText, std::vector<Choice> choices) {
    hide(name);
    SceneObject* r = root(true);
    if (!r) return;
    Scene& p = *r->scene();
    SceneObject& o = p.createObject(name, r);
    Box b = boxFor(area);
    // A dialog asks before anything else goes on: a dim over the whole window takes the
    // touches that miss the dialog, so no menu button under it reacts.
    SceneObject* box = &o;
    if (area == Area::Dialog) {
        auto& dim = o.add<Image>();
        dim.position = {960, 540, 0};
        dim.size = {1920 * 3, 1080 * 3}; // past the edges of any window shape
        dim.color = {0, 0, 0, 0.55f};
        dim.overlay = true;
        box = &p.createObject("Box", &o);
    }
    auto& bg = box->add<Image>();
    bg.position = b.centre;
    bg.size = b.size;
    bg.color = b.colour;
    // The services' panels sit over the game's layer: the banner in the strip that layer
    // keeps clear, the rest over the whole window.
    bg.overlay = true;
    if (area == Area::TopStrip) bg.anchor = Anchor::Top;
    auto& panelComp = o.add<LocalServicePanel>();

    if (area == Area::Dialog) bg.cornerRadius = 32;
    bool dark = area != Area::TopStrip;
    Color ink = dark ? Color{1, 1, 1, 1} : Color{0.1f, 0.1f, 0.1f, 1};
    SceneObject& t = p.createObject("Title", &o);
    auto& tt = t.add<Text>();
    tt.text = titleText;
    tt.color = ink;
    tt.fontSize = area == Area::FullScreen || area == Area::Dialog ? 64.0f : 32.0f;
    // A strip's title leaves its left end to the test badge.
    tt.position =
        b.centre + Vec3{area == Area::TopStrip ? 130.0f : 0.0f,
                        area == Area::FullScreen ? 120.0f : (area == Area::Dialog ? 150.0f : 0.0f), 0};
    SceneObject& d = p.createObject("Detail", &o);
    auto& dt = d.add<Text>();
    dt.color = ink;
    if (area == Area::Dialog) dt.fontSize = 28;
    dt.position = b.centre + Vec3{0, area == Area::TopStrip || area == Area::DebugLine ? -30.0f : 0.0f, 0};

    panelComp.area = int(area);
    addChoices(o, area, std::move(choices));
}

void setChoices(const std::string& name, std::vector<Choice> choices) {
    SceneObject* o = panel(name);
    if (!o) return;
    auto* comp = o->get<LocalServicePanel>();
    // The action count tells how many buttons exist, so the buttons have to go before the list is
    // cleared.
    for (size_t i = 0; i < comp->actions.size(); ++i)
        if (SceneObject* bo = o->child("Button" + std::to_string(i))) destroy(*bo);
    comp->actions.clear();
    addChoices(*o, Area(comp->area), std::move(choices));
}

void markTestAd(const std::string& name) {
    SceneObject* o = panel(name);
    if (!o || o->child("TestMark")) return;
    const Image* bg = o->get<Image>();
    // Top left corner of the panel, inside the safe margin of a full-screen one.
    Vec3 corner = bg->position + Vec3{-bg->size.x / 2, bg->size.y / 2, 0};
    Vec3 at = bg->size.x >= 1920 ? Vec3{200, 1000, 0} : corner + Vec3{110, -bg->size.y / 2, 0};
    SceneObject& m = o->scene()->createObject("TestMark", o);
    auto& badge = m.add<Image>();
    badge.position = at;
    badge.size = {200, 52};
    badge.color = {1.0f, 0.70f, 0.0f, 1}; // amber: it must catch the eye
    auto& label = m.add<Text>();
    label.text = "TEST AD";
    label.position = at;
    label.fontSize = 32;
    label.color = {0.1f, 0.1f, 0.1f, 1};
}

void setDetail(const std::string& name, const std::string& text) {
    if (SceneObject* o = panel(name))
        if (SceneObject* d = o->child("Detail"))
            if (auto* t = d->get<Text>()) t->text = text;
}

void hide(const std::string& name) {
    if (SceneObject* o = panel(name)) {
        destroy(*o);
    }
}

bool shown(const std::string& name) {
    // Tells whether the panel object exists, not whether something covers it.
    return panel(name) != nullptr;
}

namespace {
std::string textOf(const std::string& name, const char* part) {
    if (SceneObject* o = panel(name))
        if (SceneObject* c = o->child(part))
            if (auto* t = c->get<Text>()) return t->text;
    return "";
}
} // namespace
std::string title(const std::string& name) {
    return textOf(name, "Title");
}
std::string detail(const std::string& name) {
    return textOf(name, "Detail");
}

} // namespace localscreen
} // namespace hy
