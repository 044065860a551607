#pragma once
// The one seam between the level flow and the ad manager. The ads module sets the hook
// when its manager comes up; until then an advance simply goes on without an ad.

#include <functional>

struct AdHooks {
    // Shows an interstitial if one is ready; never waits for it.
    static inline std::function<void()> showInterstitial;

    static void interstitial() {
        if (showInterstitial) showInterstitial();
    }
};
