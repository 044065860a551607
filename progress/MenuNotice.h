#pragma once
// A short notice on its own object: `Show` writes the text, shows the object, and hides it
// again after `seconds` of real time (the menu may be entered with the game paused).

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

#include <string>

class MenuNotice : public hy::Behaviour {
    HY_TYPE(MenuNotice)
  public:
    hy::Text* label = nullptr; // the notice's text
    float seconds = 2;         // how long it stays

    void onFrame() override;
    void Show(std::string text);
    void Hide();

  private:
    float left = 0; // seconds until it hides
};
