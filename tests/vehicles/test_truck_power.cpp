// The power panel: engine interlock and sounds, crane mode by key and by button, headlights,
// indicators and their blink phase, the camera switch and the second trailer.

#include "crane/CraneController.h"
#include "crane/InfoPanelCrane.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"
#include "vehicles/CameraOrbitCar.h"
#include "vehicles/CarControllerCrane.h"
#include "vehicles/CarControllerTruck.h"
#include "vehicles/EngineLamp.h"
#include "vehicles/KeyController.h"
#include "vehicles/ONOFFTruckCrane.h"
#include "vehicles/Trailer.h"

#include <gtest/gtest.h>

using namespace hy;

namespace {

// Both icon colours are white and differ in alpha alone, 255 against 50, so an icon dims by
// becoming more transparent.
const Color kFull = Color::bytes(255, 255, 255, 255);
const Color kDim = Color::bytes(255, 255, 255, 50);

class PowerPanel : public ::testing::Test {
  protected:
    void SetUp() override {
        input() = Input();
        // Log lines are shared between tests, and the trailer test counts them from zero.
        log::clearLines();
        Scene& s = rt.scene();
        auto& keyObj = s.createObject("Keys");
        keys = &keyObj.add<KeyController>();
        keys->cameraCraneA_B = Key::C;
        keys->headlinghts = Key::L;
        keys->turning = Key::T;
        keys->onOffCrane = Key::K;

        auto& orbitObj = s.createObject("OrbitCam");
        orbitCam = &orbitObj.add<Camera>();
        // This source is never handed to the power script, which finds it through the camera's
        // object. Start, stop and indicator sounds are all checked on it.
        camAudio = &orbitObj.add<AudioSource>();
        orbit = &orbitObj.add<CameraOrbitCar>();
        // The surrounding scripts start disabled so that their own frame work does not change what
        // the tests look at. For the two drive controllers the enabled state is itself a result,
        // as starting an engine switches it on.
        orbit->setEnabled(false);
        cabinCam = &s.createObject("CabinCam").add<Camera>();
        cabinCam->setEnabled(false);

        auto& truckObj = s.createObject("Truck");
        truck = &truckObj.add<CarControllerTruck>();
        truck->setEnabled(false);
        truckSound = &truckObj.add<AudioSource>();
        com1 = &s.createObject("com1", &truckObj);
        // The collider starts off, so a test can see the truck's engine turning it on and off.
        com1->add<BoxCollider>().setEnabled(false);
        auto& craneObj = s.createObject("Crane");
        crane = &craneObj.add<CarControllerCrane>();
        crane->setEnabled(false);
        craneSound = &craneObj.add<AudioSource>();
        // Two crane controllers, so each write shows through which reference it goes.
        craneA = &s.createObject("CraneA").add<CraneController>();
        craneB = &s.createObject("CraneB").add<CraneController>();
        craneA->setEnabled(false);
        craneB->setEnabled(false);
        auto& panelObj = s.createObject("Panel");
        panel = &panelObj.add<InfoPanelCrane>();
        // The panel runs no frames of its own here, yet the power script can still call it and
        // write its text and icon.
        panel->setEnabled(false);
        panel->textStartCrane = &s.createObject("StartText", &panelObj).add<Text>();
        panel->panelCraneImage = &s.createObject("PanelImage", &panelObj).add<Image>();
        panel->panelCraneImage->shown = false;

        auto& trailerObj = s.createObject("Trailer");
        trailer = &trailerObj.add<Trailer>();
        trailer->setEnabled(false);

        auto& p = s.createObject("Power").add<ONOFFTruckCrane>();
        power = &p;
        p.keyControllerScript = keys;
        p.startEngine = AudioClip{"start"};
        p.stopEngine = AudioClip{"stop"};
        p.turnIndicatorSound = AudioClip{"tick"};
        p.cameraCranTruck = orbitCam;
        p.camCabine = cabinCam;
        p.cameraOrbitCarScript = orbit;
        p.materialTruck = &s.material("truckPaint");
        p.materialCrane = &s.material("cranePaint");
        // Makes n lamps, each on its own object and switched off. The scene owns the lights; the
        // returned list just points at them.
        auto lights = [&](const char* name, int n) {
            std::vector<Light*> v;
            for (int i = 0; i < n; ++i) {
                auto& l = s.createObject(std::string(name) + std::to_string(i)).add<Light>();
                l.setEnabled(false);
                v.push_back(&l);
            }
            return v;
        };
        // One lamp more than the script switches, so the third shows that the rest of the list is
        // left alone.
        p.headlights_Truck = lights("HT", 3);
        p.headlights_Crane = lights("HC", 2);
        p.turnIndicatorTruck = lights("IT", 2);
        p.turnIndicatorCrane = lights("IC", 2);
        p.carControllerTruck = truck;
        p.carControllerCrane = crane;
        p.sound_Truck = truckSound;
        p.sound_Crane = craneSound;
        p.com1 = com1;
        p.dop1 = &s.createObject("dop1");
        p.dop2 = &s.createObject("dop2");
        p.trailer2 = &s.createObject("trailer2");
        p.trailer2->setActive(false);
        p.trailerTruck = trailer;
        p.trailer2Image = &s.createObject("T2Image").add<Image>();
        p.iconFrame = &s.createObject("T2Frame").add<Image>();
        p.trailer2Image->shown = p.iconFrame->shown = false;
        // The script holds two crane references that a scene may point at the same controller.
        // Here they differ: craneControllerScript is craneA and craneController is craneB.
        p.craneControllerScript = craneA;
        p.craneController = craneB;
        p.InfoPanelCraneScript = panel;
        p.headlightsImage = &s.createObject("HeadIcon").add<Image>();
        p.turnIndicatorImage = &s.createObject("TurnIcon").add<Image>();
        // The first frame runs the set-up of the objects before a test makes its first call.
        frame();
    }
    void frame() { rt.frame(1.0 / 60.0); }
    // Down and up each get a frame of their own, so the script sees one clear press and the key is
    // free for the next one.
    void press(Key k) {
        input().keyDown(k);
        frame();
        input().keyUp(k);
        frame();
    }
    void runFor(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product that falls just below a whole
        // number does not lose one: 0.4 s gives 24 frames.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i)
            frame();
    }
    static bool lit(const std::vector<Light*>& v, size_t i) { return v[i]->enabled(); }
    bool boxOn() const { return com1->get<BoxCollider>()->enabled(); }

    Runtime rt;
    KeyController* keys = nullptr;
    Camera* orbitCam = nullptr;
    Camera* cabinCam = nullptr;
    AudioSource* camAudio = nullptr;
    CameraOrbitCar* orbit = nullptr;
    CarControllerTruck* truck = nullptr;
    CarControllerCrane* crane = nullptr;
    AudioSource* truckSound = nullptr;
    AudioSource* craneSound = nullptr;
    SceneObject* com1 = nullptr;
    CraneController* craneA = nullptr;
    CraneController* craneB = nullptr;
    InfoPanelCrane* panel = nullptr;
    Trailer* trailer = nullptr;
    ONOFFTruckCrane* power = nullptr;
};

// StartTruck and StartCrane are toggles, and each refuses to start while the other engine runs. A
// refused call must leave the controller, the flags and the panel as they were.
TEST_F(PowerPanel, OneEngineAtATime) {
    power->StartTruck();
    EXPECT_TRUE(power->truckRunning());
    EXPECT_TRUE(truck->enabled());
    EXPECT_TRUE(truck->keyHorn_Bool);
    EXPECT_TRUE(boxOn());
    // The start also turns the orbit camera to the truck, and the crane's start further down turns
    // it to the crane.
    EXPECT_TRUE(orbit->cameraCraneTruck);

    power->StartCrane(); // refused while the truck runs
    EXPECT_FALSE(power->craneRunning());
    EXPECT_FALSE(crane->enabled());
    EXPECT_FALSE(panel->panelCraneImage->shown);

    // The second call stops the engine and takes back what the start switched on: controller, horn
    // permission and collider.
    power->StartTruck();
    EXPECT_FALSE(power->truckRunning());
    EXPECT_FALSE(truck->enabled());
    EXPECT_FALSE(truck->keyHorn_Bool);
    EXPECT_FALSE(boxOn());
    EXPECT_EQ(camAudio->lastOneShot().name, "stop");

    power->StartCrane();
    EXPECT_TRUE(power->craneRunning());
    EXPECT_TRUE(crane->enabled());
    EXPECT_TRUE(crane->keyHorn_Bool);
    EXPECT_FALSE(orbit->cameraCraneTruck);
    EXPECT_TRUE(panel->panelCraneImage->shown) << "the panel's icon flips at the crane's start";
    power->StartTruck(); // refused while the crane runs
    EXPECT_FALSE(power->truckRunning());
    power->StartCrane();
    EXPECT_FALSE(crane->enabled());
    EXPECT_FALSE(panel->panelCraneImage->shown) << "and back at its stop";
}

TEST_F(PowerPanel, StartSoundThenRunningSoundHalfASecondLater) {
    power->StartTruck();
    EXPECT_EQ(camAudio->oneShotCount(), 1);
    EXPECT_EQ(camAudio->lastOneShot().name, "start");
    // The running sound begins half a second after the start, so it is still silent at 0.4 s and
    // playing at 0.6 s.
    runFor(0.4);
    EXPECT_FALSE(truckSound->playing());
    runFor(0.2);
    EXPECT_TRUE(truckSound->playing());
    // Stopping also silences the running sound at once, without a delay.
    power->StartTruck();
    EXPECT_FALSE(truckSound->playing());
}

TEST_F(PowerPanel, QuickRestartStillGetsItsEngineSound) {
    power->StartTruck();
    runFor(0.2);
    // The stop comes at 0.2 s, while the delayed running sound is still waiting. Whatever that
    // wait leaves behind must not keep the next start from playing its sounds.
    power->StartTruck(); // stopped before the running sound began
    runFor(0.5);         // past the moment it would have begun
    power->StartTruck();
    EXPECT_EQ(camAudio->oneShotCount(), 3) << "start, stop, start";
    EXPECT_EQ(camAudio->lastOneShot().name, "start");
    // The new start counts its own half second, so the running sound is due well within these 0.6
    // s.
    runFor(0.6);
    EXPECT_TRUE(truckSound->playing());
}

TEST_F(PowerPanel, CraneModeByKeyNeedsTheCraneEngineAndTheStowedHook) {
    // The key needs both a running crane engine and a stowed hook; each condition is tried alone
    // before the two are met together.
    press(Key::K); // crane's engine off
    EXPECT_FALSE(power->craneModeOn());
    power->StartCrane();
    power->checkOoOffCraneTruck = false; // hook out
    press(Key::K);
    EXPECT_FALSE(power->craneModeOn());
    EXPECT_FALSE(craneA->onOffCrane_Bool);

    power->checkOoOffCraneTruck = true;
    // Entering crane mode writes through both crane references, blocks driving by setting
    // blockCarController to false, lowers the idle pitch to 0.75 and shows "D".
    press(Key::K);
    EXPECT_TRUE(power->craneModeOn());
    EXPECT_TRUE(craneA->onOffCrane_Bool);
    EXPECT_TRUE(craneB->onOffCrane_Bool);
    EXPECT_FALSE(crane->blockCarController);
    EXPECT_FLOAT_EQ(crane->minPitch, 0.75f);
    EXPECT_EQ(panel->textStartCrane->text, "D");

    // Held for many frames, still one switch.
    input().keyDown(Key::K);
    // These 30 frames with the key held would flip the mode again and again if the script asked
    // for a held key instead of a press.
    runFor(0.5);
    input().keyUp(Key::K);
    frame();
    EXPECT_FALSE(power->craneModeOn());
    EXPECT_FALSE(craneA->onOffCrane_Bool);
    // Leaving the mode undoes each of those writes: driving is allowed again, the idle pitch
    // returns to 1 and the text to "P".
    EXPECT_TRUE(crane->blockCarController);
    EXPECT_FLOAT_EQ(crane->minPitch, 1);
    EXPECT_EQ(panel->textStartCrane->text, "P");
}

TEST_F(PowerPanel, CraneModeButtonsActWithoutConditions) {
    // No engine is running, so the key would be refused here. The button methods make the same
    // switch without asking.
    power->vincaktif();
    EXPECT_TRUE(power->craneModeOn());
    EXPECT_TRUE(craneA->onOffCrane_Bool);
    EXPECT_FALSE(crane->blockCarController);
    power->vinckapali();
    EXPECT_FALSE(power->craneModeOn());
    EXPECT_FALSE(craneB->onOffCrane_Bool);
    EXPECT_EQ(panel->textStartCrane->text, "P");
}

TEST_F(PowerPanel, CraneEngineStopInCraneModeAndStartWithTheHookOut) {
    power->StartCrane();
    power->vincaktif();
    // This call stops the engine while crane mode is on. It does not leave the mode: the drive
    // block and the lowered pitch stay until vinckapali is called.
    power->StartCrane();
    EXPECT_FALSE(craneB->onOffCrane_Bool) << "the stop writes craneController";
    EXPECT_TRUE(craneA->onOffCrane_Bool) << "and leaves craneControllerScript";
    EXPECT_TRUE(power->craneModeOn());
    EXPECT_FALSE(crane->blockCarController);
    EXPECT_FLOAT_EQ(crane->minPitch, 0.75f);

    power->vinckapali();
    // This hook flag belongs to the crane controller and is read when the engine starts. It is
    // separate from checkOoOffCraneTruck, which guards the key.
    craneA->onHook_Bool = false;
    power->StartCrane();
    EXPECT_TRUE(craneA->onOffCrane_Bool) << "hook out: the controls come on without crane mode";
    EXPECT_FALSE(power->craneModeOn());
}

TEST_F(PowerPanel, HeadlightsToggleLightsOnlyARunningEngine) {
    // A colour the script never uses, so an untouched icon can be told from one that was written
    // again.
    power->headlightsImage->color = Color::bytes(1, 2, 3, 4);
    press(Key::L); // no engine: the toggle still flips
    EXPECT_FALSE(lit(power->headlights_Truck, 0));
    EXPECT_EQ(power->headlightsImage->color, Color::bytes(1, 2, 3, 4));
    // The second press switches the toggle off. Switching off needs no engine, so the icon is
    // dimmed even though no lamp was ever lit.
    press(Key::L);
    EXPECT_EQ(power->headlightsImage->color, kDim);

    power->StartTruck();
    // After two presses the toggle is off again, so this one switches on. With the truck running,
    // its lamps and its material are lit and the crane's are left dark.
    press(Key::L);
    EXPECT_TRUE(lit(power->headlights_Truck, 0));
    EXPECT_TRUE(lit(power->headlights_Truck, 1));
    EXPECT_FALSE(lit(power->headlights_Truck, 2)) << "only the first two";
    EXPECT_FALSE(lit(power->headlights_Crane, 0));
    EXPECT_TRUE(power->materialTruck->emission());
    EXPECT_FALSE(power->materialCrane->emission());
    EXPECT_EQ(power->headlightsImage->color, kFull);

    power->StartTruck(); // engine off: lamps stay lit
    EXPECT_TRUE(lit(power->headlights_Truck, 0));
    // The toggle was still on, so this press takes the off path, which clears lamps and emission
    // with the engine stopped.
    press(Key::L);
    EXPECT_FALSE(lit(power->headlights_Truck, 0));
    EXPECT_FALSE(power->materialTruck->emission());
}

TEST_F(PowerPanel, IndicatorsBlinkWhileAnEngineRuns) {
    press(Key::T); // no engine: refused
    EXPECT_FALSE(power->routineRunning("TurnIndicatorIE"));

    power->StartTruck();
    input().keyDown(Key::T);
    // The first tick comes in the frame of the press, with no wait before the lamps light.
    frame();
    EXPECT_TRUE(lit(power->turnIndicatorTruck, 0));
    EXPECT_TRUE(lit(power->turnIndicatorTruck, 1));
    EXPECT_FALSE(lit(power->turnIndicatorCrane, 0));
    EXPECT_EQ(power->turnIndicatorImage->color, kDim) << "dim while lit";
    // The tick sound is set as the source's clip and played, not as a one-shot, so it can be
    // stopped with the indicators.
    EXPECT_EQ(camAudio->clip.name, "tick");
    EXPECT_TRUE(camAudio->playing());
    input().keyUp(Key::T);
    // The lamps are still lit after 0.3 s, dark 0.1 s later and lit again after another 0.35 s,
    // which brackets the time between ticks.
    runFor(0.3);
    EXPECT_TRUE(lit(power->turnIndicatorTruck, 0));
    runFor(0.1);
    EXPECT_FALSE(lit(power->turnIndicatorTruck, 0));
    EXPECT_EQ(power->turnIndicatorImage->color, kFull);
    runFor(0.35);
    EXPECT_TRUE(lit(power->turnIndicatorTruck, 0));

    // Engine stopped: the routine ticks on, no lamp lights.
    power->StartTruck();
    // Long enough for a tick that would light the lamps, so the dark lamps below are due to the
    // stopped engine and not to the blink phase.
    runFor(0.7);
    EXPECT_TRUE(power->routineRunning("TurnIndicatorIE"));
    EXPECT_FALSE(lit(power->turnIndicatorTruck, 0));
    // The key still stops it.
    press(Key::T);
    EXPECT_FALSE(power->routineRunning("TurnIndicatorIE"));
    EXPECT_FALSE(camAudio->playing());
    EXPECT_EQ(power->turnIndicatorImage->color, kDim);
}

TEST_F(PowerPanel, BlinkPhaseCarriesOverARestart) {
    power->StartTruck();
    press(Key::T); // first tick lights the lamps
    // Stopping switches the lamps off but does not reset the phase. The "on" tick has already
    // turned it, so the next tick is an "off" one.
    press(Key::T); // stopped right after the "on" tick
    EXPECT_FALSE(lit(power->turnIndicatorTruck, 0));
    EXPECT_FALSE(power->blinkPhaseOn());
    input().keyDown(Key::T);
    // The first tick of the new run therefore gives dark lamps and the full icon, the reverse of a
    // first start.
    frame();
    EXPECT_FALSE(lit(power->turnIndicatorTruck, 0)) << "the first tick of the new run switches off";
    EXPECT_EQ(power->turnIndicatorImage->color, kFull);
    input().keyUp(Key::T);
    // The following tick lights the lamps, so a restart after an odd number of ticks lights up one
    // tick late.
    runFor(0.4);
    EXPECT_TRUE(lit(power->turnIndicatorTruck, 0));
}

TEST_F(PowerPanel, CabinCameraOnlyWhileTheTruckIsOff) {
    press(Key::C);
    EXPECT_TRUE(power->cabinCameraActive());
    EXPECT_TRUE(cabinCam->enabled());
    EXPECT_FALSE(orbitCam->enabled());
    // Starting the truck does not change the camera by itself; the cabin view stays until the key
    // is pressed.
    power->StartTruck();
    press(Key::C); // back to orbit always
    EXPECT_FALSE(power->cabinCameraActive());
    EXPECT_TRUE(orbitCam->enabled());
    EXPECT_FALSE(cabinCam->enabled());
    press(Key::C); // refused while the truck runs
    EXPECT_FALSE(power->cabinCameraActive());
    EXPECT_TRUE(orbitCam->enabled());
}

TEST_F(PowerPanel, CameraButtonSwitchesEvenWhileTheTruckRuns) {
    power->StartTruck();
    power->SwitchCamera();
    EXPECT_TRUE(power->cabinCameraActive());
    EXPECT_TRUE(cabinCam->enabled());
    EXPECT_FALSE(orbitCam->enabled());
    press(Key::C); // the key and the button share one state: the key goes back to orbit
    EXPECT_FALSE(power->cabinCameraActive());
    EXPECT_TRUE(orbitCam->enabled());
    power->SwitchCamera();
    power->SwitchCamera();
    EXPECT_FALSE(power->cabinCameraActive());
    EXPECT_TRUE(orbitCam->enabled());
    EXPECT_FALSE(cabinCam->enabled());
}

TEST_F(PowerPanel, SecondTrailerAndItsIcon) {
    // Both calls are refused without a running truck, and a refused call writes nothing to the
    // log.
    power->OnTrailer2(); // truck off
    power->OnImageOnTraile();
    EXPECT_FALSE(power->secondTrailerShown());
    EXPECT_FALSE(power->trailer2Image->shown);
    EXPECT_TRUE(log::lines().empty());

    power->StartTruck();
    // False means coupled, as in the trailer's own script, so the second trailer cannot be shown
    // while the first one is attached.
    trailer->key_joinTrailer_Bool = false; // coupled: refused
    power->OnTrailer2();
    EXPECT_FALSE(power->secondTrailerShown());
    trailer->key_joinTrailer_Bool = true;
    // Showing the trailer hides dop1 and dop2, and hiding it brings them back.
    power->OnTrailer2();
    EXPECT_TRUE(power->secondTrailerShown());
    EXPECT_TRUE(power->trailer2->activeSelf());
    EXPECT_FALSE(power->dop1->activeSelf());
    EXPECT_FALSE(power->dop2->activeSelf());
    // The icon call follows the trailer's current state, so it has to come after OnTrailer2 to
    // show the new one.
    power->OnImageOnTraile();
    EXPECT_TRUE(power->trailer2Image->shown);
    EXPECT_TRUE(power->iconFrame->shown);

    power->StartTruck(); // hiding needs no engine
    // The same method now hides the trailer, and this direction works with the engine off.
    power->OnTrailer2();
    power->OnImageOnTraile();
    EXPECT_FALSE(power->trailer2->activeSelf());
    EXPECT_TRUE(power->dop1->activeSelf());
    EXPECT_FALSE(power->iconFrame->shown);
    // One line for showing and one for hiding; the refused calls in between added none. The size
    // is asserted first because the lines are then read by index.
    ASSERT_EQ(log::lines().size(), 2u);
    EXPECT_EQ(log::lines()[0].text, "acti");
    EXPECT_EQ(log::lines()[1].text, "kapatti");
    EXPECT_EQ(log::lines()[1].channel, LogChannel::Debug);
}

} // namespace

TEST_F(PowerPanel, EachEngineButtonIsLitWhileItsEngineRuns) {
    Button* buttons[2];
    EngineLamp* lamps[2];
    for (int i = 0; i < 2; ++i) {
        auto& o = rt.scene().createObject(i ? "CraneButton" : "TruckButton");
        buttons[i] = &o.add<Button>();
        lamps[i] = &o.add<EngineLamp>();
        lamps[i]->power = power;
        lamps[i]->crane = i == 1;
    }
    const Color off = buttons[0]->color;
    frame();
    EXPECT_EQ(buttons[0]->color, off);
    power->StartTruck();
    frame();
    EXPECT_EQ(buttons[0]->color, lamps[0]->onColor);
    EXPECT_EQ(buttons[1]->color, off);
    power->StartTruck();
    power->StartCrane();
    frame();
    EXPECT_EQ(buttons[0]->color, off);
    EXPECT_EQ(buttons[1]->color, lamps[1]->onColor);
}
