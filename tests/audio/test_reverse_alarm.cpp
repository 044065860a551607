// The reverse alarm beeps while its machine backs up, whichever way the machine faces, and
// only then.

#include "platform/audio/ReverseAlarm.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

namespace {

struct Rig {
    hy::Runtime rt;
    hy::SceneObject& machine = rt.scene().createObject("Machine");
    hy::AudioSource& alarm = machine.add<hy::AudioSource>();
    hy::ReverseAlarm& watch = machine.add<hy::ReverseAlarm>();
    Rig() {
        alarm.clip = {"reverse_alarm"};
        alarm.loop = true;
        rt.frame(1.0 / 60);
    }
    // Moves the machine at `v` m/s along `dir` (world) for `seconds`; `still` frames out of
    // every three do not move it (frames without a physics step).
    void run(double seconds, hy::Vec3 dir, float v, int still = 0) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            if (i % 3 >= still)
                machine.transform().setPosition(machine.transform().position() +
                                                dir * (v * 3 / float(3 - still) / 60));
            rt.frame(1.0 / 60);
        }
    }
};

TEST(ReverseAlarm, PlaysOnlyWhileBackingUp) {
    Rig r;
    EXPECT_FALSE(r.alarm.playing());
    // Facing +z, driving forward: silent.
    r.run(1, {0, 0, 1}, 2);
    EXPECT_FALSE(r.alarm.playing());
    // Backing: it starts within a fraction of a second and keeps going, even though one
    // frame in three does not move.
    r.run(0.3, {0, 0, -1}, 1.5f);
    EXPECT_TRUE(r.alarm.playing());
    r.run(1, {0, 0, -1}, 1.5f, 1);
    EXPECT_TRUE(r.alarm.playing());
    EXPECT_EQ(r.alarm.playCount(), 1); // one steady loop, not restarted
    // Stopped: silent again.
    r.run(0.5, {0, 0, 1}, 0);
    EXPECT_FALSE(r.alarm.playing());
    // Sideways drift and a creep backwards under the start speed do not set it off.
    r.run(1, {1, 0, 0}, 3);
    r.run(1, {0, 0, -1}, 0.2f);
    EXPECT_FALSE(r.alarm.playing());
    // Turned round to face -x, moving +x is backing up.
    r.machine.transform().setLocalRotation(hy::Quat::euler({0, 270, 0}));
    r.run(0.5, {1, 0, 0}, 1);
    EXPECT_TRUE(r.alarm.playing());
    // Paused, it holds; forward again, it stops.
    r.rt.time().setScale(0);
    r.run(0.5, {0, 0, 0}, 0);
    EXPECT_TRUE(r.alarm.playing());
    r.rt.time().setScale(1);
    r.run(0.5, {-1, 0, 0}, 1);
    EXPECT_FALSE(r.alarm.playing());
}

} // namespace
