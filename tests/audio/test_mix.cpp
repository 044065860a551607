// The mix a player hears from the default camera, through the loopback device: the engine
// leads, the machine's own sounds sit above it, the music steps back while a machine
// works, and the engine's firing follows its rpm over the real range.

#include "Listen.h"

#include "platform/audio/Audio.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/EngineSound.h"
#include "platform/core/Scene.h"
#include "platform/render/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kRate = 44100;
constexpr double kFrame = 1.0 / 60;
// The orbit camera's distance from the machine it follows.
constexpr float kCameraDistance = 20;

double dbfs(double rms) {
    return rms > 0 ? 20 * std::log10(rms) : -200;
}

class MixTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hy::setListenerVolume(1);
        ear = &rt.scene().createObject("Camera");
        ear->add<hy::Camera>();
        hy::AudioOutputOptions o;
        o.loopback = true;
        o.loopbackRate = kRate;
        ASSERT_TRUE(out.open(o)) << "OpenAL Soft's loopback device is needed for these tests";
        out.waitForClips();
        out.attach(rt);
    }
    void TearDown() override { out.close(); }

    hy::AudioSource& source(const std::string& name, const std::string& clip, float volume = 1) {
        auto& o = rt.scene().createObject(name);
        o.transform().setPosition({0, 0, kCameraDistance});
        auto& s = o.add<hy::AudioSource>();
        s.clip = {clip};
        s.loop = true;
        s.volume = volume;
        return s;
    }

    // The left channel of `seconds` of the mix after `settle` seconds; `each` runs before
    // every frame.
    std::vector<float> run(double seconds, double settle = 0.3, const std::function<void()>& each = {}) {
        std::vector<float> x, buf(size_t(kRate * kFrame + 1) * 2);
        for (double t = 0; t < seconds; t += kFrame) {
            if (each) each();
            rt.frame(kFrame);
            int n = int(kRate * kFrame);
            out.render(buf.data(), n);
            if (t >= settle)
                for (int i = 0; i < n; ++i)
                    x.push_back(buf[size_t(2 * i)]);
        }
        return x;
    }
    double level(double seconds, double settle = 0.3) { return dbfs(listen::rms(run(seconds, settle))); }

    // Moves the machine and the camera that follows it on along z.
    void drive(hy::AudioSource& s, float speed) {
        hy::Vec3 step{0, 0, speed * float(kFrame)};
        s.transform().setPosition(s.transform().position() + step);
        ear->transform().setPosition(ear->transform().position() + step);
    }

    hy::Runtime rt;
    hy::AudioOutput out;
    hy::SceneObject* ear = nullptr;
};

TEST_F(MixTest, EngineLeadsMachineSoundsSitAboveItAndMusicStepsBack) {
    hy::AudioSource& engine = source("Engine", "engine_diesel");
    engine.pitch = 1.6f; // the truck's controller under throttle
    engine.play();
    double full = level(1.5);
    engine.pitch = 1;
    double idle = level(1.5);
    engine.stop();

    hy::AudioSource& whine = source("Pump", "hydraulic_whine");
    whine.pitch = 1.14f; // an arm moving
    whine.play();
    std::vector<float> pumped = run(1.5);
    double pump = dbfs(listen::rms(pumped));
    whine.stop();
    hy::AudioSource& alarm = source("Alarm", "reverse_alarm", 0.6f); // the prefabs' volume
    alarm.play();
    std::vector<float> beeped = run(2.0);
    double beep = dbfs(listen::rms(beeped));
    alarm.stop();
    // Their pitch: the pump's 270 Hz raised by the moving arm's 1.14, the alarm's 1.1 kHz.
    double pumpHz = listen::dominant(pumped, kRate, 250, 350, 1);
    double beepHz = listen::dominant(beeped, kRate, 1000, 1200, 2);
    EXPECT_NEAR(pumpHz, 270 * 1.14, 4);
    EXPECT_NEAR(beepHz, 1100, 6);

    hy::AudioSource& music = source("Music", "music_menu");
    music.spatial = false;
    music.play();
    double alone = level(3.0, 1.5);
    // Any engine heard ducks it: one too quiet to count in the level shows the duck alone.
    hy::AudioSource& faint = source("Faint", "engine_diesel", 0.002f);
    faint.play();
    double ducked = level(3.0, 1.5);
    faint.stop();
    double back = level(3.0, 2.5);

    std::printf("mix dBFS at %.0f m: engine full %.1f idle %.1f, hydraulics %.1f (%.0f Hz), alarm %.1f "
                "(%.0f Hz), music %.1f ducked %.1f back %.1f\n",
                double(kCameraDistance), full, idle, pump, pumpHz, beep, beepHz, alone, ducked, back);
    EXPECT_GE(full, -22);
    EXPECT_LE(full, -18);
    EXPECT_GT(idle, -34); // idle is heard
    EXPECT_LT(idle, full - 4);
    EXPECT_GT(pump, full);
    EXPECT_GT(beep, full);
    EXPECT_LT(alone, full);
    EXPECT_LT(ducked, alone - 6);
    EXPECT_NEAR(back, alone, 1.5);
}

// The strongest line near where the firing frequency should be.
double firing(const std::vector<float>& x, double lo, double hi) {
    return listen::dominant(x, kRate, lo, hi, 0.25);
}

TEST_F(MixTest, EngineFiringFollowsRpmThroughTheGears) {
    hy::AudioSource& s = source("Truck", "engine_diesel");
    auto& e = s.object().add<hy::EngineSound>();
    e.gears = {3.5f, 6, 9.5f, 14, 19.5f, 26};
    s.play();
    // Idle, standing: 600 rpm, six cylinders fire at 30 Hz.
    double idle = firing(run(1.5, 0.8), 24, 40);
    EXPECT_NEAR(e.rpm(), 600, 1);
    EXPECT_NEAR(idle, 30, 1);

    // Full throttle, accelerating to 26 m/s: the gears come up one by one, each shift
    // dropping the rpm; near the top of the last gear it fires at about 105 Hz (the camera
    // follows, so no Doppler shift).
    s.pitch = 1.6f;
    float speed = 0;
    int shifts = 0, lastGear = 0;
    float lowest = 1e9f, highest = 0;
    run(20, 20, [&] {
        speed = std::min(25.9f, speed + float(kFrame) * 1.4f);
        drive(s, speed);
        if (e.gear() != lastGear) ++shifts, lastGear = e.gear();
        lowest = std::min(lowest, e.rpm()), highest = std::max(highest, e.rpm());
    });
    EXPECT_EQ(shifts, 5);
    EXPECT_GE(lowest, 600);
    EXPECT_LE(highest, 2100);
    std::vector<float> top = run(1.2, 0.4, [&] { drive(s, speed); });
    double f = firing(top, 90, 120);
    std::printf("engine firing: idle %.1f Hz (%.0f rpm), top gear %.1f Hz (%.0f rpm)\n", idle, 600.0, f,
                double(e.rpm()));
    EXPECT_NEAR(e.rpm(), 2100 * 25.9 / 26, 40);
    EXPECT_NEAR(f, 105, 4);
}

} // namespace
