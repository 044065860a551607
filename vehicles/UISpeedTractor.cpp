/*
 * Maps a speed to a needle angle and applies it to the one registered instance. onStart registers
 * the instance, replacing an earlier one, and ShowSpeed does nothing until then.
 */
#include "vehicles/UISpeedTractor.h"

#include "platform/ui/Ui.h"

float UISpeedTractor::minSpeed = 117.7f;
float UISpeedTractor::maxSpeed = -83.3f;
UISpeedTractor* UISpeedTractor::thisSpeed = nullptr;

UISpeedTractor::~UISpeedTractor() {
    // The check keeps an older needle's end from clearing a newer one's registration.
    if (thisSpeed == this) thisSpeed = nullptr;
}

void UISpeedTractor::onDestroyed() {
    if (thisSpeed == this) thisSpeed = nullptr;
}

void UISpeedTractor::onStart() {
    thisSpeed = this;
}

void UISpeedTractor::ShowSpeed(float speed, float min, float max) {
    if (!thisSpeed) return;
    // Equal limits would divide by zero, so they give the low end. Speed 14.5 in 0 to 29 gives t
    // 0.5 and, with the initial angles, 17.2 degrees.
    float t = max == min ? 0.0f : hy::clamp01((speed - min) / (max - min));
    float angle = hy::lerp(minSpeed, maxSpeed, t);
    thisSpeed->transform().setEuler({0, 0, angle});
    // The on-screen needle draws from its image's own rotation.
    if (auto* img = thisSpeed->object().get<hy::Image>()) img->rotation = angle;
}

HY_REGISTER(UISpeedTractor) {
    t.property<float>(
         "minSpeed", [](const UISpeedTractor&) { return UISpeedTractor::minSpeed; },
         [](UISpeedTractor&, const float& v) { UISpeedTractor::minSpeed = v; })
        .property<float>(
            "maxSpeed", [](const UISpeedTractor&) { return UISpeedTractor::maxSpeed; },
            [](UISpeedTractor&, const float& v) { UISpeedTractor::maxSpeed = v; })
        .property<UISpeedTractor*>("thisSpeed",
                                   [](const UISpeedTractor&) { return UISpeedTractor::thisSpeed; });
}
