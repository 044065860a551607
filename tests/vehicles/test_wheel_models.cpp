// The wheel models of the game's wheeled prefabs stand the way the tyre rolls, at rest and
// while driving. The controllers spin and steer the model transforms they are given, so
// the quarter turn that lays the mesh on its side must sit on that transform and not on
// the mesh below it, or a driving vehicle's wheels lie flat.

#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "vehicles/CarControllerCrane.h"
#include "vehicles/CarControllerTruck.h"

#include "tests/support/PrefabScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace hy;

namespace {

class WheelModels : public ::testing::Test {
  protected:
    void SetUp() override {
        input() = Input();
        // The wiring the prefabs expect in a game scene, and each vehicle well apart.
        std::string text = R"({"objects": [
            {"name": "Ground", "components": [{"type": "GroundCollider"}]},
            {"name": "Keys", "components": [{"type": "KeyController"}]},
            {"name": "Power", "components": [{"type": "ONOFFTruckCrane", "enabled": false}]},
            {"name": "Canvas", "children": [
                {"name": "CranePanel", "components": [{"type": "InfoPanelCrane"}]},
                {"name": "HitchIcon", "components": [{"type": "Image"}]}]},
            {"name": "Truck", "prefab": "vehicles/truck", "position": [-20, 1.2, 0]},
            {"name": "Trailer", "prefab": "vehicles/trailer", "position": [-40, 1.2, 0]},
            {"name": "Crane", "prefab": "vehicles/crane", "position": [0, 1.2, 0]},
            {"name": "Hook", "prefab": "vehicles/hook", "position": [0, 2.3, 5.3]},
            {"name": "Tractor", "prefab": "vehicles/tractor", "position": [20, 1.2, 0]}]})";
        ASSERT_TRUE(test_support::loadPrefabScene(rt, "yard", text));
    }
    void TearDown() override { input() = Input(); }

    // Every tyre mesh has its axle (the mesh's own y) level with its vehicle: steering turns
    // it about the vertical and spinning about itself, neither tips it.
    void expectAxlesLevel(const char* when) {
        struct Wheels {
            const char* vehicle;
            std::vector<const char*> models;
        };
        const Wheels all[] = {{"Truck", {"FL", "FR", "BL", "BR"}},
                              {"Crane", {"FL", "FR", "BL", "BR"}},
                              {"Tractor", {"FL", "FR", "BL", "BR"}},
                              {"Trailer", {"L", "R"}}};
        for (const Wheels& w : all) {
            SceneObject* v = rt.scene().find(w.vehicle);
            ASSERT_TRUE(v) << w.vehicle;
            for (const char* m : w.models) {
                std::string path = std::string(w.vehicle) + "/Models/" + m + "/Tyre";
                SceneObject* tyre = rt.scene().find(path);
                ASSERT_TRUE(tyre) << path;
                EXPECT_LT(std::fabs(dot(tyre->transform().up(), v->transform().up())), 0.02f)
                    << path << " " << when;
            }
        }
    }

    Runtime rt;
};

TEST_F(WheelModels, TyresStandUprightAtRestAndWhileDriving) {
    expectAxlesLevel("at rest");
    for (const char* name : {"Truck", "Tractor"})
        rt.scene().find(name)->get<CarControllerTruck>()->setEnabled(true);
    auto* crane = rt.scene().find("Crane")->get<CarControllerCrane>();
    crane->blockCarController = true; // driving, not working the crane
    crane->setEnabled(true);
    input().setAxis("Vertical", 1);
    input().setAxis("Horizontal", 0.5f); // steered front wheels too
    for (int i = 0; i < 90; ++i)
        rt.frame(1.0 / 60.0);
    expectAxlesLevel("while driving");
}

} // namespace
