#pragma once
// A small crane truck: superstructure, boom with four sections, hook with its body and
// stow point, four outriggers, rope lines, the panel and the key table.

#include "crane/CraneController.h"
#include "crane/HookCrane.h"
#include "crane/InfoPanelCrane.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"
#include "vehicles/CarControllerCrane.h"
#include "vehicles/KeyController.h"
#include "vehicles/ONOFFTruckCrane.h"

#include <gtest/gtest.h>

// Reads a field by its name through reflection. An unknown name records a failure but does not
// stop the test: the caller gets T{}, such as false, so an EXPECT_FALSE on a misspelt flag still
// leaves a failed test.
template <class T> T fieldOf(const hy::Component& c, const char* name) {
    auto j = hy::getField(c, name);
    EXPECT_TRUE(j.has_value()) << name;
    return j ? j->get<T>() : T{};
}

// The tolerance holds for each axis on its own, not for the distance between the points.
inline void expectNear(hy::Vec3 a, hy::Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class CraneFixture : public ::testing::Test {
  protected:
    static constexpr double kDt = 0.1; // one step of every motion is speed * 0.1

    void SetUp() override {
        hy::input() = hy::Input();
        hy::log::clearLines();
        rt.time().setPhysicsStep(0.1f);
        auto& s = rt.scene();

        auto& keysObj = s.createObject("Keys");
        keys = &keysObj.add<KeyController>();
        keys->rotationCraneLeft = hy::Key::Q;
        keys->rotationCraneRight = hy::Key::E;
        keys->arrowUp = hy::Key::R;
        keys->arrowDown = hy::Key::F;
        keys->arrowForward_A = hy::Key::T;
        keys->arrowBack_B = hy::Key::G;
        keys->arrow_AB = hy::Key::LeftShift;
        keys->hookUp_A = hy::Key::Y;
        keys->hookDown_B = hy::Key::H;
        keys->hook_AB = hy::Key::LeftCtrl;
        keys->onOffHook = hy::Key::O;
        keys->cargoCapture = hy::Key::C;
        const hy::Key racks[4][3] = {{hy::Key::Num1, hy::Key::Num2, hy::Key::Num3},
                                     {hy::Key::Num4, hy::Key::Num5, hy::Key::Num6},
                                     {hy::Key::Num7, hy::Key::Num8, hy::Key::Num9},
                                     {hy::Key::F1, hy::Key::F2, hy::Key::F3}};
        const hy::Key supports[4][3] = {{hy::Key::F4, hy::Key::F5, hy::Key::F6},
                                        {hy::Key::F7, hy::Key::F8, hy::Key::F9},
                                        {hy::Key::F10, hy::Key::F11, hy::Key::F12},
                                        {hy::Key::Keypad1, hy::Key::Keypad2, hy::Key::Keypad3}};
        hy::Key* rk[4][3] = {{&keys->supportsFL_A, &keys->supportsFL_B, &keys->supportsFL_AB},
                             {&keys->supportsFR_A, &keys->supportsFR_B, &keys->supportsFR_AB},
                             {&keys->supportsBL_A, &keys->supportsBL_B, &keys->supportsBL_AB},
                             {&keys->supportsBR_A, &keys->supportsBR_B, &keys->supportsBR_AB}};
        hy::Key* sk[4][3] = {{&keys->supportsLiftFL_A, &keys->supportsLiftFL_B, &keys->supportsLiftFL_AB},
                             {&keys->supportsLiftFR_A, &keys->supportsLiftFR_B, &keys->supportsLiftFR_AB},
                             {&keys->supportsLiftBL_A, &keys->supportsLiftBL_B, &keys->supportsLiftBL_AB},
                             {&keys->supportsLiftBR_A, &keys->supportsLiftBR_B, &keys->supportsLiftBR_AB}};
        for (int l = 0; l < 4; ++l)
            for (int i = 0; i < 3; ++i) {
                *rk[l][i] = racks[l][i];
                *sk[l][i] = supports[l][i];
            }

        // Power panel and carrier controller only receive values here; they do not run.
        auto& truck = s.createObject("Crane");
        power = &truck.add<ONOFFTruckCrane>();
        power->setEnabled(false);
        carrier = &truck.add<CarControllerCrane>();
        carrier->setEnabled(false);
        engine = &truck.add<hy::AudioSource>();
        engine->pitch = 1;
        carrier->audioSourceCar = engine;

        auto& panelObj = s.createObject("Panel");
        panel = &panelObj.add<InfoPanelCrane>();
        auto label = [&](const char* name, const char* text) {
            auto& t = s.createObject(name, &panelObj).add<hy::Text>();
            t.text = text;
            return &t;
        };
        panel->textRotation = label("Rot", "0");
        panel->textPosition1 = label("Pos1", "0");
        panel->textPosition2 = label("Pos2", "0");
        panel->panelCraneRot = &s.createObject("RotImg", &panelObj).add<hy::Image>();
        panel->panelArrowPos1 = &s.createObject("Pos1Img", &panelObj).add<hy::Image>();
        panel->panelArrowPos2 = &s.createObject("Pos2Img", &panelObj).add<hy::Image>();
        panel->speesRotation = 10;
        panel->arrowPos1 = 150;
        panel->speesArrowPos1 = 10;
        panel->arrowPos2 = 50;
        panel->speesArrowPos2 = 10;

        crane = &truck.add<CraneController>();
        crane->keyControllerScript = keys;
        crane->oNOFFTruckCraneScripr = power;
        crane->InfoPanelCraneScript = panel;
        crane->carControllerCraneScript = carrier;

        auto& upper = s.createObject("Upper", &truck);
        crane->rotationCrane = &upper.transform();
        crane->speedRotationCrane = 10; // 1 degree a step
        auto& boom = s.createObject("Boom", &upper);
        boom.transform().setLocalEuler({10, 0, 0});
        crane->arrow0 = &boom.transform();
        crane->minValueArrow0 = 0;
        crane->maxValueArrow0 = 12;
        crane->speedArrow0 = 10; // 1 degree a step
        for (int i = 0; i < 4; ++i) {
            sections[i] = &s.createObject("Section" + std::to_string(i), &boom);
            crane->arrowFor[i] = &sections[i]->transform();
        }
        crane->forArrow[0] = {0, 0, 1};
        crane->forArrow[1] = {0, 0, 2};
        crane->forArrow[2] = {0, 0, 3};
        crane->forArrow[3] = {0, 0, 4};
        crane->speedArrowFor = 1; // 0.1 a step

        auto& head = s.createObject("Head", &boom);
        head.transform().setLocalPosition({0, 0, 5});
        headBody = &head.add<hy::RigidBody>();
        headBody->setKinematic(true);
        crane->arrowToHook = headBody;

        auto& stow = s.createObject("Stow", &truck);
        stow.transform().setLocalPosition({0, 1, 2});
        stow.transform().setLocalEuler({0, 90, 0});
        crane->onHookPoint = &stow.transform();

        hookObj = &s.createObject("Hook");
        hookObj->setTag("Hook");
        hookObj->transform().setPosition({0, 1, 2});
        hookBody = &hookObj->add<hy::RigidBody>();
        hookBody->setKinematic(true);
        hookObj->add<hy::SphereCollider>();
        hookScript = &hookObj->add<HookCrane>();
        hookScript->craneControllerScript = crane;
        crane->hook = hookObj;
        crane->hookCraneScript = hookScript;
        crane->limitHook = 1;
        crane->speedHoock = 1; // 0.1 a step

        dopCable = &s.createObject("DopCable");
        dopCable->setActive(false);
        crane->dopCable = dopCable;

        const char* legs[4] = {"FL", "FR", "BL", "BR"};
        hy::Transform** rackT[4] = {&crane->rackFL, &crane->rackFR, &crane->rackBL, &crane->rackBR};
        hy::Vec3* up[4] = {&crane->uPRackFL, &crane->uPRackFR, &crane->uPRackBL, &crane->uPRackBR};
        hy::Vec3* down[4] = {&crane->downRackFL, &crane->downRackFR, &crane->downRackBL, &crane->downRackBR};
        hy::Transform** supT[4] = {&crane->supportFL, &crane->supportFR, &crane->supportBL,
                                   &crane->supportBR};
        hy::Vec3* fore[4] = {&crane->forSupportFL, &crane->forSupportFR, &crane->forSupportBL,
                             &crane->forSupportBR};
        hy::Vec3* back[4] = {&crane->backSupportFL, &crane->backSupportFR, &crane->backSupportBL,
                             &crane->backSupportBR};
        for (int l = 0; l < 4; ++l) {
            auto& sup = s.createObject(std::string("Support") + legs[l], &truck);
            auto& rack = s.createObject(std::string("Rack") + legs[l], &sup);
            rack.transform().setLocalPosition({0, 0.5f, 0});
            *rackT[l] = &rack.transform();
            *up[l] = {0, 1, 0};
            *down[l] = {0, 0, 0};
            *supT[l] = &sup.transform();
            *fore[l] = {1, 0, 0};
            *back[l] = {0, 0, 0};
            sup.transform().setLocalPosition({0.5f, 0, 0});
        }
        crane->speedRack = 1;
        crane->speedSupport = 1;
    }

    // Keys held and buttons switched on stay so through all n frames.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            rt.frame(kDt);
    }
    void hold(hy::Key k) { hy::input().keyDown(k); }
    void lift(hy::Key k) { hy::input().keyUp(k); }
    // The key is lifted after the frame has run, so the crane meets the release only in the next
    // frame.
    void tap(hy::Key k) {
        hold(k);
        frame();
        lift(k);
    }
    // Crane mode on and the hook released by its key, as a player starts work.
    void startWork() {
        // Must come before the tap, as the hook key is refused outside crane mode.
        crane->onOffCrane_Bool = true;
        tap(keys->onOffHook);
        frame();
    }
    bool flag(const char* name) const { return fieldOf<bool>(*crane, name); }
    // World yaw, so it equals the slewing angle only while the truck itself is not turned.
    float slew() const { return hy::deltaAngle(0, crane->rotationCrane->euler().y); }
    // The angle the crane keeps for itself, not the transform's. Run a frame first, since the
    // crane fills it in at its start.
    float boomX() const { return fieldOf<std::vector<float>>(*crane, "myRotationArrow0")[0]; }

    hy::Runtime rt;
    // Borrowed pointers into the scene of rt, null until SetUp has run; tests must not delete
    // them.
    KeyController* keys = nullptr;
    ONOFFTruckCrane* power = nullptr;
    CarControllerCrane* carrier = nullptr;
    hy::AudioSource* engine = nullptr;
    InfoPanelCrane* panel = nullptr;
    CraneController* crane = nullptr;
    // Same index as the crane's arrowFor.
    hy::SceneObject* sections[4] = {};
    hy::RigidBody* headBody = nullptr;
    hy::SceneObject* hookObj = nullptr;
    hy::RigidBody* hookBody = nullptr;
    HookCrane* hookScript = nullptr;
    hy::SceneObject* dopCable = nullptr;
};
