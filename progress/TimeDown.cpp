#include "progress/TimeDown.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "progress/LevelOutcome.h"

#include <algorithm>
#include <cmath>

TimeDown::~TimeDown() {
    if (instance == this) instance = nullptr;
}

void TimeDown::onStart() {
    instance = this;
}

void TimeDown::onFrame() {
    warn();
    if (seconds > 0) {
        seconds -= hy::time().delta();
        // The last step of a minute can dip just below zero; it still reads as 0.
        if (_text) _text->text = hy::num(minutes) + ":" + hy::num(std::floor(std::max(0.0f, seconds)));
    } else {
        seconds = 59;
        if (minutes >= 1) {
            minutes -= 1;
        } else {
            minutes = 0;
            seconds = 0;
            if (_text) _text->text = "0:00";
        }
    }
    // A clock that runs out once the level is won loses nothing.
    if (minutes <= 0 && seconds <= 0 && !outcome::lost() && outcome::markLost()) {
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
