/*
 * Moves the machine's parts from two kinds of input and turns the cylinders to match. onFrame
 * first applies the button flags, then the key groups, and both call the same step methods, so a
 * part driven from both in one frame gets two steps. The sliding parts keep their state in their
 * own local position, while the turning sections keep theirs in the stored angles that onStart
 * reads and seats within their bounds, so onStart has to run before a section turns. onLateFrame
 * then aims the paired cylinders at each other.
 */
#include "vehicles/RearArron.h"

#include "platform/core/Scene.h"

using namespace hy;

namespace {
// Pitch while a key group is moving a part; 1 is the resting pitch that a key release restores.
constexpr float kWorkingPitch = 1.14f;

// Speed is in local units per second and is scaled by the frame time, so the rate does not depend
// on the frame rate: at speed 0.5 and a frame of 0.02 s the part moves at most 0.01. The position
// is read back on each call, so no separate state has to be kept, and a part at its target stays
// there.
void slide(Transform* part, Vec3 target, float speed) {
    if (part) part->setLocalPosition(moveTowards(part->localPosition(), target, speed * time().delta()));
}

// Turns one angle of a section within its bounds, then applies all three; an axis outside
// 0 to 2 changes no angle.
void turnSection(Transform* section, Vec3& angles, int axis, float delta, float lo, float hi) {
    // The axis numbers match the RotAxis enums, which callers cast to int: 0 is x, 1 is y and 2 is
    // z.
    float* a = axis == 0 ? &angles.x : axis == 1 ? &angles.y : axis == 2 ? &angles.z : nullptr;
    // The clamp is the section's end stop. With bounds 0 to 40, an angle of 39.5 and a step of 1
    // give 40, not 40.5. The stored angle is clamped as well, so holding a control at the stop
    // builds up no excess to undo when reversing.
    if (a) *a = clamp(*a + delta, lo, hi);
    // The rotation is rebuilt from the stored angles and never read back here, so a rotation set
    // elsewhere is overwritten at the next step. A null section still has its stored angle
    // changed.
    if (section) section->setLocalRotation(Quat::euler(angles));
}

// Angles read back come out in [0, 360); a section set at -10 degrees reads 350. Take the
// turn of the same angle that lies within the bounds, so the first step does not jump.
void seatInBounds(Vec3& angles, int axis, float lo, float hi) {
    float* a = axis == 0 ? &angles.x : axis == 1 ? &angles.y : axis == 2 ? &angles.z : nullptr;
    // An angle already within the bounds, both ends included, is kept as it is.
    if (!a || (*a >= lo && *a <= hi)) return;
    // With bounds -30 to 40, a reading of 350 becomes -10. Left at 350, the first step would clamp
    // it to 40 and swing the section 50 degrees. The other branch serves bounds above a full turn:
    // with 350 to 380, a reading of 10 becomes 370. If neither turn fits, as with 200 in -30 to
    // 40, the angle stays and the first step clamps it to a bound.
    if (*a - 360 >= lo && *a - 360 <= hi)
        *a -= 360;
    else if (*a + 360 >= lo && *a + 360 <= hi)
        *a += 360;
}

// Makes the two ends of a cylinder face each other, so rod and barrel stay in line while the parts
// that carry them move. If either end is missing, neither is turned.
void aimPair(Transform* a, Transform* b) {
    if (!a || !b) return;
    // Each end passes its own current up direction, which keeps its roll about the cylinder's line
    // close to what it was instead of forcing it to the world's up.
    a->lookAt(b->position(), a->up());
    b->lookAt(a->position(), b->up());
}
} // namespace

// Does nothing when the object carries no audio source, so the key groups can call it without
// checking.
void RearArron::setPitch(float p) {
    if (audioF) audioF->pitch = p;
}

// Both legs share the one speed field but have their own end positions, so they can differ in
// travel while moving at the same rate. The step methods do not touch the sound; the key loop in
// onFrame does that.
void RearArron::RearliftupL() {
    slide(targetA_L, forwardPos_L, speed);
}
void RearArron::RearliftdowenL() {
    slide(targetA_L, rearPos_L, speed);
}
void RearArron::RearliftupR() {
    slide(targetB_R, forwardPos_R, speed);
}
void RearArron::RearliftdowenR() {
    slide(targetB_R, rearPos_R, speed);
}
// The carriage slides between two local positions, like the legs, but at its own speed. Since it
// uses no stored angles, it needs nothing from onStart.
void RearArron::Arrow0up() {
    slide(arrow0, forwardPos_Arrow, speedRear_Arron);
}
void RearArron::Arrow0dowen() {
    slide(arrow0, rearPos_Arrow, speedRear_Arron);
}
// The key group in onFrame drives this slide; no button flag does.
void RearArron::Arrow5up() {
    slide(arrow5, forwardPos_Arrow5, speedRear_Arron5);
}
void RearArron::Arrow5dowen() {
    slide(arrow5, rearPos_Arrow5, speedRear_Arron5);
}
// Up and down differ only in the sign of the step. The speed is in degrees per second, so 30 with
// a frame of 0.02 s turns the section 0.6 degrees. Whether that raises or lowers the part depends
// on the chosen axis and the sign of the speed.
void RearArron::Arrow1up() {
    turnSection(Arrow1, myRotation_Arrow1, int(myRotAxis_Arrow1), speedRear_Arrow1 * time().delta(),
                minValue_Arrow1, maxValue_Arrow1);
}
void RearArron::Arrow1dowen() {
    turnSection(Arrow1, myRotation_Arrow1, int(myRotAxis_Arrow1), -speedRear_Arrow1 * time().delta(),
                minValue_Arrow1, maxValue_Arrow1);
}
// Two button flags as well as a key group lead here, so with several of them active in one frame
// the section turns faster, up to its bound.
void RearArron::Arrow2up() {
    turnSection(Arrow2, myRotation_Arrow2, int(myRotAxis_Arrow2), speedRear_Arrow2 * time().delta(),
                minValue_Arrow2, maxValue_Arrow2);
}
void RearArron::Arrow2dowen() {
    turnSection(Arrow2, myRotation_Arrow2, int(myRotAxis_Arrow2), -speedRear_Arrow2 * time().delta(),
                minValue_Arrow2, maxValue_Arrow2);
}
void RearArron::Arrow3up() {
    turnSection(Arrow3, myRotation_Arrow3, int(myRotAxis_Arrow3), speedRear_Arrow3 * time().delta(),
                minValue_Arrow3, maxValue_Arrow3);
}
void RearArron::Arrow3dowen() {
    turnSection(Arrow3, myRotation_Arrow3, int(myRotAxis_Arrow3), -speedRear_Arrow3 * time().delta(),
                minValue_Arrow3, maxValue_Arrow3);
}
void RearArron::Arrow4up() {
    turnSection(Arrow4, myRotation_Arrow4, int(myRotAxis_Arrow4), speedRear_Arrow4 * time().delta(),
                minValue_Arrow4, maxValue_Arrow4);
}
void RearArron::Arrow4dowen() {
    turnSection(Arrow4, myRotation_Arrow4, int(myRotAxis_Arrow4), -speedRear_Arrow4 * time().delta(),
                minValue_Arrow4, maxValue_Arrow4);
}

// Takes the sound source from this object, replacing a value set in the field before. The stored
// angles of each assigned section are likewise replaced by its actual pose; without this the first
// step would snap the section to whatever the field held.
void RearArron::onStart() {
    audioF = object().get<AudioSource>();
    if (Arrow1) {
        myRotation_Arrow1 = Arrow1->localEuler();
        // Must follow the read above, since it corrects the angle just read. Only the turning axis
        // is seated; the other two angles are kept and passed back unchanged with each step.
        seatInBounds(myRotation_Arrow1, int(myRotAxis_Arrow1), minValue_Arrow1, maxValue_Arrow1);
    }
    if (Arrow2) {
        myRotation_Arrow2 = Arrow2->localEuler();
        seatInBounds(myRotation_Arrow2, int(myRotAxis_Arrow2), minValue_Arrow2, maxValue_Arrow2);
    }
    if (Arrow3) {
        myRotation_Arrow3 = Arrow3->localEuler();
        seatInBounds(myRotation_Arrow3, int(myRotAxis_Arrow3), minValue_Arrow3, maxValue_Arrow3);
    }
    if (Arrow4) {
        myRotation_Arrow4 = Arrow4->localEuler();
        seatInBounds(myRotation_Arrow4, int(myRotAxis_Arrow4), minValue_Arrow4, maxValue_Arrow4);
    }
}

// Flags are tested one by one, not as alternatives, so opposite flags set together both act. Away
// from the ends the two steps cancel out; at an end stop the order of the calls decides what
// remains.
void RearArron::onFrame() {
    if (solindir) RearliftdowenL();
    if (solkaldir) RearliftupL();
    if (sagindir) RearliftdowenR();
    if (sagkaldir) RearliftupR();
    if (kepceac) Arrow1up();
    if (kepcekapat) Arrow1dowen();
    if (kepcesol) Arrow0up();
    if (kepcesag) Arrow0dowen();
    if (bombirileri) Arrow2up();
    if (bombirgeri) Arrow2dowen();
    if (bomikiileri) Arrow3up();
    if (bomikigeri) Arrow3dowen();
    // This pair drives the same section as the bombirileri and bombirgeri pair. With bombirileri
    // and bombac both set, the section takes two steps in the frame and turns at twice its speed.
    if (bombac) Arrow2up();
    if (bombkapat) Arrow2dowen();
    if (arkakovaac) Arrow4up();
    if (arkakovakapat) Arrow4dowen();

    const Input& in = input();
    // Binds three keys to a pair of opposite steps. The ab key has to be held together with fore
    // or back, so one direction key can serve several groups that have different ab keys.
    struct Group {
        Key fore, ab, back;
        void (RearArron::*up)();
        void (RearArron::*down)();
        bool restartsSound;
    };
    // The table is rebuilt each frame from the key fields, so a key changed at run time takes
    // effect on the next frame. Row order matters for the sound: the groups share one pitch, and
    // the last row that writes it in a frame wins.
    const Group groups[] = {
        {KeyFOR_L, KeyAB_L, KeyBAK_L, &RearArron::RearliftupL, &RearArron::RearliftdowenL, true},
        {KeyFOR_R, KeyAB_R, KeyBAK_R, &RearArron::RearliftupR, &RearArron::RearliftdowenR, false},
        {KeyFOR_Arrow, KeyAB_Arrow, KeyBAK_Arrow, &RearArron::Arrow0up, &RearArron::Arrow0dowen, false},
        {KeyFOR_Arrow1, KeyAB_Arrow1, KeyBAK_Arrow1, &RearArron::Arrow1up, &RearArron::Arrow1dowen, false},
        {KeyFOR_Arrow2, KeyAB_Arrow2, KeyBAK_Arrow2, &RearArron::Arrow2up, &RearArron::Arrow2dowen, false},
        {KeyFOR_Arrow3, KeyAB_Arrow3, KeyBAK_Arrow3, &RearArron::Arrow3up, &RearArron::Arrow3dowen, false},
        {KeyFOR_Arrow4, KeyAB_Arrow4, KeyBAK_Arrow4, &RearArron::Arrow4up, &RearArron::Arrow4dowen, false},
        {KeyFOR_Arrow5, KeyAB_Arrow5, KeyBAK_Arrow5, &RearArron::Arrow5up, &RearArron::Arrow5dowen, false},
    };
    for (const Group& g : groups) {
        // Letting go of ab alone stops the motion, but the pitch returns to 1 on the release of
        // the direction key.
        if (in.held(g.ab) && in.held(g.fore)) {
            (this->*g.up)();
            setPitch(kWorkingPitch);
            if (g.restartsSound && audioF) audioF->play();
        } else if (in.released(g.fore)) {
            setPitch(1);
        }
        // Tested apart from fore, so holding both directions runs both steps in the same frame.
        if (in.held(g.ab) && in.held(g.back)) {
            (this->*g.down)();
            setPitch(kWorkingPitch);
        } else if (in.released(g.back)) {
            setPitch(1);
        }
    }
}

// The aiming is done after the frame's motion, so each cylinder points at where its partner is
// now; done earlier it would trail the arm by a frame. Only rotations change here.
void RearArron::onLateFrame() {
    aimPair(Piston1F, Piston2F);
    aimPair(Piston1G, Piston2G);
    aimPair(Piston1B, Piston2B);
    aimPair(Piston1C, Piston2C);
    aimPair(Piston1D, Piston2D);
    aimPair(Det1D, Det2D);
    aimPair(Det1C, Det2C);
}

// Each member is registered under its exact spelling, case included: arrow0 and arrow5 are slides,
// Arrow1 to Arrow4 turning sections. When renaming a member, check what looks it up by its text.
// The handlers come in two sorts: press and release pairs that set flags, and single steps that
// move a part by one frame's worth per call, so continuous motion needs a call in each frame.
HY_REGISTER(RearArron) {
    t.field("targetA_L", &RearArron::targetA_L)
        .field("targetB_R", &RearArron::targetB_R)
        .field("speed", &RearArron::speed)
        .field("KeyFOR_L", &RearArron::KeyFOR_L)
        .field("KeyAB_L", &RearArron::KeyAB_L)
        .field("KeyBAK_L", &RearArron::KeyBAK_L)
        .field("forwardPos_L", &RearArron::forwardPos_L)
        .field("rearPos_L", &RearArron::rearPos_L)
        .field("KeyFOR_R", &RearArron::KeyFOR_R)
        .field("KeyAB_R", &RearArron::KeyAB_R)
        .field("KeyBAK_R", &RearArron::KeyBAK_R)
        .field("forwardPos_R", &RearArron::forwardPos_R)
        .field("rearPos_R", &RearArron::rearPos_R)
        .field("arrow0", &RearArron::arrow0)
        .field("KeyFOR_Arrow", &RearArron::KeyFOR_Arrow)
        .field("KeyAB_Arrow", &RearArron::KeyAB_Arrow)
        .field("KeyBAK_Arrow", &RearArron::KeyBAK_Arrow)
        .field("forwardPos_Arrow", &RearArron::forwardPos_Arrow)
        .field("rearPos_Arrow", &RearArron::rearPos_Arrow)
        .field("speedRear_Arron", &RearArron::speedRear_Arron)
        .field("Arrow1", &RearArron::Arrow1)
        .field("KeyFOR_Arrow1", &RearArron::KeyFOR_Arrow1)
        .field("KeyAB_Arrow1", &RearArron::KeyAB_Arrow1)
        .field("KeyBAK_Arrow1", &RearArron::KeyBAK_Arrow1)
        .field("speedRear_Arrow1", &RearArron::speedRear_Arrow1)
        .field("minValue_Arrow1", &RearArron::minValue_Arrow1)
        .field("maxValue_Arrow1", &RearArron::maxValue_Arrow1)
        .field("myRotation_Arrow1", &RearArron::myRotation_Arrow1)
        .field("myRotAxis_Arrow1", &RearArron::myRotAxis_Arrow1)
        .field("Arrow2", &RearArron::Arrow2)
        .field("KeyFOR_Arrow2", &RearArron::KeyFOR_Arrow2)
        .field("KeyAB_Arrow2", &RearArron::KeyAB_Arrow2)
        .field("KeyBAK_Arrow2", &RearArron::KeyBAK_Arrow2)
        .field("speedRear_Arrow2", &RearArron::speedRear_Arrow2)
        .field("minValue_Arrow2", &RearArron::minValue_Arrow2)
        .field("maxValue_Arrow2", &RearArron::maxValue_Arrow2)
        .field("myRotation_Arrow2", &RearArron::myRotation_Arrow2)
        .field("myRotAxis_Arrow2", &RearArron::myRotAxis_Arrow2)
        .field("Arrow3", &RearArron::Arrow3)
        .field("KeyFOR_Arrow3", &RearArron::KeyFOR_Arrow3)
        .field("KeyAB_Arrow3", &RearArron::KeyAB_Arrow3)
        .field("KeyBAK_Arrow3", &RearArron::KeyBAK_Arrow3)
        .field("speedRear_Arrow3", &RearArron::speedRear_Arrow3)
        .field("minValue_Arrow3", &RearArron::minValue_Arrow3)
        .field("maxValue_Arrow3", &RearArron::maxValue_Arrow3)
        .field("myRotation_Arrow3", &RearArron::myRotation_Arrow3)
        .field("myRotAxis_Arrow3", &RearArron::myRotAxis_Arrow3)
        .field("Arrow4", &RearArron::Arrow4)
        .field("KeyFOR_Arrow4", &RearArron::KeyFOR_Arrow4)
        .field("KeyAB_Arrow4", &RearArron::KeyAB_Arrow4)
        .field("KeyBAK_Arrow4", &RearArron::KeyBAK_Arrow4)
        .field("speedRear_Arrow4", &RearArron::speedRear_Arrow4)
        .field("minValue_Arrow4", &RearArron::minValue_Arrow4)
        .field("maxValue_Arrow4", &RearArron::maxValue_Arrow4)
        .field("myRotation_Arrow4", &RearArron::myRotation_Arrow4)
        .field("myRotAxis_Arrow4", &RearArron::myRotAxis_Arrow4)
        .field("arrow5", &RearArron::arrow5)
        .field("KeyFOR_Arrow5", &RearArron::KeyFOR_Arrow5)
        .field("KeyAB_Arrow5", &RearArron::KeyAB_Arrow5)
        .field("KeyBAK_Arrow5", &RearArron::KeyBAK_Arrow5)
        .field("forwardPos_Arrow5", &RearArron::forwardPos_Arrow5)
        .field("rearPos_Arrow5", &RearArron::rearPos_Arrow5)
        .field("speedRear_Arron5", &RearArron::speedRear_Arron5)
        .field("Piston1F", &RearArron::Piston1F)
        .field("Piston2F", &RearArron::Piston2F)
        .field("Piston1G", &RearArron::Piston1G)
        .field("Piston2G", &RearArron::Piston2G)
        .field("Piston1B", &RearArron::Piston1B)
        .field("Piston2B", &RearArron::Piston2B)
        .field("Piston1D", &RearArron::Piston1D)
        .field("Piston2D", &RearArron::Piston2D)
        .field("Piston1C", &RearArron::Piston1C)
        .field("Piston2C", &RearArron::Piston2C)
        .field("Det1D", &RearArron::Det1D)
        .field("Det2D", &RearArron::Det2D)
        .field("Det1C", &RearArron::Det1C)
        .field("Det2C", &RearArron::Det2C)
        .field("audioF", &RearArron::audioF)
        .field("solkaldir", &RearArron::solkaldir)
        .field("solindir", &RearArron::solindir)
        .field("sagkaldir", &RearArron::sagkaldir)
        .field("sagindir", &RearArron::sagindir)
        .field("kepceac", &RearArron::kepceac)
        .field("kepcekapat", &RearArron::kepcekapat)
        .field("kepcesol", &RearArron::kepcesol)
        .field("kepcesag", &RearArron::kepcesag)
        .field("bombirileri", &RearArron::bombirileri)
        .field("bombirgeri", &RearArron::bombirgeri)
        .field("bomikiileri", &RearArron::bomikiileri)
        .field("bomikigeri", &RearArron::bomikigeri)
        .field("bombac", &RearArron::bombac)
        .field("bombkapat", &RearArron::bombkapat)
        .field("arkakovaac", &RearArron::arkakovaac)
        .field("arkakovakapat", &RearArron::arkakovakapat)
        .handler("arkakaldirbuton", &RearArron::arkakaldirbuton)
        .handler("arkakaldirbutondur", &RearArron::arkakaldirbutondur)
        .handler("arkaindirbuton", &RearArron::arkaindirbuton)
        .handler("arkaindirdurbuton", &RearArron::arkaindirdurbuton)
        .handler("kepcebirac", &RearArron::kepcebirac)
        .handler("kepcebiracdur", &RearArron::kepcebiracdur)
        .handler("kepcekapats", &RearArron::kepcekapats)
        .handler("kepcekapatdur", &RearArron::kepcekapatdur)
        .handler("arkakepcesabirsol", &RearArron::arkakepcesabirsol)
        .handler("arkakepcesabirsoldur", &RearArron::arkakepcesabirsoldur)
        .handler("arkakepcesabitsag", &RearArron::arkakepcesabitsag)
        .handler("arkakepcesabitsagdur", &RearArron::arkakepcesabitsagdur)
        .handler("bombirileriac", &RearArron::bombirileriac)
        .handler("bombirileriacdur", &RearArron::bombirileriacdur)
        .handler("bombirgeriac", &RearArron::bombirgeriac)
        .handler("bombirgeriacdur", &RearArron::bombirgeriacdur)
        .handler("bomikiileriac", &RearArron::bomikiileriac)
        .handler("bomikiileriacdur", &RearArron::bomikiileriacdur)
        .handler("bomikigeriac", &RearArron::bomikigeriac)
        .handler("bomikigeriacdur", &RearArron::bomikigeriacdur)
        .handler("bomkokac", &RearArron::bomkokac)
        .handler("bombacdur", &RearArron::bombacdur)
        .handler("bomkokkapat", &RearArron::bomkokkapat)
        .handler("bombkokkapatdur", &RearArron::bombkokkapatdur)
        .handler("arkabomacs", &RearArron::arkabomacs)
        .handler("arkabomacdur", &RearArron::arkabomacdur)
        .handler("arkabomkapat", &RearArron::arkabomkapat)
        .handler("arkabomkapatdur", &RearArron::arkabomkapatdur)
        .handler("RearliftupL", &RearArron::RearliftupL)
        .handler("RearliftdowenL", &RearArron::RearliftdowenL)
        .handler("RearliftupR", &RearArron::RearliftupR)
        .handler("RearliftdowenR", &RearArron::RearliftdowenR)
        .handler("Arrow0up", &RearArron::Arrow0up)
        .handler("Arrow0dowen", &RearArron::Arrow0dowen)
        .handler("Arrow1up", &RearArron::Arrow1up)
        .handler("Arrow1dowen", &RearArron::Arrow1dowen)
        .handler("Arrow2up", &RearArron::Arrow2up)
        .handler("Arrow2dowen", &RearArron::Arrow2dowen)
        .handler("Arrow3up", &RearArron::Arrow3up)
        .handler("Arrow3dowen", &RearArron::Arrow3dowen)
        .handler("Arrow4up", &RearArron::Arrow4up)
        .handler("Arrow4dowen", &RearArron::Arrow4dowen)
        .handler("Arrow5up", &RearArron::Arrow5up)
        .handler("Arrow5dowen", &RearArron::Arrow5dowen);
}
