#pragma once
// The menu's game-services panel: signs in and out, shows the player's best on each
// leaderboard the scene lists and the state of each achievement it lists. The services
// answer at a later frame; the panel fills in its rows when they do.

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

#include <memory>
#include <string>
#include <vector>

class GameServicesPanel : public hy::Behaviour {
    HY_TYPE(GameServicesPanel)
  public:
    hy::Text* status = nullptr;                     // who is signed in, or how to
    hy::SceneObject* signInButton = nullptr;        // shown while signed out
    hy::SceneObject* signOutButton = nullptr;       // shown while signed in
    std::vector<std::string> boards;                // leaderboard ids ...
    std::vector<hy::Text*> scores;                  // ... and the label of each: the best, or "-"
    std::vector<std::string> achievements;          // achievement ids ...
    std::vector<hy::Text*> achievementTexts;        // ... "Unlocked", "3 / 10" or "Locked"
    std::vector<hy::SceneObject*> achievementMarks; // shown once unlocked

    void onStart() override;
    void SignIn();
    void SignOut();
    // Reads everything again from the services.
    void Refresh();

  private:
    void showSignedIn(bool in);
    // Answers may arrive after the panel's scene is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
