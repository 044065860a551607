#include "platform/core/AppState.h"

#include <vector>

namespace hy {

void AppState::setBackground(bool on) {
    if (on == background_) return;
    background_ = on;
    // Copy: a listener may unsubscribe itself.
    std::vector<Listener> fns;
    for (auto& [id, fn] : listeners_)
        fns.push_back(fn);
    for (auto& fn : fns)
        fn(on);
}

int AppState::subscribe(Listener fn) {
    int id = next_++;
    listeners_[id] = std::move(fn);
    return id;
}

void AppState::unsubscribe(int id) {
    listeners_.erase(id);
}

AppState& appState() {
    static AppState s;
    return s;
}

namespace {
bool g_developer = false;
}
bool developerMode() {
    return g_developer;
}
void setDeveloperMode(bool on) {
    g_developer = on;
}

} // namespace hy
