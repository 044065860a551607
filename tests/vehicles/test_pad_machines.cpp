// The pad on the shipped machines: each button moves the part its layout names, the way it
// names (d-pad up raises, down lowers), as the keyboard does.

#include "platform/core/Scene.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene_io/SceneLibrary.h"

#include <gtest/gtest.h>

#include <optional>

using namespace hy;

namespace {

struct PadCase {
    const char* scene;
    std::optional<PadButton> shoulder;
    PadButton raise, lower; // the buttons named up and down for the part
    const char* part;
    bool world; // its world height, else its local height
};

// Holds `b` (with the case's shoulder) for three quarters of a second; how far the part rose.
float hold(Runtime& rt, const PadCase& c, PadButton b, SceneObject& part) {
    auto height = [&] {
        return c.world ? part.transform().position().y : part.transform().localPosition().y;
    };
    if (c.shoulder) gamepad().setButton(*c.shoulder, true);
    const float before = height();
    gamepad().setButton(b, true);
    for (int i = 0; i < 45; ++i)
        rt.frame(1.0 / 60);
    const float rose = height() - before;
    gamepad().setButton(b, false);
    if (c.shoulder) gamepad().setButton(*c.shoulder, false);
    rt.frame(1.0 / 60);
    return rose;
}

TEST(PadOnMachines, EachButtonMovesItsPartTheWayItsNameSays) {
    const PadCase cases[] = {
        {"oyun2", std::nullopt, PadButton::DPadUp, PadButton::DPadDown, "Forklift/Mast/Fork", false},
        {"kepce", std::nullopt, PadButton::DPadUp, PadButton::DPadDown, "Backhoe/Front/Arm/Bucket", true},
        {"kepce", PadButton::RightShoulder, PadButton::DPadUp, PadButton::DPadDown,
         "Backhoe/Rear/Carriage/Swing/Boom/Dipper", true},
        {"kepce", PadButton::LeftShoulder, PadButton::DPadUp, PadButton::DPadLeft, "Backhoe/Rear/LegL",
         false},
        {"kepce", PadButton::LeftShoulder, PadButton::DPadDown, PadButton::DPadRight, "Backhoe/Rear/LegR",
         false},
    };
    prefs().open(":memory:");
    SceneLibrary lib;
    lib.addFolder(std::string(HY_SOURCE_DIR) + "/scenes");
    Runtime rt;
    lib.registerWith(rt);
    for (const PadCase& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.part);
        input() = Input();
        gamepad() = Gamepad();
        gamepad().setConnected(true);
        ASSERT_TRUE(rt.loadSceneNow(c.scene));
        for (int i = 0; i < 5; ++i)
            rt.frame(1.0 / 60);
        SceneObject* part = rt.scene().find(c.part);
        ASSERT_TRUE(part);
        // A part may start at either end stop: up first, so that down has room, then up again.
        hold(rt, c, c.raise, *part);
        EXPECT_LT(hold(rt, c, c.lower, *part), -0.02f);
        EXPECT_GT(hold(rt, c, c.raise, *part), 0.02f);
    }
    gamepad() = Gamepad();
}

} // namespace
