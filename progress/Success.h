#pragma once
// Truck series completion screen, with the forklift advance, pause and quality buttons.

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

#include <string>

class ParkingManager;

class Success : public hy::Behaviour {
    HY_TYPE(Success)
  public:
    hy::Text* LoadingTXT = nullptr;
    ParkingManager* manager = nullptr; // wired by the scene
    std::string garageName = "Garage";

    void onStart() override;

    void Continue();
    void Retry();
    void Exit();
    void ActiveHelper();
    void contunieoyun2();
    void levelkayit();
    void levelkayit2();
    void devam();
    void dur();
    void low();
    void med();
    void high();

  private:
    hy::Routine starting();
};
