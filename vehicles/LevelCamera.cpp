#include "vehicles/LevelCamera.h"

#include "vehicles/CameraOrbitCar.h"

void LevelCamera::onCreate() {
    if (orbit) orbit->cameraCraneTruck = truck;
}

HY_REGISTER(LevelCamera) {
    t.field("orbit", &LevelCamera::orbit).field("truck", &LevelCamera::truck);
}
