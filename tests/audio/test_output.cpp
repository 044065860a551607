// The OpenAL back end heard through the loopback device: what the state says is what
// comes out of the mix.

#include "Listen.h"

#include "platform/audio/Audio.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Scene.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"
#include "presentation/ayar.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Plays sources into OpenAL's loopback device and measures the samples that come back, so no sound
// card takes part. The fixture opens the output, waits for the clips and attaches the runtime
// before a test body runs. Its run() then alternates one game frame with one render of the same
// length and gathers both channels. Tests change source, listener or time state between runs and
// compare loudness, tone power or voice counts. The listener volume outlives a single test, so it
// is set back to 1 before and after each one.
constexpr int kRate = 44100;
constexpr double kFrame = 1.0 / 60;

struct Mix {
    std::vector<float> left, right;
    // The louder ear decides, so a source far to one side is not made to look quiet by the silent
    // channel.
    double level() const { return std::max(listen::rms(left), listen::rms(right)); }
};

// A scene with a camera at the origin looking along +z, heard through loopback.
class OutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hy::setListenerVolume(1);
        ear = &rt.scene().createObject("Camera");
        ear->add<hy::Camera>();
        hy::AudioOutputOptions o;
        o.loopback = true;
        o.loopbackRate = kRate;
        // PoolTest lowers the limit in its constructor, which gtest runs before SetUp; changing it
        // in a test body would come too late.
        o.maxVoices = voices;
        // A fatal failure here keeps the test body from running against an output that never
        // opened.
        ASSERT_TRUE(out.open(o)) << "OpenAL Soft's loopback device is needed for these tests";
        out.waitForClips();
        out.attach(rt);
    }
    void TearDown() override {
        // The output is closed while the runtime it was attached to still exists; members are
        // destroyed only after TearDown.
        out.close();
        hy::setListenerVolume(1);
    }

    // The source loops but stays silent until the caller plays it. The default place is three
    // units straight ahead, so neither ear is favoured.
    hy::AudioSource& source(const std::string& name, const std::string& clip, hy::Vec3 at = {0, 0, 3}) {
        auto& o = rt.scene().createObject(name);
        o.transform().setPosition(at);
        auto& s = o.add<hy::AudioSource>();
        s.clip = {clip};
        s.loop = true;
        return s;
    }

    // Runs frames for `seconds` and returns the mix, leaving out the first `settle` seconds
    // (OpenAL eases gain changes in over a few milliseconds).
    Mix run(double seconds, double settle = 0.1) {
        Mix m;
        // One frame is 44100 / 60 = 735 stereo pairs; the extra pair of room guards against
        // rounding.
        std::vector<float> buf(size_t(kRate * kFrame + 1) * 2);
        double t = 0;
        while (t < seconds) {
            rt.frame(kFrame);
            int n = int(kRate * kFrame);
            out.render(buf.data(), n);
            // Settling frames are still rendered, only not kept, so the mix moves on in step with
            // the game. With 0.1 that drops the first six or seven frames.
            if (t >= settle)
                for (int i = 0; i < n; ++i) {
                    m.left.push_back(buf[size_t(2 * i)]);
                    m.right.push_back(buf[size_t(2 * i + 1)]);
                }
            t += kFrame;
        }
        return m;
    }

    int voices = 8;
    hy::Runtime rt;
    hy::SceneObject* ear = nullptr;
    hy::AudioOutput out;
};

TEST_F(OutputTest, SilenceWhenNothingPlays) {
    source("Idle", "engine_diesel"); // there, but never played
    EXPECT_EQ(run(0.3).level(), 0);
    EXPECT_EQ(out.voicesInUse(), 0);
}

// Each case plays a clip twice, changing one thing, and compares what it hears.
struct Contrast {
    const char* what;
    const char* clip;
    // Both receive the live source; check then gets the mix recorded after each, in the same
    // order.
    std::function<void(hy::AudioSource&, OutputTest&)> first, second;
    std::function<void(const Mix&, const Mix&)> check;
};

class ContrastTest : public OutputTest, public ::testing::WithParamInterface<Contrast> {
  public:
    hy::Runtime& runtime() { return rt; }
};

TEST_P(ContrastTest, Heard) {
    const Contrast& c = GetParam();
    hy::AudioSource& s = source("Source", c.clip);
    c.first(s, *this);
    s.play();
    Mix a = run(0.6);
    // The source keeps playing across the change, so this tests updates to a running voice and not
    // just its starting values. The second run's settle time hides the transition.
    c.second(s, *this);
    Mix b = run(0.6);
    c.check(a, b);
}

auto same = [](hy::AudioSource&, OutputTest&) {};

INSTANTIATE_TEST_SUITE_P(
    Mix, ContrastTest,
    ::testing::Values(
        Contrast{"EngineLouderUnderLoad", "engine_diesel",
                 [](hy::AudioSource& s, OutputTest&) { s.pitch = 1; },
                 [](hy::AudioSource& s, OutputTest&) { s.pitch = 1.6f; },
                 [](const Mix& idle, const Mix& load) {
                     EXPECT_GT(idle.level(), 0.005);
                     EXPECT_GT(load.level(), idle.level() * 1.5);
                 }},
        Contrast{"HigherPitchMovesTheToneUp", "horn", [](hy::AudioSource& s, OutputTest&) { s.pitch = 1; },
                 [](hy::AudioSource& s, OutputTest&) { s.pitch = 1.25f; },
                 [](const Mix& a, const Mix& b) {
                     // The horn's lower tone, 350 Hz, moves to 437.5 Hz.
                     double fa = listen::dominant(listen::slice(a.left, 0, 0.3, kRate), kRate, 300, 400, 2);
                     double fb = listen::dominant(listen::slice(b.left, 0, 0.3, kRate), kRate, 400, 480, 2);
                     EXPECT_NEAR(fa, 350, 6);
                     EXPECT_NEAR(fb, 437.5, 8);
                     EXPECT_GT(listen::power(b.left, kRate, 437.5), listen::power(b.left, kRate, 350) * 4);
                 }},
        Contrast{"ListenerVolumeScalesTheMix", "engine_diesel", same,
                 [](hy::AudioSource&, OutputTest&) { hy::setListenerVolume(0.25f); },
                 [](const Mix& full, const Mix& quarter) {
                     EXPECT_NEAR(quarter.level() / full.level(), 0.25, 0.05);
                 }},
        Contrast{"RightOfTheListenerIsLouderOnTheRight", "hydraulic_whine",
                 [](hy::AudioSource& s, OutputTest&) {
                     s.transform().setPosition({-4, 0, 0});
                 },
                 [](hy::AudioSource& s, OutputTest&) {
                     s.transform().setPosition({4, 0, 0});
                 },
                 [](const Mix& onLeft, const Mix& onRight) {
                     EXPECT_GT(listen::rms(onLeft.left), listen::rms(onLeft.right) * 2);
                     EXPECT_GT(listen::rms(onRight.right), listen::rms(onRight.left) * 2);
                 }},
        Contrast{"FartherIsQuieter", "hydraulic_whine",
                 [](hy::AudioSource& s, OutputTest&) {
                     s.transform().setPosition({0, 0, 20});
                 },
                 [](hy::AudioSource& s, OutputTest&) {
                     s.transform().setPosition({0, 0, 200});
                 },
                 [](const Mix& near, const Mix& far) {
                     EXPECT_LT(far.level(), near.level() * 0.2);
                     EXPECT_GT(far.level(), 0);
                 }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(OutputTest, PauseMutesAndResumingResumes) {
    source("Engine", "engine_diesel").play();
    Mix playing = run(0.4);
    rt.time().setScale(0);
    Mix paused = run(0.4);
    rt.time().setScale(1);
    Mix resumed = run(0.4);
    EXPECT_GT(playing.level(), 0.005);
    // Exactly zero, not merely quiet: the engine was never stopped, so only the time scale can
    // have silenced it.
    EXPECT_EQ(paused.level(), 0);
    EXPECT_NEAR(resumed.level() / playing.level(), 1, 0.3);
}

TEST_F(OutputTest, MusicSliderScalesTheMusic) {
    auto& settings = rt.scene().createObject("Settings").add<ayar>();
    hy::AudioSource& music = source("Music", "music_menu");
    settings.muzik = &music;
    music.play();
    Mix full = run(1.0, 0.2);
    settings.setvolume(0.5f);
    Mix half = run(1.0, 0.2);
    settings.setvolume(0);
    Mix none = run(0.3);
    EXPECT_GT(full.level(), 0.01);
    // RMS grows in proportion to gain, so half the setting should give half the level. The margin
    // allows for the two runs covering different stretches of the music.
    EXPECT_NEAR(half.level() / full.level(), 0.5, 0.15);
    EXPECT_EQ(none.level(), 0);
}

TEST_F(OutputTest, OneShotsPlayOverTheLoopAndEnd) {
    hy::AudioSource& s = source("Truck", "engine_diesel");
    s.playOneShot({"horn"});
    // No settling time, since the start of the horn is part of what is measured.
    Mix m = run(1.6, 0);
    // The horn alone (the loop was never played): heard, then over within its second.
    EXPECT_GT(listen::rms(m.left, 0, kRate / 2), 0.01);
    // From sample 52920 to the end of the 1.6 s run there must be no sound at all, which also
    // shows the one-shot did not inherit the source's loop flag.
    EXPECT_EQ(listen::rms(m.left, size_t(kRate * 1.2)), 0);
    EXPECT_EQ(out.voicesInUse(), 0);
}

// A one-shot plays at the source's volume times its own scale, both clamped to [0, 1].
TEST_F(OutputTest, AOneShotsLevelIsTheSourceVolumeTimesItsScale) {
    struct Case {
        float volume, scale;
        double ratio; // of the level at volume 1, scale 1
    } cases[] = {{1, 0.5f, 0.5}, {0.5f, 1, 0.5}, {0.5f, 0.5f, 0.25}, {1, 3, 1}, {0.25f, 0, 0}};
    hy::AudioSource& s = source("Truck", "horn");
    s.playOneShot({"horn"});
    double full = listen::rms(run(0.5, 0.05).left);
    ASSERT_GT(full, 0.005);
    run(1.2); // the horn ends
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << ", scale " << c.scale);
        s.volume = c.volume;
        s.playOneShot({"horn"}, c.scale);
        double level = listen::rms(run(0.5, 0.05).left);
        EXPECT_NEAR(level / full, c.ratio, 0.04);
        run(1.2);
    }
}

TEST_F(OutputTest, ButtonClicksPlayFlatAndNotAfterAPause) {
    out.playFlat("button_click");
    Mix m = run(0.2, 0);
    EXPECT_GT(listen::rms(m.left, 0, 2000), 0.005);
    EXPECT_NEAR(listen::rms(m.left, 0, 2000), listen::rms(m.right, 0, 2000), 1e-4); // in the middle
    rt.time().setScale(0);
    out.playFlat("button_click");
    // This mix is ignored; the frames only let the output meet the click while paused. Had it been
    // queued instead of dropped, the next run would hear it.
    run(0.1);
    rt.time().setScale(1);
    EXPECT_EQ(run(0.2, 0).level(), 0);
}

TEST(ButtonPressObserver, HearsPressesOfButtonsButNotOfHoldControls) {
    hy::Runtime rt;
    auto& button = rt.scene().createObject("Button").add<hy::Button>();
    auto& pedal = rt.scene().createObject("Pedal").add<hy::Button>();
    pedal.axis = "Vertical";
    rt.frame(kFrame);
    int heard = 0;
    hy::setButtonPressObserver([&](hy::Button& b) { heard += &b == &button; });
    button.press();
    button.release();
    pedal.press();
    pedal.release();
    // A press on a button that is not interactable must go unreported, so the count stays at 1.
    button.interactable = false;
    button.press();
    // The observer holds a reference to a local variable and must be removed before this function
    // returns.
    hy::setButtonPressObserver(nullptr);
    EXPECT_EQ(heard, 1);
}

class PoolTest : public OutputTest {
  protected:
    PoolTest() { voices = 2; }
};

TEST_F(PoolTest, TheFarthestWaitUntilAVoiceIsFree) {
    hy::AudioSource& near = source("Near", "reverse_alarm", {0, 0, 5});
    hy::AudioSource& mid = source("Mid", "hydraulic_whine", {0, 0, 10});
    hy::AudioSource& far = source("Far", "horn", {0, 0, 80});
    // Started farthest first, so the order of play() calls cannot explain why the two nearest get
    // the voices.
    for (auto* s : {&far, &mid, &near})
        s->play();
    Mix a = run(0.5);
    EXPECT_EQ(out.voicesInUse(), 2);
    EXPECT_GT(listen::power(a.left, kRate, 1100), 1e-6); // near
    EXPECT_GT(listen::power(a.left, kRate, 270), 1e-6);  // mid
    near.stop();
    Mix b = run(0.5);
    // The far horn waited while two were nearer, and comes in once the near one stops.
    EXPECT_LT(listen::power(b.left, kRate, 1100), listen::power(a.left, kRate, 1100) / 100);
    // Compared with the earlier run because the other clips may carry a little power at 440 Hz
    // too.
    EXPECT_GT(listen::power(b.left, kRate, 440), listen::power(a.left, kRate, 440) * 20);
    // Leaving the scene frees the voice too.
    hy::destroy(mid.object());
    // Near is stopped and mid is gone after this frame, which leaves the horn's voice alone.
    rt.frame(kFrame);
    EXPECT_EQ(out.voicesInUse(), 1);
}

TEST_F(OutputTest, NoDeviceChangesNothingScriptsSee) {
    // Sources behave the same with the output attached as without: its only reader.
    hy::AudioSource& s = source("S", "horn");
    s.play();
    s.playOneShot({"hook_clunk"}, 0.5f);
    run(0.2);
    EXPECT_TRUE(s.playing());
    EXPECT_EQ(s.playCount(), 1);
    EXPECT_EQ(s.oneShotCount(), 1);
    EXPECT_FLOAT_EQ(s.volume, 1);
    EXPECT_FLOAT_EQ(s.pitch, 1);
}

} // namespace
