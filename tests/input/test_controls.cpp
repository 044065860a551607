// The key-remap rules a player meets on the controls screen: which binding a new key would
// take from (never itself, never an unbound key), and choices laid over every component of
// the bound type.

#include "platform/core/Scene.h"
#include "platform/input/Controls.h"
#include "platform/input/Input.h"
#include "progress/PauseMenu.h"
#include "vehicles/KeyController.h"

#include <gtest/gtest.h>

using namespace hy;

namespace {

struct ControlsRules : ::testing::Test {
    Runtime rt;
    KeyController* keys = nullptr;
    KeyController* second = nullptr;
    void SetUp() override {
        controls() = Controls();
        keys = &rt.scene().createObject("Keys").add<KeyController>();
        keys->handBrake = Key::Space;
        keys->headlinghts = Key::L;
        keys->turning = Key::None;
        keys->beepSound = Key::None;
        rt.scene().createObject("Pause").add<PauseMenu>().pauseKey = Key::Escape;
        // Only the first component of a type names its bindings; a later one follows it.
        second = &rt.scene().createObject("MoreKeys").add<KeyController>();
        second->handBrake = Key::K;
    }
    void TearDown() override { controls() = Controls(); }
};

TEST_F(ControlsRules, AClashNamesTheOtherBindingThatHoldsTheKey) {
    struct Case {
        const char* id;
        Key key;
        const char* clash;
    } cases[] = {
        {"KeyController.handBrake", Key::Space, ""},                          // its own key
        {"KeyController.headlinghts", Key::Space, "KeyController.handBrake"}, // another's
        {"KeyController.turning", Key::None, ""}, // unbinding never clashes with unbound keys
        {"KeyController.turning", Key::Escape, "PauseMenu.pauseKey"}, // across types
        {"PauseMenu.pauseKey", Key::L, "KeyController.headlinghts"},
        {"KeyController.handBrake", Key::X, ""}, // a free key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Controls::clash(&rt.scene(), c.id, c.key), c.clash);
    }
}

TEST_F(ControlsRules, ChoicesReachEveryComponentOfTheTypeAndUnknownOnesAreLeftOut) {
    Controls& c = controls();
    c.choose("KeyController.handBrake", Key::B);
    c.choose("KeyController.noSuchField", Key::N);
    c.choose("NoSuchType.handBrake", Key::M);
    EXPECT_EQ(c.apply(rt.scene()), 2); // both key controllers, nothing else
    EXPECT_EQ(keys->handBrake, Key::B);
    EXPECT_EQ(second->handBrake, Key::B);
    EXPECT_EQ(keys->headlinghts, Key::L);
    // The scene's own value stays known after the choice is laid over it.
    EXPECT_EQ(sceneDefault("KeyController.handBrake"), Key::Space);
    c.forget("KeyController.handBrake");
    EXPECT_EQ(c.choices().count("KeyController.handBrake"), 0u);
}

} // namespace
