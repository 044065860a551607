#pragma once
// Pays the level reward when the finish panel first shows, and keeps the balance label.

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

class TimeDown;

class paraekle : public hy::Behaviour {
    HY_TYPE(paraekle)
  public:
    hy::Text* para = nullptr;
    hy::SceneObject* paras = nullptr;
    TimeDown* sure = nullptr; // null: the scene's running countdown (TimeDown::instance)

    void onStart() override;
    void onFrame() override;

  private:
    hy::Routine delay();
};
