#include "progress/successvinc.h"

#include "progress/ParkingManager.h"

HY_REGISTER(successvinc) {
    registerShared(t);
}
