#include "vehicles/EngineLamp.h"

#include "vehicles/ONOFFTruckCrane.h"

void EngineLamp::onStart() {
    button_ = object().get<hy::Button>();
    if (button_) offColor_ = button_->color;
}

void EngineLamp::onLateFrame() {
    if (!button_ || !power) return;
    const bool runs = crane ? power->craneRunning() : power->truckRunning();
    button_->color = runs ? onColor : offColor_;
}

HY_REGISTER(EngineLamp) {
    t.field("power", &EngineLamp::power)
        .field("crane", &EngineLamp::crane)
        .field("onColor", &EngineLamp::onColor);
}
