/*
 * Slides a target between two local positions while a button flag or key is held. Flags and keys
 * call the same two step methods, so holding both for one direction moves the target twice as
 * fast.
 */
#include "vehicles/Moveliftcar.h"

#include "platform/core/Scene.h"

using namespace hy;

// moveTowards stops at the goal without overshooting, so no bound test is needed: at speed 2 and a
// frame of 0.02 s the part moves 0.04, or less if the goal is nearer.
void Moveliftcar::indir() {
    if (target)
        target->setLocalPosition(moveTowards(target->localPosition(), forwardPos, speed * time().delta()));
}

void Moveliftcar::kaldir() {
    if (target)
        target->setLocalPosition(moveTowards(target->localPosition(), rearPos, speed * time().delta()));
}

void Moveliftcar::onStart() {
    audioF = object().get<AudioSource>();
}

void Moveliftcar::onFrame() {
    if (pressing) indir();
    if (presiki) kaldir();
    if (input().held(Key1)) indir();
    if (input().held(Key2)) kaldir();
}

HY_REGISTER(Moveliftcar) {
    t.field("target", &Moveliftcar::target)
        .field("speed", &Moveliftcar::speed)
        .field("Key1", &Moveliftcar::Key1)
        .field("Key2", &Moveliftcar::Key2)
        .field("forwardPos", &Moveliftcar::forwardPos)
        .field("rearPos", &Moveliftcar::rearPos)
        .field("pressing", &Moveliftcar::pressing)
        .field("presiki", &Moveliftcar::presiki)
        .field("audioF", &Moveliftcar::audioF)
        .handler("indirbuton", &Moveliftcar::indirbuton)
        .handler("indirbutondur", &Moveliftcar::indirbutondur)
        .handler("kaldirbuton", &Moveliftcar::kaldirbuton)
        .handler("kaldirbutondur", &Moveliftcar::kaldirbutondur)
        .handler("ss", &Moveliftcar::ss)
        .handler("indir", &Moveliftcar::indir)
        .handler("kaldir", &Moveliftcar::kaldir);
}
