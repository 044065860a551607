// Hydraulics are heard while the parts move against their machine, not while it drives.

#include "platform/audio/MotionSound.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

namespace {

struct Rig {
    hy::Runtime rt;
    hy::SceneObject& machine = rt.scene().createObject("Machine");
    hy::SceneObject& boom = rt.scene().createObject("Boom", &machine);
    hy::AudioSource& pump = boom.add<hy::AudioSource>();
    hy::MotionSound& motion = boom.add<hy::MotionSound>();
    Rig() {
        motion.fullTurn = 2;
        motion.fullSpeed = 0.1f;
        motion.fade = 0.1f;
        motion.quietVolume = 0.1f;
        rt.frame(1.0 / 60);
    }
    // Runs `seconds`, each frame doing `step` first.
    template <class F> void run(double seconds, F step) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            step();
            rt.frame(1.0 / 60);
        }
    }
};

TEST(MotionSound, LouderWhileAPartMovesQuietWhenItStopsOrTheMachineDrives) {
    Rig r;
    EXPECT_FLOAT_EQ(r.pump.volume, 0.1f);
    // Luffing at 4 degrees a second, twice full speed: full volume once the fade is over.
    r.run(0.3, [&] {
        r.boom.transform().setLocalRotation(r.boom.transform().localRotation() *
                                            hy::Quat::euler({4.0f / 60, 0, 0}));
    });
    EXPECT_FLOAT_EQ(r.pump.volume, 1);
    // Half full speed on a slide: half way up.
    r.run(0.3, [&] {
        r.boom.transform().setLocalPosition(r.boom.transform().localPosition() + hy::Vec3{0, 0, 0.05f / 60});
    });
    EXPECT_NEAR(r.pump.volume, 0.1f + 0.9f * 0.5f, 0.02f);
    // The whole machine driving and turning moves nothing against it.
    r.run(0.3, [&] {
        r.machine.transform().setPosition(r.machine.transform().position() + hy::Vec3{0, 0, 0.2f});
        r.machine.transform().setLocalRotation(r.machine.transform().localRotation() *
                                               hy::Quat::euler({0, 1, 0}));
    });
    EXPECT_FLOAT_EQ(r.pump.volume, 0.1f);
    // Paused, it holds.
    r.run(0.1, [&] {
        r.boom.transform().setLocalPosition(r.boom.transform().localPosition() + hy::Vec3{0, 0, 0.01f});
    });
    float before = r.pump.volume;
    r.rt.time().setScale(0);
    r.run(0.2, [] {});
    EXPECT_FLOAT_EQ(r.pump.volume, before);
}

} // namespace
