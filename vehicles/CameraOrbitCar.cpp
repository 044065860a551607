#include "vehicles/CameraOrbitCar.h"

#include "platform/input/Input.h"
#include "vehicles/KeyController.h"

void CameraOrbitCar::onLateFrame() {
    orbit(cameraCraneTruck ? truckCam : craneCam);
    float wheel = hy::input().axis("Mouse ScrollWheel");
    if (wheel > 0)
        distance -= 1;
    else if (wheel < 0)
        distance += 1;
    mouseKey();
}

HY_REGISTER(CameraOrbitCar) {
    using C = CameraOrbitCar;
    t.field("keyControllerScript", as<C>(&C::keyControllerScript))
        .field("truckCam", &C::truckCam)
        .field("craneCam", &C::craneCam)
        .field("distance", as<C>(&C::distance))
        .field("x", as<C>(&C::x))
        .field("y", as<C>(&C::y))
        .field("xSpeed", as<C>(&C::xSpeed))
        .field("ySpeed", as<C>(&C::ySpeed))
        .field("yMinLi", as<C>(&C::yMinLi))
        .field("yMaxLi", as<C>(&C::yMaxLi))
        .field("cameraCraneTruck", &C::cameraCraneTruck);
}
