// The level timer's label.

#include "Fixture.h"
#include "progress/Timer.h"

namespace {

class TimerTest : public ProgressTest {};

TEST_F(TimerTest, LabelReadsMinutesSecondsHundredths) {
    // A zero-length first frame starts the timer at 0; the second frame's time is the reading.
    const std::pair<double, const char*> table[] = {
        {0.0, "00 : 00 : 00"},     {65.25, "01 : 05 : 25"}, {3599.99, "59 : 59 : 99"},
        {6000.0, "100 : 00 : 00"}, {9.5, "00 : 09 : 50"},
    };
    for (auto [t, text] : table) {
        SCOPED_TRACE(t);
        open("oyun");
        auto& label = make("Label").add<hy::Text>();
        auto& timer = make("Timer").add<Timer>();
        timer.timerLabel = &label;
        rt.frame(0);
        rt.frame(t);
        EXPECT_EQ(label.text, text);
    }
}

TEST_F(TimerTest, FollowsTheScaledClockAndRestartsWithTheScene) {
    open("oyun");
    run(2);
    auto& label = make("Label").add<hy::Text>();
    auto& timer = make("Timer").add<Timer>();
    timer.timerLabel = &label;
    rt.frame(0.5);
    EXPECT_EQ(label.text, "00 : 00 : 00"); // started this frame, whatever the clock read
    rt.frame(1.0);
    EXPECT_EQ(label.text, "00 : 01 : 00");
    rt.time().setScale(0);
    rt.frame(5.0);
    EXPECT_EQ(label.text, "00 : 01 : 00");
    rt.time().setScale(1);
    rt.frame(0.25);
    EXPECT_EQ(label.text, "00 : 01 : 25");
}

} // namespace
