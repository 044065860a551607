#include "platform/kits/WheelDust.h"

#include "platform/core/Scene.h"
#include "platform/render/Render.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace hy {

namespace {
std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

void WheelDust::onStart() {
    last_ = transform().position();
}

bool WheelDust::loose(const PhysicsWheel& w) const {
    auto hit = w.groundHit();
    if (!hit || !hit->collider) return false;
    auto* mr = hit->collider->object().get<MeshRenderer>();
    if (!mr || !mr->material) return false;
    std::string names = lower(mr->material->texture + " " + mr->material->name());
    for (const std::string& s : surfaces)
        if (!s.empty() && names.find(lower(s)) != std::string::npos) return true;
    return false;
}

void WheelDust::onFrame() {
    float dt = time().delta();
    if (dt <= 0 || !emitter) return;
    Vec3 p = transform().position();
    float speed = (p - last_).length() / dt;
    last_ = p;
    loose_ = std::any_of(wheels.begin(), wheels.end(), [&](PhysicsWheel* w) { return w && loose(*w); });
    emitter->intensity = loose_ && speed > minSpeed ? std::clamp(speed / fullSpeed, 0.1f, 1.5f) : 0;
}

HY_REGISTER(WheelDust) {
    t.field("wheels", &WheelDust::wheels)
        .field("emitter", &WheelDust::emitter)
        .field("surfaces", &WheelDust::surfaces)
        .field("fullSpeed", &WheelDust::fullSpeed)
        .field("minSpeed", &WheelDust::minSpeed)
        .property<bool>("onLooseGround", [](const WheelDust& d) { return d.onLooseGround(); });
}

} // namespace hy
