#pragma once
// Hides and shows the menu's information objects (tagged "bilgi"). The list is gathered at
// start and once more 5 seconds later, each time from the objects active at that moment.

#include "platform/core/Registry.h"

#include <vector>

class kapatyeni : public hy::Behaviour {
    HY_TYPE(kapatyeni)
  public:
    std::vector<hy::SceneObject*> W1P;

    void onStart() override;
    void kapat();
    void ac();

  private:
    hy::Routine numara();
};
