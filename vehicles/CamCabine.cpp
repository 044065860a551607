#include "vehicles/CamCabine.h"

#include "vehicles/CameraOrbitCar.h"
#include "vehicles/KeyController.h"

void CamCabine::onLateFrame() {
    orbit(cabina);
    mouseKey();
}

HY_REGISTER(CamCabine) {
    using C = CamCabine;
    t.field("keyControllerScript", as<C>(&C::keyControllerScript))
        .field("cameraOrbitCarScript", &C::cameraOrbitCarScript)
        .field("cabina", &C::cabina)
        .field("x", as<C>(&C::x))
        .field("y", as<C>(&C::y))
        .field("xSpeed", as<C>(&C::xSpeed))
        .field("ySpeed", as<C>(&C::ySpeed))
        .field("yMinLi", as<C>(&C::yMinLi))
        .field("yMaxLi", as<C>(&C::yMaxLi))
        .field("distance", as<C>(&C::distance));
}
