// A panel's fixed parts follow the element a script shows and hides: every image and label
// below the object, however deep and whether active or not, and the active flag of the
// listed controls, in the frame the source changes.

#include "platform/core/Scene.h"
#include "platform/ui/Ui.h"
#include "presentation/ShownWith.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownWith, PartsFollowTheSourceInTheSameFrame) {
    hy::Runtime rt;
    hy::Scene& s = rt.scene();
    auto& source = s.createObject("Frame").add<hy::Image>();
    source.shown = false;
    auto& parts = s.createObject("Parts");
    auto& caption = s.createObject("Caption", &parts).add<hy::Text>();
    auto& scale = s.createObject("Scale", &s.createObject("Group", &parts)).add<hy::Image>();
    auto& asleep = s.createObject("Asleep", &parts);
    asleep.setActive(false);
    auto& hidden = asleep.add<hy::Image>();
    // The parts' own flags say shown; the source's wins from the start.
    auto& follower = parts.add<ShownWith>();
    follower.source = &source;
    auto& control = s.createObject("Control");
    follower.objects = {&control, nullptr};
    rt.frame(1.0 / 60);
    EXPECT_FALSE(control.activeSelf());
    EXPECT_FALSE(caption.shown);
    EXPECT_FALSE(scale.shown);
    EXPECT_FALSE(hidden.shown);

    source.shown = true;
    rt.frame(1.0 / 60);
    EXPECT_TRUE(caption.shown);
    EXPECT_TRUE(scale.shown);
    EXPECT_TRUE(hidden.shown);
    EXPECT_TRUE(control.activeSelf());

    // A hold button held as it goes gets its release, or its motion would never stop.
    auto& hold = control.add<hy::Button>();
    hold.press();
    ASSERT_TRUE(hold.held());
    source.shown = false;
    rt.frame(1.0 / 60);
    EXPECT_FALSE(hold.held());
    EXPECT_FALSE(caption.shown);
    EXPECT_FALSE(scale.shown);
    EXPECT_FALSE(control.activeSelf());
}

} // namespace
