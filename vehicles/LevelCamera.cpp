#include "vehicles/LevelCamera.h"

#include "vehicles/CameraOrbitCar.h"

void LevelCamera::onCreate() {
    if (!orbit) return;
    orbit->cameraCraneTruck = truck;
    if (aim) orbit->setView(x, y);
}

HY_REGISTER(LevelCamera) {
    t.field("orbit", &LevelCamera::orbit)
        .required()
        .field("truck", &LevelCamera::truck)
        .field("aim", &LevelCamera::aim)
        .field("x", &LevelCamera::x)
        .field("y", &LevelCamera::y);
}
