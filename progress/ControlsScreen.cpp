#include "progress/ControlsScreen.h"

#include "platform/core/Scene.h"
#include "platform/input/Controls.h"
#include "platform/input/Gamepad.h"

#include <nlohmann/json.hpp>

namespace {

// Looked up on every call, so a scene change is picked up; the result can be null.
hy::Scene* scene() {
    return hy::Runtime::current().activeScene();
}

// A pad button as a row names it: the shoulder buttons by their short names, so a row with
// two pad combinations still fits beside its change button.
std::string shortPadName(hy::PadButton b) {
    const std::string_view name = hy::padButtonName(b);
    if (name == "LeftShoulder") return "LB";
    if (name == "RightShoulder") return "RB";
    return std::string(name);
}

// "A", "RB+DPadUp": where the pad holds this binding, "" when no layout does.
std::string padFor(const std::string& id) {
    std::string out;
    for (const hy::PadLayout* l : hy::Gamepad::layoutsFor(scene()))
        for (const hy::PadEntry& e : l->entries)
            for (const std::string& b : e.bindings)
                if (b == id) {
                    // A binding that needs a second button held gets that one first, as in "RB+"
                    // before "DPadUp".
                    std::string name = e.with ? shortPadName(*e.with) + "+" : std::string();
                    name += shortPadName(e.button);
                    if (out.find(name) == std::string::npos) out += (out.empty() ? "" : ", ") + name;
                }
    return out;
}

} // namespace

std::string ControlsScreen::labelOf(const std::string& id, const std::string& field) const {
    // Labels are "id=text" strings: "Car.gas=Throttle" turns the id "Car.gas" into "Throttle". An
    // entry with nothing after the sign is passed over and the field name is used.
    const std::string key = id + "=";
    for (const std::string& l : labels)
        if (l.size() > key.size() && l.compare(0, key.size(), key) == 0) return l.substr(key.size());
    return field;
}

void ControlsScreen::Open() {
    hy::noteSceneDefaults(scene());
    if (panel) panel->setActive(true);
    // Drops any wait left from before, so the next key press is not taken as a binding.
    waiting_ = -1;
    if (notice) notice->text = "Choose a binding to change";
    Refresh();
}

void ControlsScreen::Close() {
    waiting_ = -1;
    if (panel) panel->setActive(false);
}

void ControlsScreen::Refresh() {
    const auto all = hy::sceneBindings(scene());
    const int per = int(rows.size());
    if (per == 0) return;
    // Rounds up: 13 bindings on 5 rows give (13 + 4) / 5 = 3 pages. At least one page keeps the
    // clamp's range valid when there are no bindings.
    const int pages = std::max(1, int((all.size() + size_t(per) - 1) / size_t(per)));
    page_ = std::clamp(page_, 0, pages - 1);
    for (int r = 0; r < per; ++r) {
        // On page index 1 with 5 rows, row 2 shows binding 7. Rows past the end get empty text and
        // their change button is hidden.
        const size_t i = size_t(page_ * per + r);
        std::string text;
        if (i < all.size()) {
            const hy::SceneBinding& b = all[i];
            const std::string name = labelOf(b.id, b.field);
            text = name + ":  " + hy::keyName(b.key);
            if (std::string pad = padFor(b.id); !pad.empty()) text += "   pad " + pad;
            if (int(i) == waiting_) text = name + ":  press a key (Escape: keep " + hy::keyName(b.key) + ")";
        }
        if (rows[size_t(r)]) rows[size_t(r)]->text = text;
        if (size_t(r) < change.size() && change[size_t(r)]) change[size_t(r)]->setActive(i < all.size());
    }
    if (page) page->text = std::to_string(page_ + 1) + " / " + std::to_string(pages);
}

void ControlsScreen::Rebind(int row) {
    const auto all = hy::sceneBindings(scene());
    const int i = page_ * int(rows.size()) + row;
    if (row < 0 || row >= int(rows.size()) || i >= int(all.size())) return;
    waiting_ = i;
    hy::input().captureKeys(this);
    if (notice) notice->text = "Press the new key for " + labelOf(all[size_t(i)].id, all[size_t(i)].field);
    Refresh();
}

void ControlsScreen::onFrame() {
    if (waiting_ < 0) return;
    hy::Key got = hy::Key::None;
    for (int k = 1; k < int(hy::Key::Count) && got == hy::Key::None; ++k)
        if (hy::input().capturedPressed(this, hy::Key(k))) got = hy::Key(k);
    if (got == hy::Key::None) {
        // Still waiting: the keyboard stays this screen's.
        hy::input().captureKeys(this);
        return;
    }
    const auto all = hy::sceneBindings(scene());
    if (waiting_ >= int(all.size())) {
        waiting_ = -1;
        return;
    }
    const hy::SceneBinding b = all[size_t(waiting_)];
    const std::string name = labelOf(b.id, b.field);
    waiting_ = -1;
    if (got == hy::Key::Escape) {
        if (notice) notice->text = "Kept " + std::string(hy::keyName(b.key)) + " for " + name;
        Refresh();
        return;
    }
    hy::noteSceneDefaults(scene());
    const std::string other = hy::Controls::clash(scene(), b.id, got);
    hy::controls().choose(b.id, got);
    if (scene()) hy::controls().apply(*scene());
    if (notice)
        notice->text = other.empty()
                           ? name + " is now " + hy::keyName(got) + " (Save keeps it)"
                           : std::string("Warning: ") + hy::keyName(got) + " also does " +
                                 labelOf(other, other.substr(other.find('.') + 1)) + "; change one of them";
    Refresh();
}

void ControlsScreen::NextPage() {
    // May step past the last page, since Refresh clamps the number before showing it.
    ++page_;
    Refresh();
}
void ControlsScreen::PrevPage() {
    if (page_ > 0) --page_;
    Refresh();
}

void ControlsScreen::ResetDefaults() {
    hy::Scene* s = scene();
    for (const hy::SceneBinding& b : hy::sceneBindings(s)) {
        hy::controls().forget(b.id);
        hy::Key k = hy::sceneDefault(b.id);
        // Every choice is forgotten, but only fields whose key differs from the default are
        // written, by key name.
        if (k != b.key) hy::setField(*b.component, b.field, hy::Json(hy::keyName(k)), hy::activeContext());
    }
    if (notice) notice->text = "The scene's own keys are back (Save keeps it)";
    Refresh();
}

void ControlsScreen::Save() {
    // An empty file field selects the default path.
    const std::string path = file.empty() ? hy::Controls::defaultPath() : file;
    bool ok = hy::controls().save(path);
    if (notice) notice->text = ok ? "Saved" : "Could not save the controls";
}

HY_REGISTER(ControlsScreen) {
    t.field("panel", &ControlsScreen::panel)
        .field("rows", &ControlsScreen::rows)
        .field("change", &ControlsScreen::change)
        .field("page", &ControlsScreen::page)
        .field("notice", &ControlsScreen::notice)
        .field("file", &ControlsScreen::file)
        .field("labels", &ControlsScreen::labels)
        .handler("Open", &ControlsScreen::Open)
        .handler("Close", &ControlsScreen::Close)
        .handler("Rebind", &ControlsScreen::Rebind)
        .handler("NextPage", &ControlsScreen::NextPage)
        .handler("PrevPage", &ControlsScreen::PrevPage)
        .handler("ResetDefaults", &ControlsScreen::ResetDefaults)
        .handler("Save", &ControlsScreen::Save)
        .handler("Refresh", &ControlsScreen::Refresh);
}
