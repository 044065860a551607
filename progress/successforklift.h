#pragma once
// Forklift series completion screen.

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

#include <string>

class ParkingManager;

class successforklift : public hy::Behaviour {
    HY_TYPE(successforklift)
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
