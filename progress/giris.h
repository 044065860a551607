#pragma once
// Main menu buttons: quit and the two store links.

#include "platform/core/Registry.h"
#include "platform/sdk/Settings.h"

#include <string>

class giris : public hy::Behaviour {
    HY_TYPE(giris)
  public:
    // The store identifiers of this game and of the game `more` shows; by default the
    // build's settings name them.
    std::string rateAppId = std::string("setting:") + hy::setting::RateAppId;
    std::string moreAppId = std::string("setting:") + hy::setting::MoreAppId;

    void cik();
    void rate();
    void more();
};
