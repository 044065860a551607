#include "progress/TimeDown.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "progress/CountdownClock.h"
#include "progress/LevelOutcome.h"

TimeDown::~TimeDown() {
    // Clears the pointer only if it is still this object, so a countdown destroyed late cannot
    // unregister its successor.
    if (instance == this) instance = nullptr;
}

void TimeDown::onStart() {
    instance = this;
}

void TimeDown::onFrame() {
    warn();
    const bool out = CountdownClock::step(minutes, seconds, hy::time().delta(), _text);
    // A clock that runs out once the level is won loses nothing.
    if (out && !outcome::lost() && outcome::markLost()) {
        ranOut_ = true;
        if (failed) failed->setActive(true);
    }
}

bool TimeDown::canExtend() {
    return instance && (!outcome::lost() || instance->ranOut_);
}

bool TimeDown::extend(float m) {
    if (!canExtend()) return false;
    if (outcome::lost()) {
        outcome::revive();
        instance->ranOut_ = false;
        if (instance->failed) instance->failed->setActive(false);
    }
    instance->minutes += m;
    return true;
}

// Runs every frame from onFrame. The panel appears within the last 20 seconds of minute 0, while
// the _warn label follows seconds throughout.
void TimeDown::warn() {
    if (minutes <= 0 && seconds <= 20 && warning) warning->setActive(true);
    if (_warn) _warn->text = hy::f0(seconds);
}

void TimeDown::warnfal() {
    if (minutes <= 0 && seconds <= 1 && warning) warning->setActive(false);
}

HY_REGISTER(TimeDown) {
    t.field("_text", &TimeDown::_text)
        .field("_warn", &TimeDown::_warn)
        .field("failed", &TimeDown::failed)
        .field("warning", &TimeDown::warning)
        .field("seconds", &TimeDown::seconds)
        .field("minutes", &TimeDown::minutes)
        .property<hy::SceneObject*>("instance",
                                    [](const TimeDown&) { return instance ? &instance->object() : nullptr; })
        .handler("warn", &TimeDown::warn)
        .handler("warnfal", &TimeDown::warnfal);
}
