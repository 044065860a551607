#pragma once
// The one seam between the level flow and the game services, as AdHooks is for the ads:
// the services module sets the hooks at start-up; without it the flow goes on unreported.

#include <functional>

struct ServiceHooks {
    // A level of the active scene's series has been won and its reward paid.
    static inline std::function<void()> levelWon;
    // The store's progress changed in a way an achievement may follow (the second map bought).
    static inline std::function<void()> progressChanged;

    static void won() {
        if (levelWon) levelWon();
    }
    static void progress() {
        if (progressChanged) progressChanged();
    }
};
