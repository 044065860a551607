// The judge of a delivery level: records the win in the series' own slot of the shared
// record keys when the finish panel shows.

#include "progress/DeliveryJudge.h"
#include "progress/Keys.h"
#include "progress/TimeDown.h"
#include "test_menus_fixture.h"

namespace {

class DeliveryJudgeTest : public MenusTest {
  protected:
    void SetUp() override {
        MenusTest::SetUp();
        rt.registerScene("vinc", [](hy::Scene&) { return true; });
        ASSERT_TRUE(rt.loadSceneNow("vinc"));
    }
    // A level with its countdown and judge, and the scene's finish panel (hidden).
    DeliveryJudge& level(int index, float threeStars, float twoStars) {
        keys::TruckLevelIDvinc.set(index);
        clock = &rt.scene().createObject("Countdown").add<TimeDown>();
        panel = &rt.scene().createObject("Finish");
        panel->setActive(false);
        auto& j = rt.scene().createObject("Judge").add<DeliveryJudge>();
        j.finish = panel;
        j.levelKey = keys::TruckLevelIDvinc.name;
        j.threeStars = threeStars;
        j.twoStars = twoStars;
        j.star1 = &rt.scene().createObject("One", panel);
        j.star2 = &rt.scene().createObject("Two", panel);
        j.star3 = &rt.scene().createObject("Three", panel);
        j.summary = &rt.scene().createObject("Best", panel).add<hy::Text>();
        return j;
    }
    // The load is set down with minutes:seconds left; the panel shows as the zone shows it.
    void win(float minutes, float seconds) {
        clock->minutes = minutes;
        clock->seconds = seconds;
        // A countdown at 0:00 runs out in its next frame; any other stands still at the win.
        if (minutes > 0 || seconds > 0) clock->setEnabled(false);
        rt.frame(1.0 / 60);
        clock->setEnabled(false);
        panel->setActive(true);
        rt.frame(1.0 / 60);
    }
    TimeDown* clock = nullptr;
    hy::SceneObject* panel = nullptr;
};

TEST_F(DeliveryJudgeTest, RecordsStarsAndTheLongestTimeLeftInTheLevelsSlot) {
    struct Case {
        float minutes, seconds; // left at the win
        int storedStars;
        float storedM, storedS;
        int stars; // won; 0: no win recorded
        int recordStars;
        float bestM, bestS;
        std::string summary;
    } cases[] = {
        {3, 30.6f, 0, 0, 0, 3, 3, 3, 30, "Time left 03:30   Best 03:30"}, // 210 s: three stars
        {2, 0, 0, 0, 0, 2, 2, 2, 0, "Time left 02:00   Best 02:00"},      // exactly the two-star time
        {1, 59, 0, 0, 0, 1, 1, 1, 59, "Time left 01:59   Best 01:59"},
        {2, 10, 3, 4, 5, 2, 3, 4, 5, "Time left 02:10   Best 04:05"},  // a worse run keeps the record
        {4, 20, 1, 1, 0, 3, 3, 4, 20, "Time left 04:20   Best 04:20"}, // a better one replaces it
        {0, 0, 0, 0, 0, 0, 0, 0, 0, ""}, // set down after the countdown ran out: lost, nothing kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minutes << ":" << c.seconds);
        hy::prefs().clear();
        ASSERT_TRUE(rt.loadSceneNow("vinc"));
        if (c.storedStars) hy::prefs().setInt("Star32", c.storedStars);
        if (c.storedM) {
            hy::prefs().setFloat("TruckMinutes32", c.storedM);
            hy::prefs().setFloat("TruckSeconds32", c.storedS);
        }
        keys::TruckLevelID.set(5); // the truck series' own index and records
        keys::Star.set(2, 1);
        DeliveryJudge& j = level(2, 210, 120);
        rt.frame(1.0 / 60);
        EXPECT_EQ(hy::prefs().getInt("Star32"), c.storedStars) << "nothing before the panel shows";
        win(c.minutes, c.seconds);
        EXPECT_EQ(j.stars(), c.stars);
        EXPECT_EQ(j.star1->activeSelf(), c.stars == 1);
        EXPECT_EQ(j.star2->activeSelf(), c.stars == 2);
        EXPECT_EQ(j.star3->activeSelf(), c.stars == 3);
        EXPECT_EQ(j.summary->text, c.summary);
        EXPECT_EQ(hy::prefs().getInt("Star32"), c.recordStars);
        EXPECT_EQ(hy::prefs().getFloat("TruckMinutes32"), c.bestM);
        EXPECT_EQ(hy::prefs().getFloat("TruckSeconds32"), c.bestS);
        EXPECT_EQ(keys::TruckLevelID.get(), 5);
        EXPECT_EQ(keys::Star.get(2), 1);
        EXPECT_FALSE(hy::prefs().has("TruckMinutes2"));
        EXPECT_FALSE(hy::prefs().has(keys::TruckLevelNumvinc.name)) << "the unlock is Continue's";

        // The panel hidden and shown again within the attempt judges nothing more.
        clock->minutes = 4;
        clock->seconds = 50;
        panel->setActive(false);
        rt.frame(1.0 / 60);
        panel->setActive(true);
        frames(2);
        EXPECT_EQ(hy::prefs().getInt("Star32"), c.recordStars);
        EXPECT_EQ(hy::prefs().getFloat("TruckMinutes32"), c.bestM);
    }
}

TEST_F(DeliveryJudgeTest, AJudgeWithoutItsPanelOrKeysRecordsNothingAndSaysSo) {
    DeliveryJudge& j = level(1, 120, 60);
    j.levelKey = "";
    auto& other = rt.scene().createObject("Other").add<DeliveryJudge>();
    other.levelKey = keys::TruckLevelIDvinc.name; // no panel
    win(4, 0);
    EXPECT_EQ(j.stars(), 0);
    EXPECT_FALSE(hy::prefs().has("Star31"));
    EXPECT_FALSE(hy::prefs().has("Star1"));
    EXPECT_FALSE(hy::prefs().has("Star"));
    EXPECT_EQ(lines(hy::LogChannel::Error),
              (std::vector<std::string>{"DeliveryJudge on Judge: finish and every key field must be set",
                                        "DeliveryJudge on Other: finish and every key field must be set"}));
}

} // namespace
