#pragma once
// Main menu buttons: quit and the two store links.

#include "platform/core/Registry.h"

#include <string>

class giris : public hy::Behaviour {
    HY_TYPE(giris)
  public:
    // Settings of the build: the store identifiers of this game and of the game `more` shows.
    std::string rateAppId;
    std::string moreAppId;

    void cik();
    void rate();
    void more();
};
