#include "vehicles/ONOFFTruckCrane.h"

#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "vehicles/CameraOrbitCar.h"
#include "vehicles/CarControllerCrane.h"
#include "vehicles/CarControllerTruck.h"
#include "vehicles/CraneLinks.h"
#include "vehicles/KeyController.h"
#include "vehicles/Trailer.h"

namespace {

// The two colours differ only in alpha, so dimming an icon makes it mostly transparent.
const hy::Color kIconFull = hy::Color::bytes(255, 255, 255, 255);
const hy::Color kIconDim = hy::Color::bytes(255, 255, 255, 50);

// These helpers skip null, so a reference left unset in the scene drops only its own effect and
// the rest of the handler still runs.
void enable(hy::Component* c, bool on) {
    if (c) c->setEnabled(on);
}
void setColor(hy::Image* img, hy::Color c) {
    if (img) img->color = c;
}
void setShown(hy::Image* img, bool on) {
    if (img) img->shown = on;
}
void setActive(hy::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}
// The headlight arrays switch only their first two lamps.
void firstTwo(const std::vector<hy::Light*>& lights, bool on) {
    for (size_t i = 0; i < lights.size() && i < 2; ++i)
        enable(lights[i], on);
}
void all(const std::vector<hy::Light*>& lights, bool on) {
    for (hy::Light* l : lights)
        enable(l, on);
}
void setBoxCollider(hy::SceneObject* o, bool on) {
    if (o) enable(o->get<hy::BoxCollider>(), on);
}
void playOnce(hy::AudioSource* s, const hy::AudioClip& clip) {
    if (s) s->playOneShot(clip, 1);
}

} // namespace

// The outside camera's source carries the engine start and stop sounds as well as the turn signal.
// It is null when that camera is unset, so callers test it.
hy::AudioSource* ONOFFTruckCrane::cameraAudio() const {
    return cameraCranTruck ? cameraCranTruck->object().get<hy::AudioSource>() : nullptr;
}

void ONOFFTruckCrane::onFrame() {
    const KeyController* k = keyControllerScript;
    if (!k) return;
    const hy::Input& in = hy::input();

    // onCameraCabine_Bool is true while the outside camera is in use. Going to the cabin needs the
    // truck's engine off, but coming back has no such condition. The else matters: the first
    // branch flips the flag, and a separate second test would undo the change on the same press.
    if (in.pressed(k->cameraCraneA_B) && onCameraCabine_Bool && onBlockTruck_Bool) {
        enable(cameraCranTruck, false);
        enable(camCabine, true);
        onCameraCabine_Bool = false;
    } else if (in.pressed(k->cameraCraneA_B) && !onCameraCabine_Bool) {
        enable(cameraCranTruck, true);
        enable(camCabine, false);
        onCameraCabine_Bool = true;
    }

    // keyHeadlights_Bool is true when the next press should switch on.
    if (in.pressed(k->headlinghts) && keyHeadlights_Bool) {
        HeadlightsON();
        keyHeadlights_Bool = false;
    } else if (in.pressed(k->headlinghts) && !keyHeadlights_Bool) {
        HeadlightsOFF();
        keyHeadlights_Bool = true;
    }

    // Starting needs a running engine, which turnIndicatorIE_Start_Bool reports; stopping does
    // not, so the signal can still be ended after the engine is off.
    if (in.pressed(k->turning) && keyTurnIndicator_Bool && turnIndicatorIE_Start_Bool) {
        startRoutine("TurnIndicatorIE", TurnIndicatorIE());
        if (auto* s = cameraAudio()) {
            s->clip = turnIndicatorSound;
            s->play();
        }
        keyTurnIndicator_Bool = false;
    } else if (in.pressed(k->turning) && !keyTurnIndicator_Bool) {
        // The routine may be stopped in its lit phase, so the lamps have to be put out here;
        // nothing else would do it once the blinking ends.
        stopRoutine("TurnIndicatorIE");
        setColor(turnIndicatorImage, kIconDim);
        if (auto* s = cameraAudio()) s->stop();
        all(turnIndicatorTruck, false);
        all(turnIndicatorCrane, false);
        keyTurnIndicator_Bool = true;
    }

    // Works only while the crane's engine runs. keyOnCrane_Bool holds the mode that this press
    // will set.
    if (in.pressed(k->onOffCrane) && !startCrane_Bool && checkOoOffCraneTruck) craneMode(keyOnCrane_Bool);
}

// The camera button: orbit and cab in turn. Unlike the key it also works while the truck
// runs, since a player on a touch screen has no other way to the cab view.
void ONOFFTruckCrane::SwitchCamera() {
    enable(cameraCranTruck, !onCameraCabine_Bool);
    enable(camCabine, onCameraCabine_Bool);
    onCameraCabine_Bool = !onCameraCabine_Bool;
}

void ONOFFTruckCrane::craneMode(bool on) {
    if (craneControllerScript) craneControllerScript->setCraneMode(on);
    if (carControllerCrane) {
        carControllerCrane->blockCarController = !on;
        carControllerCrane->minPitch = on ? 0.75f : 1.0f;
    }
    if (craneController) craneController->setCraneMode(on);
    if (InfoPanelCraneScript) InfoPanelCraneScript->StartCraneText();
    keyOnCrane_Bool = !on;
}

void ONOFFTruckCrane::vincaktif() {
    craneMode(true);
}
void ONOFFTruckCrane::vinckapali() {
    craneMode(false);
}

// Starts the truck when startTruck_Bool is true and stops it otherwise. A refused start returns
// before anything changes, so the same call can be repeated once the crane is off.
void ONOFFTruckCrane::StartTruck() {
    if (startTruck_Bool) {
        if (!onBlockCrane_Bool) return;
        startRoutine("StartEngineIE", StartEngineIE());
        startEngineIE_Sound_Truck = true;
        // From here until the stop branch sets it again, this flag makes StartCrane refuse and
        // keeps the cabin camera from being chosen.
        onBlockTruck_Bool = false;
        enable(carControllerTruck, true);
        setBoxCollider(com1, true);
        if (carControllerTruck) carControllerTruck->keyHorn_Bool = true;
        startTruck_Bool = false;
        if (cameraOrbitCarScript) cameraOrbitCarScript->cameraCraneTruck = true;
        turnIndicatorIE_Start_Bool = true;
    } else {
        enable(carControllerTruck, false);
        startEngineIE_Sound_Truck = false;
        // The routine clears this flag when it finishes; without setting it again the next start
        // would be silent.
        startEngineIE_Bool = true;
        // A start sound still waiting must not clear the flag the next start needs.
        stopRoutine("StartEngineIE");
        setBoxCollider(com1, false);
        if (sound_Truck) sound_Truck->stop();
        playOnce(cameraAudio(), stopEngine);
        onBlockTruck_Bool = true;
        if (carControllerTruck) carControllerTruck->keyHorn_Bool = false;
        startTruck_Bool = true;
        turnIndicatorIE_Start_Bool = false;
    }
}

void ONOFFTruckCrane::StartCrane() {
    if (startCrane_Bool) {
        if (!onBlockTruck_Bool) return;
        startRoutine("StartEngineIE", StartEngineIE());
        startEngineIE_Sound_Crane = true;
        onBlockCrane_Bool = false;
        enable(carControllerCrane, true);
        if (carControllerCrane) carControllerCrane->keyHorn_Bool = true;
        turnIndicatorIE_Start_Bool = true;
        if (cameraOrbitCarScript) cameraOrbitCarScript->cameraCraneTruck = false;
        if (InfoPanelCraneScript) {
            InfoPanelCraneScript->PanelCrane();
            InfoPanelCraneScript->IconPanelCrane();
        }
        if (craneControllerScript && !craneControllerScript->hookStowed())
            craneControllerScript->setCraneMode(true);
        startCrane_Bool = false;
    } else {
        enable(carControllerCrane, false);
        startEngineIE_Sound_Crane = false;
        startEngineIE_Bool = true;
        stopRoutine("StartEngineIE");
        if (sound_Crane) sound_Crane->stop();
        playOnce(cameraAudio(), stopEngine);
        onBlockCrane_Bool = true;
        if (carControllerCrane) carControllerCrane->keyHorn_Bool = false;
        turnIndicatorIE_Start_Bool = false;
        if (craneController) craneController->setCraneMode(false);
        if (InfoPanelCraneScript) {
            InfoPanelCraneScript->PanelCrane();
            InfoPanelCraneScript->IconPanelCrane();
        }
        startCrane_Bool = true;
    }
}

void ONOFFTruckCrane::CheckONHook() {
    if (craneControllerScript && !craneControllerScript->hookStowed())
        craneControllerScript->setCraneMode(true);
}

hy::Routine ONOFFTruckCrane::StartEngineIE() {
    // Lets the starting sound play once per engine start: the flag is cleared at the end and set
    // again by either stop branch.
    if (!startEngineIE_Bool) co_return;
    playOnce(cameraAudio(), startEngine);
    co_await hy::wait(0.5);
    // Read after the wait: the handler that started this has set them by now.
    if (startEngineIE_Sound_Truck && sound_Truck) sound_Truck->play();
    if (startEngineIE_Sound_Crane && sound_Crane) sound_Crane->play();
    startEngineIE_Bool = false;
}

// Lights only machines whose engine runs, and the icon brightens only if at least one does. The
// material keyword makes the lamp surfaces glow along with the lights.
void ONOFFTruckCrane::HeadlightsON() {
    if (!startTruck_Bool) {
        firstTwo(headlights_Truck, true);
        if (materialTruck) materialTruck->enableKeyword("_EMISSION");
        setColor(headlightsImage, kIconFull);
    }
    if (!startCrane_Bool) {
        firstTwo(headlights_Crane, true);
        if (materialCrane) materialCrane->enableKeyword("_EMISSION");
        setColor(headlightsImage, kIconFull);
    }
}

// Does not ask which engine runs, so lamps lit before an engine was stopped can still be put out.
void ONOFFTruckCrane::HeadlightsOFF() {
    firstTwo(headlights_Truck, false);
    firstTwo(headlights_Crane, false);
    if (materialTruck) materialTruck->disableKeyword("_EMISSION");
    if (materialCrane) materialCrane->disableKeyword("_EMISSION");
    setColor(headlightsImage, kIconDim);
}

hy::Routine ONOFFTruckCrane::TurnIndicatorIE() {
    // Has no end of its own and blinks until stopRoutine is called with its name. One call
    // switches on and the next off, so a full blink takes about 0.7 s.
    for (;;) {
        TurnIndicatorIEOn();
        co_await hy::wait(0.35);
    }
}

void ONOFFTruckCrane::TurnIndicatorIEOn() {
    // The flag is true when this call should light the lamps. Lighting asks which engine runs but
    // putting out does not, so lamps lit just before an engine stop still go dark on the next
    // call.
    if (turnIndicatorIE_Bool) {
        // The icon dims while the lamps are lit.
        setColor(turnIndicatorImage, kIconDim);
        if (!startTruck_Bool) all(turnIndicatorTruck, true);
        if (!startCrane_Bool) all(turnIndicatorCrane, true);
        turnIndicatorIE_Bool = false;
    } else {
        setColor(turnIndicatorImage, kIconFull);
        all(turnIndicatorTruck, false);
        all(turnIndicatorCrane, false);
        turnIndicatorIE_Bool = true;
    }
}

// Swaps dop1 and dop2 for trailer2 and back on alternate calls. The swap in needs the truck
// running and key_joinTrailer_Bool set on the trailer; the swap back has no condition.
void ONOFFTruckCrane::OnTrailer2() {
    if (OnTrailer2_Bool) {
        if (!startTruck_Bool && trailerTruck && trailerTruck->key_joinTrailer_Bool) {
            setActive(dop1, false);
            setActive(dop2, false);
            setActive(trailer2, true);
            // Flipped only after a swap, so a refused call leaves the next one trying the same
            // thing again.
            OnTrailer2_Bool = false;
            hy::log::debug("acti");
        }
    } else {
        setActive(dop1, true);
        setActive(dop2, true);
        setActive(trailer2, false);
        OnTrailer2_Bool = true;
        hy::log::debug("kapatti");
    }
}

// Toggles the two trailer images in the same way, but showing them needs only a running truck, and
// hiding them needs nothing.
void ONOFFTruckCrane::OnImageOnTraile() {
    if (OnImageOnTraile2) {
        if (!startTruck_Bool) {
            setShown(trailer2Image, true);
            setShown(iconFrame, true);
            OnImageOnTraile2 = false;
        }
    } else {
        setShown(trailer2Image, false);
        setShown(iconFrame, false);
        OnImageOnTraile2 = true;
    }
}

HY_REGISTER(ONOFFTruckCrane) {
    using C = ONOFFTruckCrane;
    t.field("keyControllerScript", &C::keyControllerScript)
        .required()
        .field("startEngine", &C::startEngine)
        .field("stopEngine", &C::stopEngine)
        .field("startEngineIE_Bool", &C::startEngineIE_Bool)
        .field("cameraCranTruck", &C::cameraCranTruck)
        .field("camCabine", &C::camCabine)
        .field("cameraOrbitCarScript", &C::cameraOrbitCarScript)
        .field("materialTruck", &C::materialTruck)
        .field("headlights_Truck", &C::headlights_Truck)
        .field("turnIndicatorTruck", &C::turnIndicatorTruck)
        .field("carControllerTruck", &C::carControllerTruck)
        .field("sound_Truck", &C::sound_Truck)
        .field("startEngineIE_Sound_Truck", &C::startEngineIE_Sound_Truck)
        .field("startTruck_Bool", &C::startTruck_Bool)
        .field("onBlockTruck_Bool", &C::onBlockTruck_Bool)
        .field("com1", &C::com1)
        .field("dop1", &C::dop1)
        .field("dop2", &C::dop2)
        .field("trailer2", &C::trailer2)
        .field("OnTrailer2_Bool", &C::OnTrailer2_Bool)
        .field("trailerTruck", &C::trailerTruck)
        .field("trailer2Image", &C::trailer2Image)
        .field("iconFrame", &C::iconFrame)
        .field("OnImageOnTraile2", &C::OnImageOnTraile2)
        .field("materialCrane", &C::materialCrane)
        .field("headlights_Crane", &C::headlights_Crane)
        .field("turnIndicatorCrane", &C::turnIndicatorCrane)
        .field("carControllerCrane", &C::carControllerCrane)
        .field("sound_Crane", &C::sound_Crane)
        .field("startEngineIE_Sound_Crane", &C::startEngineIE_Sound_Crane)
        .field("startCrane_Bool", &C::startCrane_Bool)
        .field("onBlockCrane_Bool", &C::onBlockCrane_Bool)
        .field("keyOnCrane_Bool", &C::keyOnCrane_Bool)
        .field("craneControllerScript", &C::craneControllerScript)
        .field("onCameraCabine_Bool", &C::onCameraCabine_Bool)
        .field("checkOoOffCraneTruck", &C::checkOoOffCraneTruck)
        .field("headlightsImage", &C::headlightsImage)
        .field("turnIndicatorImage", &C::turnIndicatorImage)
        .field("keyHeadlights_Bool", &C::keyHeadlights_Bool)
        .field("keyTurnIndicator_Bool", &C::keyTurnIndicator_Bool)
        .field("turnIndicatorSound", &C::turnIndicatorSound)
        .field("turnIndicatorIE_Bool", &C::turnIndicatorIE_Bool)
        .field("turnIndicatorIE_Start_Bool", &C::turnIndicatorIE_Start_Bool)
        .field("craneController", &C::craneController)
        .field("InfoPanelCraneScript", &C::InfoPanelCraneScript)
        .handler("StartTruck", &C::StartTruck)
        .handler("StartCrane", &C::StartCrane)
        .handler("HeadlightsON", &C::HeadlightsON)
        .handler("HeadlightsOFF", &C::HeadlightsOFF)
        .handler("TurnIndicatorIEOn", &C::TurnIndicatorIEOn)
        .handler("OnTrailer2", &C::OnTrailer2)
        .handler("OnImageOnTraile", &C::OnImageOnTraile)
        .handler("CheckONHook", &C::CheckONHook)
        .handler("vincaktif", &C::vincaktif)
        .handler("vinckapali", &C::vinckapali)
        .handler("SwitchCamera", &C::SwitchCamera);
}
