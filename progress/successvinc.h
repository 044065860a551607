#pragma once
// Crane series completion screen.

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

#include <string>

class ParkingManager;

class successvinc : public hy::Behaviour {
    HY_TYPE(successvinc)
  public:
    hy::Text* LoadingTXT = nullptr;
    ParkingManager* manager = nullptr; // found by the "Manager" tag at start
    std::string garageName = "Garage";

    void onStart() override;

    void Continue();
    void Retry();
    void Exit();
    void ActiveHelper();

  private:
    hy::Routine starting();
};
