/*
 * Keeps the menu panel in step with the game services. SignIn and SignOut lead to Refresh, which
 * first puts the rows into their empty state and then, if signed in, asks for scores and
 * achievements whose answers overwrite the rows. Each answer holds a weak pointer to alive_ and
 * tests it before touching a member, since the panel may be destroyed by then.
 */
#include "services/GameServicesPanel.h"

#include "platform/sdk/GameServices.h"
#include "services/GameRecords.h"

HY_REGISTER(GameServicesPanel) {
    t.field("status", &GameServicesPanel::status)
        .field("signInButton", &GameServicesPanel::signInButton)
        .field("signOutButton", &GameServicesPanel::signOutButton)
        .field("boards", &GameServicesPanel::boards)
        .field("scores", &GameServicesPanel::scores)
        .field("achievements", &GameServicesPanel::achievements)
        .field("achievementTexts", &GameServicesPanel::achievementTexts)
        .field("achievementMarks", &GameServicesPanel::achievementMarks)
        .handler("SignIn", &GameServicesPanel::SignIn)
        .handler("SignOut", &GameServicesPanel::SignOut)
        .handler("Refresh", &GameServicesPanel::Refresh);
}

namespace {
void setText(hy::Text* t, const std::string& s) {
    if (t) t->text = s;
}
} // namespace

void GameServicesPanel::onStart() {
    Refresh();
}

void GameServicesPanel::showSignedIn(bool in) {
    if (signInButton) signInButton->setActive(!in);
    if (signOutButton) signOutButton->setActive(in);
    setText(status, in ? "Signed in as " + hy::gameServices().playerName() : "Sign in to keep your records");
}

void GameServicesPanel::SignIn() {
    // No second request is made for a player who is already signed in; the rows are just read
    // again.
    if (hy::gameServices().signedIn()) return Refresh();
    setText(status, "Signing in...");
    std::weak_ptr<bool> alive = alive_;
    hy::gameServices().signIn([this, alive](bool ok) {
        // What was earned while signed out goes out now, panel or not.
        if (ok) games::syncAfterSignIn();
        // Everything below uses members, so a destroyed panel has to stop here.
        if (alive.expired()) return;
        Refresh();
        // This has to follow Refresh, whose signed-out text would otherwise replace the failure
        // message.
        if (!ok) setText(status, "Sign-in failed - try again");
    });
}

void GameServicesPanel::SignOut() {
    hy::gameServices().signOut();
    Refresh();
}

void GameServicesPanel::Refresh() {
    hy::GameServices& gs = hy::gameServices();
    const bool in = gs.signedIn();
    showSignedIn(in);
    // Clearing the rows first keeps an earlier player's results from staying on view after a
    // sign-out or while answers are pending.
    for (hy::Text* t : scores)
        setText(t, "-");
    for (size_t i = 0; i < achievementTexts.size(); ++i)
        setText(achievementTexts[i], "Locked");
    for (hy::SceneObject* m : achievementMarks)
        if (m) m->setActive(false);
    if (!in) return;
    // Earned achievements are reported before the list is requested, so the answer has a chance to
    // include them.
    games::reportProgress();
    std::weak_ptr<bool> alive = alive_;
    // Boards and labels pair up by index and the shorter list sets the limit: 3 boards with 2
    // labels load 2 scores.
    for (size_t i = 0; i < boards.size() && i < scores.size(); ++i)
        gs.loadPlayerScore(boards[i], [this, alive, i](std::optional<hy::PlayerScore> s) {
            // An answer without a score leaves the dash in place.
            if (!alive.expired() && s) setText(scores[i], s->formatted);
        });
    gs.loadAchievements([this, alive](std::vector<hy::AchievementStatus> list) {
        if (alive.expired()) return;
        for (size_t i = 0; i < achievements.size(); ++i)
            for (const auto& a : list) {
                // Rows are matched by id, not by the order of the answer; an id the services do
                // not return stays "Locked".
                if (a.id != achievements[i]) continue;
                std::string text = a.unlocked() ? "Unlocked"
                                   : a.totalSteps > 1
                                       ? std::to_string(a.steps) + " / " + std::to_string(a.totalSteps)
                                       : "Locked";
                // The text and mark lists may be shorter than the id list, so each index is
                // checked on its own.
                if (i < achievementTexts.size()) setText(achievementTexts[i], text);
                if (i < achievementMarks.size() && achievementMarks[i])
                    achievementMarks[i]->setActive(a.unlocked());
            }
    });
}
