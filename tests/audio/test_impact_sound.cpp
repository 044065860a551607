// Landings and knocks a body makes, by how fast it was going.

#include "platform/audio/ImpactSound.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

namespace {

struct Drop {
    const char* what;
    float fallSpeed; // m/s, held for a while, then stopped dead
    int thumps;
    float volume; // of the thump, when there is one
};

TEST(ImpactSound, AHardLandingThumpsASoftOneDoesNot) {
    const Drop drops[] = {{"soft", 1.5f, 0, 0}, {"hard", 4, 1, 4 / 7.5f}, {"very hard", 12, 1, 1}};
    for (const Drop& d : drops) {
        hy::Runtime rt;
        rt.time().setPhysicsStep(0.02f);
        auto& body = rt.scene().createObject("Body");
        auto& src = body.add<hy::AudioSource>();
        auto& impact = body.add<hy::ImpactSound>();
        impact.thump = {"suspension_thump"};
        body.transform().setPosition({0, 10, 0});
        // One physics step a frame: falling, then resting on the ground.
        for (int i = 0; i < 20; ++i) {
            if (i < 10)
                body.transform().setPosition(body.transform().position() -
                                             hy::Vec3{0, d.fallSpeed * 0.02f, 0});
            rt.frame(0.02);
        }
        EXPECT_EQ(src.oneShotCount(), d.thumps) << d.what;
        if (d.thumps) {
            EXPECT_EQ(src.lastOneShot().name, "suspension_thump");
            EXPECT_NEAR(src.lastOneShotVolume(), d.volume, 0.01f) << d.what;
        }
    }
}

TEST(ImpactSound, KnocksOnlyWhenItHitsFastEnough) {
    hy::Runtime rt;
    auto& body = rt.scene().createObject("Body");
    auto& src = body.add<hy::AudioSource>();
    auto& impact = body.add<hy::ImpactSound>();
    impact.knock = {"collision_knock"};
    auto& wall = rt.scene().createObject("Wall");
    for (float speed : {1.0f, 5.0f}) {
        for (int i = 0; i < 5; ++i) {
            body.transform().setPosition(body.transform().position() + hy::Vec3{0, 0, speed * 0.02f});
            rt.frame(0.02);
        }
        impact.onContactStart(wall);
    }
    EXPECT_EQ(src.oneShotCount(), 1);
    EXPECT_NEAR(src.lastOneShotVolume(), 5 / 6.0f, 0.01f);
}

} // namespace
