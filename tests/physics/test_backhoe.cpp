// The backhoe loader at work: a loader bucket of soil carried on the move, and the digging
// arm's bucket scooping clods out of a pit.

#include "MachineRig.h"

#include <cstdio>

using namespace physics_test;

namespace {

struct BackhoeRig : MachineRig {
    std::vector<SceneObject*> clods;
    Transform* bucket = nullptr;

    bool build(int clodCount) {
        nlohmann::json extra = nlohmann::json::array();
        for (int i = 0; i < clodCount; ++i)
            extra.push_back({{"name", "Clod" + std::to_string(i)},
                             {"prefab", "levels/clod"},
                             {"position", {20 + i, 0.3, 0}}});
        if (!load("scenes/kepce.json", {}, "Backhoe", "vehicles/backhoe", {}, extra)) return false;
        for (int i = 0; i < clodCount; ++i)
            clods.push_back(rt.scene().find("Clod" + std::to_string(i)));
        bucket = vehicle->transform().find("Front/Arm/Bucket");
        return bucket != nullptr;
    }
    void hold(Key a, Key b, float secs) {
        input().keyDown(a);
        input().keyDown(b);
        frames(int(secs * 60));
        input().keyUp(b);
        input().keyUp(a);
        frames(1);
    }
    // Clods whose centre lies within the bucket's walls.
    int inBucket() const {
        int n = 0;
        for (SceneObject* c : clods) {
            Vec3 p = bucket->pointToLocal(c->transform().position());
            if (std::abs(p.x) < 1.2f && p.z > -0.3f && p.z < 1.2f && p.y > -0.6f && p.y < 1.2f) ++n;
        }
        return n;
    }
    float tilt() const { return angleBetween(vehicle->transform().rotation(), Quat()); }
    // A walled pit behind the machine with a clod on its floor.
    bool loadPit() {
        nlohmann::json extra = nlohmann::json::array();
        auto wall = [&](float x, float z, float sx, float sz) {
            extra.push_back({{"name", "Wall" + std::to_string(extra.size())},
                             {"position", {x, 0.35, z}},
                             {"components", {{{"type", "BoxCollider"}, {"size", {sx, 0.7, sz}}}}}});
        };
        wall(-0.175f, -3.7f, 3.15f, 0.4f);
        wall(-0.175f, -6.5f, 3.15f, 0.4f);
        wall(-1.55f, -5.1f, 0.4f, 2.4f);
        wall(1.2f, -5.1f, 0.4f, 2.4f);
        extra.push_back({{"name", "Clod"}, {"prefab", "levels/clod"}, {"position", {0, 0.26, -4.5}}});
        if (!load("scenes/kepce.json", {}, "Backhoe", "vehicles/backhoe", {}, extra)) return false;
        bucket = vehicle->transform().find("Front/Arm/Bucket");
        return bucket != nullptr;
    }
};

// From the transport fold: the arm over the pit's wall, the bucket dragged along the floor
// toward the machine, curled and lifted out, swung aside (a digit picks the part, I or K).
struct Move {
    int part;
    bool up;
    float secs;
};
const Move kDig[] = {{6, true, 4.3f},  {7, true, 1.7f}, {5, false, 2.8f}, {6, false, 1.8f},
                     {7, false, 2.7f}, {5, true, 2.0f}, {4, true, 4.0f},  {6, true, 3.0f}};

} // namespace

TEST(Backhoe, LoaderBucketCarriesSoilOnTheMoveAndTheMachineStaysUpright) {
    BackhoeRig m;
    ASSERT_TRUE(m.build(6));
    m.frames(90);
    std::printf("start %.2f %.2f %.2f\n", m.pos().x, m.pos().y, m.pos().z);
    // Curl a little so the load sits, then fill the bucket: four on the floor, two on top.
    m.hold(Key::LeftCtrl, Key::R, 0.8f);
    for (int i = 0; i < 6; ++i) {
        Vec3 local =
            i < 4 ? Vec3{-0.84f + 0.56f * i, 0.05f, 0.35f} : Vec3{-0.3f + 0.6f * (i - 4), 0.6f, 0.35f};
        m.clods[size_t(i)]->transform().setPosition(m.bucket->pointToWorld(local));
        m.clods[size_t(i)]->transform().setRotation(m.bucket->rotation());
    }
    m.frames(60);
    int loaded = m.inBucket();
    m.hold(Key::LeftCtrl, Key::R, 1.0f);
    m.hold(Key::LeftShift, Key::R, 2.0f);
    float worst = 0;
    Vec3 from = m.pos();
    m.throttle(1);
    float ymax = 0;
    for (int i = 0; i < 60 * 20; ++i) {
        m.frames(1);
        worst = std::max(worst, m.tilt());
        ymax = std::max(ymax, m.pos().y);
        Vec3 d = m.pos() - from;
        d.y = 0;
        if (i % 60 == 0)
            std::printf("t %d pos %.2f %.2f %.2f tilt %.1f in %d\n", i / 60, m.pos().x, m.pos().y, m.pos().z,
                        m.tilt(), m.inBucket());
        if (d.length() > 20) break;
    }
    m.throttle(0);
    m.frames(120);
    Vec3 d = m.pos() - from;
    std::printf("loaded %d, carried %d over %.1f m, worst tilt %.1f deg, highest root %.2f m\n", loaded,
                m.inBucket(), std::sqrt(d.x * d.x + d.z * d.z), worst, ymax);
    EXPECT_EQ(loaded, 6);
    EXPECT_GE(m.inBucket(), 6);
    EXPECT_LT(worst, 8.0f);
}

// The faults this guards: soil spilled in front of the machine slipped under a tyre's ray,
// which then stood on a clod's top and threw the machine half a metre up and 30 degrees
// over; and soil heaped above a fully curled bucket rolled back over it onto the bonnet,
// where the raised bucket crushed it into the machine and turned it over. The tyres' faces
// now shove loose soil aside, and a spill guard above the back plate keeps the heap in.
TEST(Backhoe, ScoopingAHeapAndCarryingItRaisedKeepsTheMachineLevel) {
    nlohmann::json tall = nlohmann::json::array();
    for (int i = 0; i < 13; ++i) {
        bool top = i >= 9;
        float x = top ? -0.3f + 0.6f * (i % 2) : -0.6f + 0.6f * (i % 3);
        float z = top ? 6.3f + 0.6f * ((i - 9) / 2) : 6.0f + 0.6f * (i / 3);
        tall.push_back({{"name", "C" + std::to_string(i)},
                        {"prefab", "levels/clod"},
                        {"position", {x, top ? 0.77 : 0.26, z}}});
    }
    const struct {
        const char* what;
        nlohmann::json heap;
        float push, curl;
    } heaps[] = {
        {"the 18-clod pile",
         nlohmann::json::array({{{"name", "Pile"}, {"prefab", "levels/soil_pile"}, {"position", {0, 0, 6}}}}),
         4, 2.5f},
        {"a heap two clods high, curled fully",
         nlohmann::json::array({{{"name", "Pile"}, {"children", tall}}}), 3, 3},
    };
    for (auto& h : heaps) {
        SCOPED_TRACE(h.what);
        BackhoeRig m;
        ASSERT_TRUE(m.load("scenes/kepce.json", {}, "Backhoe", "vehicles/backhoe", {}, h.heap));
        m.bucket = m.vehicle->transform().find("Front/Arm/Bucket");
        for (auto& c : m.rt.scene().find("Pile")->children())
            m.clods.push_back(c.get());
        m.frames(90);
        m.hold(Key::LeftShift, Key::F, 1.0f); // bucket on the ground
        m.throttle(0.6f);
        m.frames(int(h.push * 60));
        m.throttle(0);
        m.frames(30);
        float worst = 0, highest = 0;
        auto watch = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                m.frames(1);
                worst = std::max(worst, m.tilt());
                highest = std::max(highest, m.pos().y);
            }
        };
        input().keyDown(Key::LeftCtrl);
        input().keyDown(Key::R);
        watch(int(h.curl * 60));
        input().keyUp(Key::LeftCtrl);
        input().keyDown(Key::LeftShift);
        watch(6 * 60); // the arm all the way up
        input().keyUp(Key::LeftShift);
        input().keyUp(Key::R);
        int loaded = m.inBucket();
        Vec3 from = m.pos();
        m.throttle(1);
        for (int i = 0; i < 60 * 10; ++i) {
            watch(1);
            Vec3 d = m.pos() - from;
            if (std::sqrt(d.x * d.x + d.z * d.z) > 20) break;
        }
        std::printf("%s: scooped %d, carried %d, worst tilt %.1f deg, root up to %.2f m\n", h.what, loaded,
                    m.inBucket(), worst, highest);
        EXPECT_GE(loaded, 4);
        EXPECT_EQ(m.inBucket(), loaded);
        EXPECT_LT(worst, 4.0f);
        EXPECT_LT(highest, 0.1f);
    }
}

// From its transport fold the digging arm reaches over the wall of a pit behind the machine,
// drags its bucket along the floor toward the machine, curls it and lifts a clod out, swings
// it aside and tips it out, a part at a time from the keys (digit picks the part, I or K).
TEST(Backhoe, DiggingArmScoopsAClodOutOfAPitAndTipsItAside) {
    BackhoeRig m;
    ASSERT_TRUE(m.loadPit());
    SceneObject* clod = m.rt.scene().find("Clod");
    ASSERT_TRUE(clod);
    m.frames(60);
    float highest = 0;
    for (auto& mv : kDig) {
        m.hold(Key(int(Key::Num0) + mv.part), mv.up ? Key::I : Key::K, mv.secs);
        highest = std::max(highest, clod->transform().position().y);
    }
    m.hold(Key::Num7, Key::I, 4.3f); // tip it out
    m.frames(120);
    Vec3 p = clod->transform().position();
    std::printf("clod lifted to %.2f m, lies at %.2f %.2f %.2f; machine tilt %.1f deg\n", highest, p.x, p.y,
                p.z, m.tilt());
    EXPECT_GT(highest, 1.2f);  // over the wall, not pushed through it
    EXPECT_LT(p.x, -2.0f);     // beside the pit
    EXPECT_LT(p.y, 0.3f);      // on the ground, out of the bucket
    EXPECT_LT(m.tilt(), 2.0f); // the arm's moves do not shove the machine
}

// Set down, the stabiliser legs carry the machine's back: the rear tyres come off the ground
// and it stands still on its legs and braked front tyres, through the digging arm's work.
// (Pads that were plain colliders met the ground only in Bullet's solve, after the tyres had
// judged the body's motion; the braked tyres then let it creep back at 2-3 cm/s.)
TEST(Backhoe, LegsSetDownCarryTheMachineAndHoldItStill) {
    BackhoeRig m;
    ASSERT_TRUE(m.loadPit());
    SceneObject* clod = m.rt.scene().find("Clod");
    m.frames(60);
    float before = m.pos().y;
    m.hold(Key::Num1, Key::K, 2.0f);
    m.hold(Key::Num2, Key::K, 2.0f);
    m.frames(60);
    auto wheel = [&](const char* name) {
        return m.vehicle->transform().find(name)->object().get<PhysicsWheel>();
    };
    Vec3 from = m.pos();
    Quat pose = m.vehicle->transform().rotation();
    m.frames(10 * 60);
    Vec3 crept = m.pos() - from;
    std::printf("legs down: root raised %.3f m, crept %.4f m in 10 s, rear tyres %s\n", from.y - before,
                crept.length(), wheel("RL")->isGrounded() || wheel("RR")->isGrounded() ? "down" : "off");
    EXPECT_GT(from.y - before, 0.02f);
    EXPECT_FALSE(wheel("RL")->isGrounded());
    EXPECT_FALSE(wheel("RR")->isGrounded());
    EXPECT_TRUE(wheel("FL")->isGrounded());
    EXPECT_TRUE(wheel("FR")->isGrounded());
    EXPECT_LT(crept.length(), 0.01f);
    float rock = 0, highest = 0;
    for (auto& mv : kDig) {
        input().keyDown(Key(int(Key::Num0) + mv.part));
        input().keyDown(mv.up ? Key::I : Key::K);
        for (int i = 0; i < int(mv.secs * 60); ++i) {
            m.frames(1);
            rock = std::max(rock, angleBetween(m.vehicle->transform().rotation(), pose));
            highest = std::max(highest, clod->transform().position().y);
        }
        input().keyUp(mv.up ? Key::I : Key::K);
        input().keyUp(Key(int(Key::Num0) + mv.part));
    }
    Vec3 moved = m.pos() - from;
    std::printf("legs down, digging: clod lifted to %.2f m, machine moved %.4f m, rocked %.2f deg\n", highest,
                moved.length(), rock);
    EXPECT_GT(highest, 1.2f);
    EXPECT_LT(moved.length(), 0.02f);
    EXPECT_LT(rock, 0.3f);
}
