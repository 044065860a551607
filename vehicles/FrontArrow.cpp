/*
 * Turns held keys, button flags and a slider value into small angle steps for an arm, a plate and
 * the linked part Det. Steps are tested against bounds and gathered in armRot, plateRot and
 * DetRot; onFrame writes these to the transforms once all its input is handled. The late frame
 * then aims the cylinder pairs at each other, so they follow the new pose. A successful step also
 * raises the sound's pitch.
 */
#include "vehicles/FrontArrow.h"

#include "platform/core/Scene.h"

#include <utility>

using namespace hy;

namespace {
constexpr float kWorkingPitch = 1.14f;

// Each part of the pair looks at the other, keeping its own up as the hint.
void aimPair(Transform* a, Transform* b) {
    // With either part missing, neither is turned.
    if (!a || !b) return;
    a->lookAt(b->position(), a->up());
    b->lookAt(a->position(), b->up());
}
} // namespace

void FrontArrow::setPitch(float p) {
    if (audioF) audioF->pitch = p;
}

bool FrontArrow::plateStep(float delta) {
    float next = plateRot.x + delta;
    if (next < minPlateAngle || next > maxPlateAngle) return false;
    plateRot.x = next;
    setPitch(kWorkingPitch);
    return true;
}

bool FrontArrow::armWithin(float delta) const {
    float next = armRot.x + delta;
    return next >= minArmAngle && next <= maxArmAngle;
}

// The bucket and linkage turn back by the arm's angle, so the bucket keeps its attitude.
bool FrontArrow::armStep(float delta) {
    if (!armWithin(delta)) return false;
    // With the arm at 10 and the plate at 5, a step of 2 gives 12 and 3: the sum stays 15, which
    // keeps the plate's attitude.
    armRot.x += delta;
    plateRot.x -= delta;
    DetRot.x -= delta;
    setPitch(kWorkingPitch);
    return true;
}

// The speeds are per second, so the frame time makes the motion independent of the frame rate. For
// positive speeds, indir and kovaindir increase their angle, kaldir and kovakaldir decrease it.
void FrontArrow::indir() {
    plateStep(plateSpeed * time().delta());
}
void FrontArrow::kaldir() {
    plateStep(-plateSpeed * time().delta());
}
// The value acts as a speed with its sign turned: 50 over a frame of 0.02 s moves the plate by -1.
void FrontArrow::OnValueChanged(float value) {
    plateStep(-time().delta() * value);
}
void FrontArrow::kovaindir() {
    armStep(armSpeed * time().delta());
}
void FrontArrow::kovakaldir() {
    armStep(-armSpeed * time().delta());
}

void FrontArrow::onStart() {
    // Takes Det's pose from the scene, so the first write in onFrame does not jump; the arm and
    // plate start from their own angle fields instead.
    if (Det) DetRot = Det->localEuler();
    audioF = object().get<AudioSource>();
}

void FrontArrow::onFrame() {
    // Button flags act on every frame until their release handler clears them. kova is set by
    // butononkovakaldir yet runs kovaindir, and kovaa likewise runs kovakaldir, so follow the
    // flags and not the names.
    if (pressing) indir();
    if (presiki) kaldir();
    if (kova) kovaindir();
    if (kovaa) kovakaldir();

    // With bounds in reverse order no angle could satisfy both tests and every step would be
    // refused.
    if (minArmAngle > maxArmAngle) std::swap(minArmAngle, maxArmAngle);
    if (minPlateAngle > maxPlateAngle) std::swap(minPlateAngle, maxPlateAngle);
    if (minDetAngle > maxDetAngle) std::swap(minDetAngle, maxDetAngle);

    const Input& in = input();
    float dt = time().delta();
    // Testing the bound here lets the back key take over when the forward step has no room; with
    // both held, forward otherwise wins.
    if (in.held(KeyAB1) && in.held(KeyFOR1) && armWithin(armSpeed * dt))
        kovaindir();
    else if (in.held(KeyAB1) && in.held(KeyBAK1) && armWithin(-armSpeed * dt))
        kovakaldir();

    // The condition itself moves the plate. The back key is tried only if the forward pair is not
    // held or its step was refused.
    if (!(in.held(KeyAB2) && in.held(KeyFOR2) && plateStep(plateSpeed * dt)))
        if (in.held(KeyAB2) && in.held(KeyBAK2)) plateStep(-plateSpeed * dt);

    // Comes after the steps, so a release wins over the pitch they set in this frame; a direction
    // still held raises it again in the next.
    if (in.released(KeyFOR1) || in.released(KeyBAK1) || in.released(KeyFOR2) || in.released(KeyBAK2))
        setPitch(1);

    // Whole rotations are written even when nothing moved, so a turn given to these parts
    // elsewhere is overwritten here.
    if (arm) arm->setLocalEuler(armRot);
    if (plate) plate->setLocalEuler(plateRot);
    if (Det) Det->setLocalEuler(DetRot);
}

void FrontArrow::onLateFrame() {
    aimPair(Pis1T, Pis2T);
    aimPair(Pis1J, Pis2J);
    aimPair(Pis1K, Pis2K);
    aimPair(Pis1H, Pis2H);
    aimPair(Pis1C, Pis2C);
}

HY_REGISTER(FrontArrow) {
    t.field("KeyFOR1", &FrontArrow::KeyFOR1)
        .field("KeyAB1", &FrontArrow::KeyAB1)
        .field("KeyBAK1", &FrontArrow::KeyBAK1)
        .field("KeyFOR2", &FrontArrow::KeyFOR2)
        .field("KeyAB2", &FrontArrow::KeyAB2)
        .field("KeyBAK2", &FrontArrow::KeyBAK2)
        .field("Det", &FrontArrow::Det)
        .field("arm", &FrontArrow::arm)
        .field("plate", &FrontArrow::plate)
        .field("armRot", &FrontArrow::armRot)
        .field("plateRot", &FrontArrow::plateRot)
        .field("DetRot", &FrontArrow::DetRot)
        .field("DetSpeed", &FrontArrow::DetSpeed)
        .field("armSpeed", &FrontArrow::armSpeed)
        .field("plateSpeed", &FrontArrow::plateSpeed)
        .field("minArmAngle", &FrontArrow::minArmAngle)
        .field("maxArmAngle", &FrontArrow::maxArmAngle)
        .field("minDetAngle", &FrontArrow::minDetAngle)
        .field("maxDetAngle", &FrontArrow::maxDetAngle)
        .field("minPlateAngle", &FrontArrow::minPlateAngle)
        .field("maxPlateAngle", &FrontArrow::maxPlateAngle)
        .field("Pis1T", &FrontArrow::Pis1T)
        .field("Pis2T", &FrontArrow::Pis2T)
        .field("Pis1J", &FrontArrow::Pis1J)
        .field("Pis2J", &FrontArrow::Pis2J)
        .field("Pis1K", &FrontArrow::Pis1K)
        .field("Pis2K", &FrontArrow::Pis2K)
        .field("Pis1H", &FrontArrow::Pis1H)
        .field("Pis2H", &FrontArrow::Pis2H)
        .field("Pis1C", &FrontArrow::Pis1C)
        .field("Pis2C", &FrontArrow::Pis2C)
        .field("audioF", &FrontArrow::audioF)
        .field("pressing", &FrontArrow::pressing)
        .field("presiki", &FrontArrow::presiki)
        .field("kova", &FrontArrow::kova)
        .field("kovaa", &FrontArrow::kovaa)
        .field("sliderbir", &FrontArrow::sliderbir)
        .handler("indirbuton", &FrontArrow::indirbuton)
        .handler("indirbutondur", &FrontArrow::indirbutondur)
        .handler("kaldirbuton", &FrontArrow::kaldirbuton)
        .handler("kaldirbutondur", &FrontArrow::kaldirbutondur)
        .handler("butononkovakaldir", &FrontArrow::butononkovakaldir)
        .handler("butononkovakaldirdur", &FrontArrow::butononkovakaldirdur)
        .handler("butononkovaindir", &FrontArrow::butononkovaindir)
        .handler("butononkovaindirdur", &FrontArrow::butononkovaindirdur)
        .handler("OnValueChanged", &FrontArrow::OnValueChanged)
        .handler("indir", &FrontArrow::indir)
        .handler("kaldir", &FrontArrow::kaldir)
        .handler("kovaindir", &FrontArrow::kovaindir)
        .handler("kovakaldir", &FrontArrow::kovakaldir);
}
