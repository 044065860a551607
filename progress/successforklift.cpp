#include "progress/successforklift.h"

#include "progress/ParkingManager.h"

HY_REGISTER(successforklift) {
    registerShared(t);
}
