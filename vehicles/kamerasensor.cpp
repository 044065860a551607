#include "vehicles/kamerasensor.h"

void kamerasensor::onVolumeStay(hy::Collider& other) {
    if (kamera && other.object().compareTag("Player")) kamera->setActive(true);
}

// Any collider leaving hides the camera, whatever its tag; the player still inside shows it
// again at the next step.
void kamerasensor::onVolumeLeave(hy::Collider& other) {
    if (kamera) kamera->setActive(false);
}

HY_REGISTER(kamerasensor) {
    t.field("kamera", &kamerasensor::kamera);
}
