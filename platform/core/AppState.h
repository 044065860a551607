#pragma once
// The application-state event: the game goes to the background and comes back. The
// window (focus, minimise) and the replay runner fire it; services subscribe to it.

#include <functional>
#include <map>

namespace hy {

class AppState {
  public:
    using Listener = std::function<void(bool background)>;
    bool background() const { return background_; }
    // Fires every listener, in the order they subscribed, when the state changes.
    void setBackground(bool on);
    int subscribe(Listener fn);
    void unsubscribe(int id);

  private:
    bool background_ = false;
    std::map<int, Listener> listeners_;
    int next_ = 1;
};

// The one application state of the process.
AppState& appState();

// Developer mode (the command line's --developer): the main menu's H (erase all progress)
// and E (add coins) keys act only in it, so no single key press of a player loses progress.
bool developerMode();
void setDeveloperMode(bool on);

} // namespace hy
