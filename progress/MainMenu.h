#pragma once
// Menu buttons: load a scene behind the loading panel, quit.

#include "platform/core/Registry.h"

#include <string>

class MainMenu : public hy::Behaviour {
    HY_TYPE(MainMenu)
  public:
    hy::SceneObject* Loading = nullptr; // the loading panel

    void LoadLevel(std::string name);
    void Exit();
};
