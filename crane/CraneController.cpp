#include "crane/CraneController.h"

#include "crane/HookCrane.h"
#include "crane/InfoPanelCrane.h"
#include "crane/LoadChart.h"
#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "vehicles/CarControllerCrane.h"
#include "vehicles/KeyController.h"
#include "vehicles/ONOFFTruckCrane.h"

#include <algorithm>
#include <cmath>
#include <vector>

using hy::Vec3;

namespace {

bool held(hy::Key k) {
    return hy::input().held(k);
}
bool pressed(hy::Key k) {
    return hy::input().pressed(k);
}
float dt() {
    return hy::time().delta();
}

// The step length is speed times frame time, so travel per second does not depend on the frame
// rate: 0.5 m/s over a 0.02 s frame gives 0.01 m. Positions are local, so a part keeps its travel
// relative to its parent while the crane turns. A null part is skipped.
void stepTowards(hy::Transform* part, Vec3 target, float speed) {
    if (part) part->setLocalPosition(hy::moveTowards(part->localPosition(), target, speed * dt()));
}

// With the line or either end missing, the points from the last drawing stay as they were. The
// count is set before the points are written because indices 0 and 1 must exist by then.
void drawLine(hy::PolylineRenderer* line, const hy::Transform* a, const hy::Transform* b) {
    if (!line || !a || !b) return;
    line->setPositionCount(2);
    line->positions[0] = a->position();
    line->positions[1] = b->position();
}

} // namespace

HY_REGISTER(CraneController) {
    using C = CraneController;
    t.field("keyControllerScript", &C::keyControllerScript)
        .required()
        .field("oNOFFTruckCraneScripr", &C::oNOFFTruckCraneScripr)
        .field("InfoPanelCraneScript", &C::InfoPanelCraneScript)
        .field("carControllerCraneScript", &C::carControllerCraneScript)
        .field("ratedCapacityLimiter", &C::ratedCapacityLimiter)
        .field("limiterLoad", &C::limiterLoad)
        .field("limiterRadius", &C::limiterRadius)
        .field("limiterPercent", &C::limiterPercent)
        .field("rotationCrane", &C::rotationCrane)
        .required()
        .field("speedRotationCrane", &C::speedRotationCrane)
        .field("arrow0", &C::arrow0)
        .field("minValueArrow0", &C::minValueArrow0)
        .field("maxValueArrow0", &C::maxValueArrow0)
        .field("speedArrow0", &C::speedArrow0)
        .field("myRotationArrow0", &C::myRotationArrow0)
        .field("pisA", &C::pisA)
        .field("pisB", &C::pisB)
        .field("arrowFor", &C::arrowFor);
    for (size_t i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        t.property<Vec3>(
             "forArrow_" + n, [i](const C& c) { return c.forArrow[i]; },
             [i](C& c, const Vec3& v) { c.forArrow[i] = v; })
            .property<Vec3>(
                "backArrow_" + n, [i](const C& c) { return c.backArrow[i]; },
                [i](C& c, const Vec3& v) { c.backArrow[i] = v; });
    }
    t.field("speedArrowFor", &C::speedArrowFor)
        .field("arrowFor_Bool", &C::arrowFor_Bool)
        .field("onHook_Bool", &C::onHook_Bool)
        .field("arrowToHook", &C::arrowToHook)
        .field("dopCable", &C::dopCable)
        .field("hook", &C::hook)
        .field("onHookPoint", &C::onHookPoint)
        .field("limitHook", &C::limitHook)
        .field("stopHook", &C::stopHook)
        .field("speedHoock", &C::speedHoock)
        .field("hookCraneScript", &C::hookCraneScript)
        .field("startArrow_Bool", &C::startArrow_Bool)
        .field("rackFL", &C::rackFL)
        .field("uPRackFL", &C::uPRackFL)
        .field("downRackFL", &C::downRackFL)
        .field("rackFL_Bool", &C::rackFL_Bool)
        .field("rackFR", &C::rackFR)
        .field("uPRackFR", &C::uPRackFR)
        .field("downRackFR", &C::downRackFR)
        .field("rackFR_Bool", &C::rackFR_Bool)
        .field("rackBL", &C::rackBL)
        .field("uPRackBL", &C::uPRackBL)
        .field("downRackBL", &C::downRackBL)
        .field("rackBL_Bool", &C::rackBL_Bool)
        .field("rackBR", &C::rackBR)
        .field("uPRackBR", &C::uPRackBR)
        .field("downRackBR", &C::downRackBR)
        .field("rackBR_Bool", &C::rackBR_Bool)
        .field("supportFL", &C::supportFL)
        .field("forSupportFL", &C::forSupportFL)
        .field("backSupportFL", &C::backSupportFL)
        .field("supportFL_Bool", &C::supportFL_Bool)
        .field("supportFR", &C::supportFR)
        .field("forSupportFR", &C::forSupportFR)
        .field("backSupportFR", &C::backSupportFR)
        .field("supportFR_Bool", &C::supportFR_Bool)
        .field("supportBL", &C::supportBL)
        .field("forSupportBL", &C::forSupportBL)
        .field("backSupportBL", &C::backSupportBL)
        .field("supportBL_Bool", &C::supportBL_Bool)
        .field("supportBR", &C::supportBR)
        .field("forSupportBR", &C::forSupportBR)
        .field("backSupportBR", &C::backSupportBR)
        .field("supportBR_Bool", &C::supportBR_Bool)
        .field("speedRack", &C::speedRack)
        .field("speedSupport", &C::speedSupport)
        .field("onOffCrane_Bool", &C::onOffCrane_Bool)
        .field("cableArrow1", &C::cableArrow1)
        .field("cableHook1", &C::cableHook1)
        .field("cableHook2", &C::cableHook2)
        .field("cableHook3", &C::cableHook3)
        .field("cableHook4", &C::cableHook4)
        .field("pointCable_1A", &C::pointCable_1A)
        .field("pointCable_2A", &C::pointCable_2A)
        .field("pointHook1A", &C::pointHook1A)
        .field("pointHook2A", &C::pointHook2A)
        .field("pointHook1B", &C::pointHook1B)
        .field("pointHook2B", &C::pointHook2B)
        .field("pointHook1C", &C::pointHook1C)
        .field("pointHook2C", &C::pointHook2C)
        .field("pointHook1D", &C::pointHook1D)
        .field("pointHook2D", &C::pointHook2D)
        .field("kolindir", &C::kolindir)
        .field("kolkaldir", &C::kolkaldir)
        .field("kabinsag", &C::kabinsag)
        .field("kabinsol", &C::kabinsol)
        .field("halatindir", &C::halatindir)
        .field("halatkaldir", &C::halatkaldir)
        .field("koluzat", &C::koluzat)
        .field("kolkisalt", &C::kolkisalt)
        .field("ayaklarac", &C::ayaklarac)
        .field("ayaklarkapat", &C::ayaklarkapat)
        .field("ayakgenislet", &C::ayakgenislet)
        .field("ayakdaralt", &C::ayakdaralt);
    t.handler("koluindir", &C::koluindir)
        .handler("kolindirdur", &C::kolindirdur)
        .handler("kolukaldir", &C::kolukaldir)
        .handler("kolkaldirdur", &C::kolkaldirdur)
        .handler("kabinsagac", &C::kabinsagac)
        .handler("kabinsagacdur", &C::kabinsagacdur)
        .handler("kabinsolac", &C::kabinsolac)
        .handler("kabinsolacdur", &C::kabinsolacdur)
        .handler("halatindirac", &C::halatindirac)
        .handler("halatindiracdur", &C::halatindiracdur)
        .handler("halatkaldirac", &C::halatkaldirac)
        .handler("halatkaldiracdur", &C::halatkaldiracdur)
        .handler("koluzatac", &C::koluzatac)
        .handler("koluzaltdur", &C::koluzaltdur)
        .handler("kolkisaltac", &C::kolkisaltac)
        .handler("kolkisaltdur", &C::kolkisaltdur)
        .handler("ayaklariactir", &C::ayaklariactir)
        .handler("ayaklaractirdur", &C::ayaklaractirdur)
        .handler("ayaklarikapattir", &C::ayaklarikapattir)
        .handler("ayaklarkapattirdur", &C::ayaklarkapattirdur)
        .handler("ayakgenisac", &C::ayakgenisac)
        .handler("ayakgenisacdur", &C::ayakgenisacdur)
        .handler("ayakdaraltkapat", &C::ayakdaraltkapat)
        .handler("ayakdaraltkapatdur", &C::ayakdaraltkapatdur)
        .handler("hokac", &C::hokac)
        .handler("hokkapat", &C::hokkapat)
        .handler("OnOffHook", &C::OnOffHook)
        .handler("hookRelease", &C::hookRelease)
        .handler("hookStow", &C::hookStow)
        .handler("Arron0UP", &C::Arron0UP)
        .handler("Arron0DOWN", &C::Arron0DOWN)
        .handler("ArrowFor", &C::ArrowFor)
        .handler("SoundPitchCraneON", &C::SoundPitchCraneON)
        .handler("CheckIsKin", &C::CheckIsKin)
        .handler("RackFL", &C::RackFL)
        .handler("RackFR", &C::RackFR)
        .handler("RackBL", &C::RackBL)
        .handler("RackBR", &C::RackBR)
        .handler("SupportFL", &C::SupportFL)
        .handler("SupportFR", &C::SupportFR)
        .handler("SupportBL", &C::SupportBL)
        .handler("SupportBR", &C::SupportBR)
        .handler("ArrowCableLine", &C::ArrowCableLine)
        .handler("HookCableLine1", &C::HookCableLine1)
        .handler("HookCableLine2", &C::HookCableLine2)
        .handler("HookCableLine3", &C::HookCableLine3)
        .handler("HookCableLine4", &C::HookCableLine4);
}

// The angles are read once and kept, so later boom steps change x and write back the starting y
// and z. A starting x outside the limits stays until the first boom step clamps it.
void CraneController::onStart() {
    if (arrow0) myRotationArrow0 = arrow0->localEuler();
}

void CraneController::onFrame() {
    readLimiter();
    // Button-driven motions first, in a fixed order; they ignore every gate but the limiter's.
    if (ayakgenislet) ayaksistemgenislet();
    if (ayakdaralt) ayaksistemdaralt();
    if (ayaklarac) ayaksistemac();
    if (ayaklarkapat) ayaksistemkapat();
    if (koluzat) kolsistemuzat();
    if (kolkisalt) kolsistemkisalt();
    if (kolindir) kolsistemindir();
    if (kolkaldir) kolsistemkaldir();
    if (kabinsag) kabinsagcalistir();
    if (kabinsol) kabinsolcalistir();
    if (halatindir) halatsistemindir();
    if (halatkaldir) halatsistemkaldir();
    CheckIsKin();
    ArrowCableLine();
    HookCableLine1();
    HookCableLine2();
    HookCableLine3();
    HookCableLine4();
    // Tested once before the keys, so keyboard haul-in ends at most one step below 0.
    stopHook = ropeCanHaulIn();
    keyStages();
}

void CraneController::keyStages() {
    const KeyController* k = keyControllerScript;
    if (!k) return;
    const bool live = onOffCrane_Bool && startArrow_Bool;

    if (live && held(k->rotationCraneLeft))
        slewStep(+1);
    else if (live && held(k->rotationCraneRight))
        slewStep(-1);

    if (live && held(k->arrowUp))
        boomStep(true);
    else if (live && held(k->arrowDown))
        boomStep(false);

    if (live && held(k->arrowForward_A) && held(k->arrow_AB))
        telescopeStep(true);
    else if (live && held(k->arrowBack_B) && held(k->arrow_AB))
        telescopeStep(false);

    if (live && held(k->hookUp_A) && held(k->hook_AB))
        winchStep(+1);
    else if (live && stopHook && held(k->hookDown_B) && held(k->hook_AB))
        halatsistemkaldir();

    if (pressed(k->onOffHook)) {
        if (onHook_Bool && onOffCrane_Bool)
            hookRelease();
        else
            hookStow();
    }

    if (onOffCrane_Bool) outriggerKeys();
}

// Follows the key map without testing it. keyStages has already returned if it is null, and any
// further caller has to ensure the same.
void CraneController::outriggerKeys() {
    const KeyController* k = keyControllerScript;
    // One row ties a leg's keys to its direction flag and its step method, so both loops treat the
    // four legs alike. The flag pointer leads into this object, so the direction outlives the
    // table, which is rebuilt on each call.
    struct Rack {
        hy::Key a, b, ab;
        bool* flag;
        void (CraneController::*step)();
    };
    const Rack racks[4] = {
        {k->supportsFL_A, k->supportsFL_B, k->supportsFL_AB, &rackFL_Bool, &CraneController::RackFL},
        {k->supportsFR_A, k->supportsFR_B, k->supportsFR_AB, &rackFR_Bool, &CraneController::RackFR},
        {k->supportsBL_A, k->supportsBL_B, k->supportsBL_AB, &rackBL_Bool, &CraneController::RackBL},
        {k->supportsBR_A, k->supportsBR_B, k->supportsBR_AB, &rackBR_Bool, &CraneController::RackBR},
    };
    // Racks take their direction before they move.
    for (const Rack& r : racks) {
        // ab with a sends the rack to its up position, ab with b to its down position, and a wins
        // if both are held. The legs are tested one by one, so several can move in one frame.
        if (held(r.ab) && held(r.a)) {
            *r.flag = true;
            (this->*r.step)();
            SoundPitchCraneON();
        } else if (held(r.ab) && held(r.b)) {
            *r.flag = false;
            (this->*r.step)();
            SoundPitchCraneON();
        }
    }
    const Rack supports[4] = {
        {k->supportsLiftFL_A, k->supportsLiftFL_B, k->supportsLiftFL_AB, &supportFL_Bool,
         &CraneController::SupportFL},
        {k->supportsLiftFR_A, k->supportsLiftFR_B, k->supportsLiftFR_AB, &supportFR_Bool,
         &CraneController::SupportFR},
        {k->supportsLiftBL_A, k->supportsLiftBL_B, k->supportsLiftBL_AB, &supportBL_Bool,
         &CraneController::SupportBL},
        {k->supportsLiftBR_A, k->supportsLiftBR_B, k->supportsLiftBR_AB, &supportBR_Bool,
         &CraneController::SupportBR},
    };
    // Supports take it after they move, so a reversal's first step still goes the old way.
    for (const Rack& s : supports) {
        // Say the flag is true and ab with b is held: frame one steps towards the out position and
        // stores false, frame two steps back in.
        if (held(s.ab) && held(s.a)) {
            (this->*s.step)();
            SoundPitchCraneON();
            *s.flag = true;
        } else if (held(s.ab) && held(s.b)) {
            (this->*s.step)();
            SoundPitchCraneON();
            *s.flag = false;
        }
    }
}

// Each part is given its own up vector as the reference, which keeps its roll near what it was. If
// either is missing neither turns, as each needs the other's position to aim at.
void CraneController::onLateFrame() {
    if (!pisA || !pisB) return;
    pisA->lookAt(pisB->position(), pisA->up());
    pisB->lookAt(pisA->position(), pisB->up());
}

// ---- slewing, boom, telescope, winch ----

void CraneController::kabinsagcalistir() {
    slewStep(+1);
}
void CraneController::kabinsolcalistir() {
    slewStep(-1);
}
void CraneController::kolsistemkaldir() {
    boomStep(true);
}
void CraneController::kolsistemindir() {
    boomStep(false);
}
void CraneController::kolsistemuzat() {
    telescopeStep(true);
}
void CraneController::kolsistemkisalt() {
    telescopeStep(false);
}
void CraneController::halatsistemindir() {
    winchStep(+1);
}
void CraneController::halatsistemkaldir() {
    // Buttons do not consult stopHook, so the test has to be made here. With limitHook at 0.01 and
    // a step of 0.02 the haul-in is allowed and ends at -0.01; the next one is refused until
    // paying out brings the length back to 0 or more.
    if (ropeCanHaulIn()) winchStep(-1);
}

void CraneController::slewStep(float d) {
    if (!slewAllowed(d)) return;
    // A positive turn about the world vertical is clockwise seen from above.
    if (rotationCrane) rotationCrane->turn(Vec3::up(), d * speedRotationCrane * dt(), hy::Space::World);
    SoundPitchCraneON();
    if (auto* p = InfoPanelCraneScript) {
        p->rotZ -= d * p->speesRotation * dt();
        p->IndicatorCraneRot();
    }
}

void CraneController::boomStep(bool up) {
    // Lowering the boom reaches further out: the limiter stops it at the rating.
    if (!up && limiterStops()) return;
    if (up)
        Arron0UP();
    else
        Arron0DOWN();
    SoundPitchCraneON();
    if (auto* p = InfoPanelCraneScript) {
        p->IndicatorCranePos2();
        p->arrowPos2 += (up ? -1 : 1) * p->speesArrowPos2 * dt();
        p->InMeter();
        p->IndicatorCranePos2();
        p->meterArrowPos2 += up ? -1 : 1;
    }
}

void CraneController::telescopeStep(bool extend) {
    if (extend && limiterStops()) return;
    // Moves by the direction recorded at the previous step, then records this one.
    ArrowFor();
    SoundPitchCraneON();
    if (auto* p = InfoPanelCraneScript) {
        p->arrowPos1 += (extend ? -1 : 1) * p->speesArrowPos1 * dt();
        p->InMeter();
        p->IndicatorCranePos1();
        // Drawn out reads larger, as the marker moves; drawn in is 0.
        p->meterArrowPos1 += extend ? 1 : -1;
    }
    arrowFor_Bool = extend;
}

void CraneController::winchStep(float sign) {
    // Hoisting takes more of the load off the ground; paying out sets it down.
    if (sign < 0 && limiterStops()) return;
    limitHook += sign * speedHoock * dt();
    if (hookCraneScript) hookCraneScript->UpDownHook();
    SoundPitchCraneON();
}

void CraneController::Arron0UP() {
    myRotationArrow0.x = hy::clamp(myRotationArrow0.x + speedArrow0 * dt(), minValueArrow0, maxValueArrow0);
    if (arrow0) arrow0->setLocalEuler(myRotationArrow0);
}

// Applies both limits too, so an angle that began above the maximum is brought down to it even by
// a lowering step.
void CraneController::Arron0DOWN() {
    myRotationArrow0.x = hy::clamp(myRotationArrow0.x - speedArrow0 * dt(), minValueArrow0, maxValueArrow0);
    if (arrow0) arrow0->setLocalEuler(myRotationArrow0);
}

void CraneController::ArrowFor() {
    for (size_t i = 0; i < 4; ++i)
        stepTowards(arrowFor[i], arrowFor_Bool ? forArrow[i] : backArrow[i], speedArrowFor);
}

// Closes a share of the remaining gap to 1.89 on each call, so the pitch eases in without a jump.
// From 1.0 with a 0.02 s frame, t is 0.016 and the pitch becomes about 1.014. Calls within one
// frame compound, and nothing in this class brings the pitch back to an idle value.
void CraneController::SoundPitchCraneON() {
    if (!carControllerCraneScript || !carControllerCraneScript->audioSourceCar) return;
    hy::AudioSource& s = *carControllerCraneScript->audioSourceCar;
    // The clamp matters on very long frames: beyond 1.25 s the factor would exceed 1 and carry the
    // pitch past its target.
    float t = hy::clamp01(0.8f * dt());
    s.pitch = s.pitch + (1.89f - s.pitch) * t;
}

void CraneController::CheckIsKin() {
    if (!oNOFFTruckCraneScripr || !hook) return;
    // True after hokkapat has stowed the hook, false after hokac has released it. A hook without a
    // body leaves the last reported value standing.
    if (auto* body = hook->get<hy::RigidBody>())
        oNOFFTruckCraneScripr->checkOoOffCraneTruck = body->isKinematic();
}

// ---- hook ----

// The hook key's two halves, also the HOOK OFF and HOOK STOW buttons' handlers, so that a
// button leaves the crane in the state the key does (the rope, slew and boom keys live).
void CraneController::hookRelease() {
    if (!onHook_Bool || !onOffCrane_Bool) return;
    OnOffHook();
    if (dopCable) dopCable->setActive(false);
    startArrow_Bool = true;
    onHook_Bool = false;
}

void CraneController::hookStow() {
    if (onHook_Bool || !onOffCrane_Bool || !InfoPanelCraneScript ||
        !InfoPanelCraneScript->OnOffHoohIndicator_Bool)
        return;
    OnOffHook();
    if (dopCable) dopCable->setActive(true);
    startArrow_Bool = false;
    onHook_Bool = true;
}

void CraneController::OnOffHook() {
    // Reads the flag without changing it, so repeated calls repeat the same action. The key path
    // in keyStages is what flips the flag, switches dopCable and opens or closes the motion keys.
    if (onHook_Bool)
        hokac();
    else
        hokkapat();
}

void CraneController::hokac() {
    if (!hook) return;
    if (auto* body = hook->get<hy::RigidBody>()) {
        // A kinematic body does not respond to forces or joints, so the hook would stay put
        // without this.
        body->setKinematic(false);
        body->drag = 2;
    }
    // A second release reuses the hook's joint: a stale one would hold it at the boom head.
    auto* joint = hook->get<hy::ConfigurableJoint>();
    if (!joint) joint = &hook->add<hy::ConfigurableJoint>();
    // In the joint's axes, x and z are locked and y is limited, which leaves one line for the hook
    // to hang along. Free rotation about x and z lets it swing, and the locked y rotation stops it
    // twisting.
    joint->xMotion = hy::JointMotion::Locked;
    joint->yMotion = hy::JointMotion::Limited;
    joint->zMotion = hy::JointMotion::Locked;
    joint->angularXMotion = hy::JointMotion::Free;
    joint->angularYMotion = hy::JointMotion::Locked;
    joint->angularZMotion = hy::JointMotion::Free;
    joint->connectedBody = arrowToHook;
    // The attachment point lies 0.62 above the hook's origin in its own space, so the joint holds
    // the hook from above its origin.
    joint->anchor = {0, 0.62f, 0};
    // Added only when absent, so repeated releases do not pile up forces.
    if (!hook->get<hy::ConstantForce>()) hook->add<hy::ConstantForce>();
    // Called last, when the joint and the force are already in place.
    if (hookCraneScript) hookCraneScript->Imp();
}

void CraneController::hokkapat() {
    if (!hook) return;
    // The joint and the force are removed before the hook is placed, so neither keeps tying it to
    // the boom body or pulling on it. hokac creates both again at the next release.
    if (auto* joint = hook->get<hy::ConfigurableJoint>()) hy::destroy(*joint);
    if (auto* force = hook->get<hy::ConstantForce>()) hy::destroy(*force);
    if (auto* body = hook->get<hy::RigidBody>()) body->setKinematic(true);
    // The stowed pose is taken in world space. Without a stow point the hook turns kinematic and
    // stays where it is.
    if (onHookPoint) {
        hook->transform().setPosition(onHookPoint->position());
        hook->transform().setRotation(onHookPoint->rotation());
    }
}

// ---- outriggers ----

void CraneController::RackFL() {
    // The flag chooses the end position and one call makes one step towards it, so a caller
    // repeats the call for as long as the rack should travel. The other racks work the same way.
    stepTowards(rackFL, rackFL_Bool ? uPRackFL : downRackFL, speedRack);
}
void CraneController::RackFR() {
    stepTowards(rackFR, rackFR_Bool ? uPRackFR : downRackFR, speedRack);
}
void CraneController::RackBL() {
    stepTowards(rackBL, rackBL_Bool ? uPRackBL : downRackBL, speedRack);
}
void CraneController::RackBR() {
    stepTowards(rackBR, rackBR_Bool ? uPRackBR : downRackBR, speedRack);
}
void CraneController::SupportFL() {
    // The same scheme for the supports: true heads for the out position and false for the in
    // position, at the speed the four supports share.
    stepTowards(supportFL, supportFL_Bool ? forSupportFL : backSupportFL, speedSupport);
}
void CraneController::SupportFR() {
    stepTowards(supportFR, supportFR_Bool ? forSupportFR : backSupportFR, speedSupport);
}
void CraneController::SupportBL() {
    stepTowards(supportBL, supportBL_Bool ? forSupportBL : backSupportBL, speedSupport);
}
void CraneController::SupportBR() {
    stepTowards(supportBR, supportBR_Bool ? forSupportBR : backSupportBR, speedSupport);
}

// Each flag is set before its step because the step method reads it, and it stays set, so a later
// plain RackFL call carries on upwards. The sound call after each leg eases the pitch four times a
// frame: with 0.02 s that closes about 6.2% of the gap, against 1.6% for one call.
void CraneController::ayaksistemac() {
    rackFL_Bool = true;
    RackFL();
    SoundPitchCraneON();
    rackFR_Bool = true;
    RackFR();
    SoundPitchCraneON();
    rackBL_Bool = true;
    RackBL();
    SoundPitchCraneON();
    rackBR_Bool = true;
    RackBR();
    SoundPitchCraneON();
}

// Runs after ayaksistemac in the frame, so with both buttons held the racks end the frame with
// their flags set to down.
void CraneController::ayaksistemkapat() {
    rackFL_Bool = false;
    RackFL();
    SoundPitchCraneON();
    rackFR_Bool = false;
    RackFR();
    SoundPitchCraneON();
    rackBL_Bool = false;
    RackBL();
    SoundPitchCraneON();
    rackBR_Bool = false;
    RackBR();
    SoundPitchCraneON();
}

// The all-legs support buttons leave the key flags alone and make no engine sound.
void CraneController::ayaksistemgenislet() {
    // The targets are named directly because the per-leg methods would follow the key flags, which
    // may point inwards at this moment.
    stepTowards(supportFL, forSupportFL, speedSupport);
    stepTowards(supportFR, forSupportFR, speedSupport);
    stepTowards(supportBL, forSupportBL, speedSupport);
    stepTowards(supportBR, forSupportBR, speedSupport);
}

// Since the flags are untouched, the next key step on a support still starts in the direction the
// keys last stored, whatever these buttons did in between.
void CraneController::ayaksistemdaralt() {
    stepTowards(supportFL, backSupportFL, speedSupport);
    stepTowards(supportFR, backSupportFR, speedSupport);
    stepTowards(supportBL, backSupportBL, speedSupport);
    stepTowards(supportBR, backSupportBR, speedSupport);
}

// ---- rope lines, drawn in world coordinates ----

void CraneController::ArrowCableLine() {
    // Each rope is one straight segment, so it has to be rebuilt every frame to follow its two
    // moving end points.
    drawLine(cableArrow1, pointCable_1A, pointCable_2A);
}
void CraneController::HookCableLine1() {
    drawLine(cableHook1, pointHook1A, pointHook2A);
}
void CraneController::HookCableLine2() {
    // Written every frame, even when an end point is missing, so a width set elsewhere on this
    // line does not last. The other lines' widths are not touched here.
    if (cableHook2) cableHook2->widthMultiplier = 0.017f;
    drawLine(cableHook2, pointHook1B, pointHook2B);
}
void CraneController::HookCableLine3() {
    drawLine(cableHook3, pointHook1C, pointHook2C);
}
void CraneController::HookCableLine4() {
    drawLine(cableHook4, pointHook1D, pointHook2D);
}

// ---- rated-capacity limiter ----

namespace {
constexpr float kGravity = 9.81f;

// Across and along the carrier, level: the moment balance is one of horizontal distances,
// so a carrier leaning on its springs is judged as it stands.
struct Level {
    Vec3 origin, right, forward;
    explicit Level(const hy::Transform& t) : origin(t.position()) {
        Vec3 f = t.forward();
        f.y = 0;
        forward = f.length() > 1e-4f ? f.normalized() : Vec3::forward();
        right = hy::cross(Vec3::up(), forward);
    }
    float x(Vec3 p) const { return hy::dot(p - origin, right); }
    float z(Vec3 p) const { return hy::dot(p - origin, forward); }
};

LoadChart chartOf(const CraneController& c) {
    LoadChart chart;
    const hy::SceneObject& self = c.object();
    const hy::RigidBody* body = self.get<hy::RigidBody>();
    const hy::Transform& t = self.transform();
    Level level(t);
    if (body) {
        chart.mass = body->mass;
        Vec3 com = t.pointToWorld(body->centerOfMass());
        chart.comX = level.x(com);
        chart.comZ = level.z(com);
    }
    // On the pads once every jack is down; on the tyres otherwise.
    const hy::Transform* racks[4] = {c.rackFL, c.rackFR, c.rackBL, c.rackBR};
    const Vec3 down[4] = {c.downRackFL, c.downRackFR, c.downRackBL, c.downRackBR};
    chart.onOutriggers = true;
    for (int i = 0; i < 4; ++i)
        chart.onOutriggers =
            chart.onOutriggers && racks[i] && (racks[i]->localPosition() - down[i]).length() < 0.02f;
    std::vector<Vec3> points;
    if (chart.onOutriggers) {
        for (const hy::Transform* r : racks)
            points.push_back(r->position());
    } else {
        for (const hy::PhysicsWheel* w : self.getAllInChildren<hy::PhysicsWheel>()) {
            auto hit = w->groundHit();
            points.push_back(hit ? hit->point : w->transform().pointToWorld(w->center));
        }
    }
    if (points.empty()) return chart;
    chart.minX = chart.maxX = level.x(points[0]);
    chart.minZ = chart.maxZ = level.z(points[0]);
    for (Vec3 p : points) {
        chart.minX = std::min(chart.minX, level.x(p));
        chart.maxX = std::max(chart.maxX, level.x(p));
        chart.minZ = std::min(chart.minZ, level.z(p));
        chart.maxZ = std::max(chart.maxZ, level.z(p));
    }
    return chart;
}
} // namespace

float CraneController::ratingPercentAt(Vec3 head) const {
    LoadChart chart = chartOf(*this);
    Level level(transform());
    float rated = chart.ratedLoad(level.x(head), level.z(head));
    return rated > 0 ? 100 * limiterLoad / rated : (limiterLoad > 0 ? 1e6f : 0);
}

void CraneController::readLimiter() {
    if (!arrowToHook) return;
    // The rope's pull at the boom head, smoothed over a few tenths of a second as a load
    // cell's reading is, so a swing does not flicker the warning.
    float pull = arrowToHook->carriedForce().length() / kGravity;
    float k = hy::clamp01(dt() / 0.3f);
    limiterLoad += (pull - limiterLoad) * k;
    if (limiterLoad < 1) limiterLoad = pull < 1 ? 0 : limiterLoad;
    Vec3 head = arrowToHook->transform().position();
    if (rotationCrane) {
        Vec3 d = head - rotationCrane->position();
        d.y = 0;
        limiterRadius = d.length();
    }
    limiterPercent = ratingPercentAt(head);
    if (InfoPanelCraneScript) InfoPanelCraneScript->ShowLimiter(limiterLoad, limiterRadius, limiterPercent);
}

bool CraneController::slewAllowed(float d) const {
    // A turn toward a weaker side of the chart is a motion that raises the load moment.
    if (!limiterStops() || !arrowToHook || !rotationCrane) return true;
    Vec3 axis = rotationCrane->position();
    Vec3 head = arrowToHook->transform().position();
    Vec3 turned =
        axis + hy::Quat::axisAngle(Vec3::up(), d * std::max(speedRotationCrane * dt(), 0.5f)) * (head - axis);
    return ratingPercentAt(turned) < limiterPercent;
}
