#include "progress/SuccessTraktor.h"

#include "progress/ParkingManager.h"

HY_REGISTER(SuccessTraktor) {
    registerShared(t);
}
