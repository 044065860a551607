#include "crane/Props.h"

#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "vehicles/KeyController.h"

HY_REGISTER(Props) {
    t.field("keyControllerScript", &Props::keyControllerScript)
        .required()
        .field("imageHook", &Props::imageHook)
        .field("cargoCapture_Bool", &Props::cargoCapture_Bool)
        .field("onKey", &Props::onKey)
        .field("hookCraneR", &Props::hookCraneR)
        .field("pointHook", &Props::pointHook)
        .field("pointHookCargo", &Props::pointHookCargo)
        .field("pointCargo1", &Props::pointCargo1)
        .field("pointCargo2", &Props::pointCargo2)
        .field("pointCargo3", &Props::pointCargo3)
        .field("pointCargo4", &Props::pointCargo4)
        .field("lineHook_Bool", &Props::lineHook_Bool)
        .field("matLineRen", &Props::matLineRen)
        .field("butonac", &Props::butonac)
        .field("tieClip", &Props::tieClip);
    t.handler("bagla", &Props::bagla)
        .handler("kes", &Props::kes)
        .handler("LineHook", &Props::LineHook)
        .handler("LineHookOf", &Props::LineHookOf);
}

void Props::onFrame() {
    // Slings first, then the key: a tie by key shows its slings from the next frame on.
    if (lineHook_Bool) LineHook();
    // One press does one thing: bagla clears cargoCapture_Bool, so without the else below the same
    // press would tie and cut at once.
    bool key = keyControllerScript && hy::input().pressed(keyControllerScript->cargoCapture);
    if (key && cargoCapture_Bool && onKey)
        bagla();
    else if (key && !cargoCapture_Bool && onKey)
        kes();
}

void Props::onVolumeEnter(hy::Collider& other) {
    if (!other.object().compareTag("Hook")) return;
    if (imageHook) imageHook->shown = true;
    if (butonac) butonac->setActive(true);
    onKey = true;
}

void Props::onVolumeLeave(hy::Collider& other) {
    if (!other.object().compareTag("Hook")) return;
    if (imageHook) imageHook->shown = false;
    if (butonac) butonac->setActive(false);
    onKey = false;
}

void Props::bagla() {
    // One joint to the hook at most: a second tie would leave the cargo held after a cut.
    hy::FixedJoint* joint = nullptr;
    // Joints to other bodies are passed over; only one to this hook counts as already tied.
    for (auto* j : object().getAll<hy::FixedJoint>())
        if (j->connectedBody == hookCraneR) joint = j;
    if (!joint) {
        joint = &object().add<hy::FixedJoint>();
        joint->connectedBody = hookCraneR;
        if (hookCraneR)
            if (auto* s = hookCraneR->object().get<hy::AudioSource>()) s->playOneShot(tieClip);
    }
    // The prompt goes although the hook is still in the volume. onKey is left true, so the same
    // key can cut the cargo loose without leaving and entering again.
    if (imageHook) imageHook->shown = false;
    if (butonac) butonac->setActive(false);
    lineHook_Bool = true;
    cargoCapture_Bool = false;
}

void Props::kes() {
    if (auto* joint = object().get<hy::FixedJoint>()) hy::destroy(*joint);
    // Must be cleared along with removing the line, or the next onFrame would add the renderer
    // again through LineHook.
    lineHook_Bool = false;
    LineHookOf();
    cargoCapture_Bool = true;
}

void Props::LineHook() {
    if (!pointHook) return;
    // Reuses the renderer from the frame before and adds one only on the first call after a tie.
    auto* line = pointHook->get<hy::PolylineRenderer>();
    if (!line) line = &pointHook->add<hy::PolylineRenderer>();
    line->startWidth = 0.015f;
    line->endWidth = 0.015f;
    hy::Transform* corners[4] = {pointCargo1, pointCargo2, pointCargo3, pointCargo4};
    hy::Vec3 top = pointHookCargo ? pointHookCargo->position() : hy::Vec3{};
    line->setPositionCount(8);
    // One line draws all four slings by going back to the top between corners: i = 2 puts the top
    // at index 4 and pointCargo3 at index 5.
    for (size_t i = 0; i < 4; ++i) {
        line->positions[2 * i] = top;
        line->positions[2 * i + 1] = corners[i] ? corners[i]->position() : hy::Vec3{};
    }
    line->material = matLineRen;
}

void Props::LineHookOf() {
    if (!pointHook) return;
    if (auto* line = pointHook->get<hy::PolylineRenderer>()) hy::destroy(*line);
}
