/*
 * Holds the settings and state through which the controls reach the moving parts. Button handlers
 * only set or clear private flags, which onFrame turns into calls of the public step methods; the
 * key fields lead to the same methods through groups of three. Slides are described by two end
 * positions and a speed, turning sections by an axis, two bounds, a speed and their current
 * angles. onStart has to fill those angles from the scene before the steps use them.
 */
#pragma once
// The backhoe loader's rear: two stabiliser legs, the digging arm's sliding carriage and
// second slide, and its four turning sections, worked by held key groups and on-screen
// button pairs, with the hydraulic sound's pitch and the cylinders that follow them.

#include "platform/audio/Audio.h"
#include "platform/input/Input.h"

// The numbers matter: the source casts them to int to pick x, y or z. The four enums are separate
// types with equal values, so a new or renumbered entry has to fit that choice in each of them.
enum class RotAxis_Arrow1 { XAxis = 0, YAxis = 1, ZAxis = 2 };
enum class RotAxis_Arrow2 { XAxis = 0, YAxis = 1, ZAxis = 2 };
enum class RotAxis_Arrow3 { XAxis = 0, YAxis = 1, ZAxis = 2 };
enum class RotAxis_Arrow4 { XAxis = 0, YAxis = 1, ZAxis = 2 };

class RearArron : public hy::Behaviour {
    HY_TYPE(RearArron)
  public:
    // The two legs have their own targets, keys and end positions but share the speed below, in
    // local units per second.
    hy::Transform* targetA_L = nullptr;
    hy::Transform* targetB_R = nullptr;
    float speed = 0;
    // The middle key, KeyAB, must be held with one of the others for the part to move; KeyFOR
    // selects the up step and KeyBAK the down step.
    hy::Key KeyFOR_L = hy::Key::None, KeyAB_L = hy::Key::None, KeyBAK_L = hy::Key::None;
    // End positions in the space of the leg's parent. The up step heads for forwardPos and the
    // down step for rearPos.
    hy::Vec3 forwardPos_L, rearPos_L;
    hy::Key KeyFOR_R = hy::Key::None, KeyAB_R = hy::Key::None, KeyBAK_R = hy::Key::None;
    hy::Vec3 forwardPos_R, rearPos_R;

    hy::Transform* arrow0 = nullptr;
    hy::Key KeyFOR_Arrow = hy::Key::None, KeyAB_Arrow = hy::Key::None, KeyBAK_Arrow = hy::Key::None;
    hy::Vec3 forwardPos_Arrow, rearPos_Arrow;
    float speedRear_Arron = 0;

    hy::Transform* Arrow1 = nullptr;
    hy::Key KeyFOR_Arrow1 = hy::Key::None, KeyAB_Arrow1 = hy::Key::None, KeyBAK_Arrow1 = hy::Key::None;
    // Speed in degrees per second and bounds in degrees. The bounds may be negative, such as -30
    // to 40. Left at 0 and 0, they pin the turning angle to 0 from the first step on.
    float speedRear_Arrow1 = 0, minValue_Arrow1 = 0, maxValue_Arrow1 = 0;
    // The working copy of the section's local angles. Steps change this and write it to the
    // section, so after the start it is the value to change, not the section's rotation.
    hy::Vec3 myRotation_Arrow1;
    RotAxis_Arrow1 myRotAxis_Arrow1 = RotAxis_Arrow1::XAxis;

    hy::Transform* Arrow2 = nullptr;
    hy::Key KeyFOR_Arrow2 = hy::Key::None, KeyAB_Arrow2 = hy::Key::None, KeyBAK_Arrow2 = hy::Key::None;
    float speedRear_Arrow2 = 0, minValue_Arrow2 = 0, maxValue_Arrow2 = 0;
    hy::Vec3 myRotation_Arrow2;
    RotAxis_Arrow2 myRotAxis_Arrow2 = RotAxis_Arrow2::XAxis;

    hy::Transform* Arrow3 = nullptr;
    hy::Key KeyFOR_Arrow3 = hy::Key::None, KeyAB_Arrow3 = hy::Key::None, KeyBAK_Arrow3 = hy::Key::None;
    float speedRear_Arrow3 = 0, minValue_Arrow3 = 0, maxValue_Arrow3 = 0;
    hy::Vec3 myRotation_Arrow3;
    RotAxis_Arrow3 myRotAxis_Arrow3 = RotAxis_Arrow3::XAxis;

    hy::Transform* Arrow4 = nullptr;
    hy::Key KeyFOR_Arrow4 = hy::Key::None, KeyAB_Arrow4 = hy::Key::None, KeyBAK_Arrow4 = hy::Key::None;
    float speedRear_Arrow4 = 0, minValue_Arrow4 = 0, maxValue_Arrow4 = 0;
    hy::Vec3 myRotation_Arrow4;
    RotAxis_Arrow4 myRotAxis_Arrow4 = RotAxis_Arrow4::XAxis;

    hy::Transform* arrow5 = nullptr;
    hy::Key KeyFOR_Arrow5 = hy::Key::None, KeyAB_Arrow5 = hy::Key::None, KeyBAK_Arrow5 = hy::Key::None;
    hy::Vec3 forwardPos_Arrow5, rearPos_Arrow5;
    float speedRear_Arron5 = 0;

    // Ends of cylinders, used in pairs that share a letter: 1 and 2 of a pair are turned to face
    // each other. A pair with one end unset is skipped.
    hy::Transform *Piston1F = nullptr, *Piston2F = nullptr, *Piston1G = nullptr, *Piston2G = nullptr,
                  *Piston1B = nullptr, *Piston2B = nullptr, *Piston1D = nullptr, *Piston2D = nullptr,
                  *Piston1C = nullptr, *Piston2C = nullptr, *Det1D = nullptr, *Det2D = nullptr,
                  *Det1C = nullptr, *Det2C = nullptr;
    // Replaced in onStart by the source on this object.
    hy::AudioSource* audioF = nullptr;

  private:
    // Each flag stands for a button being held. It stays set until the matching release handler
    // clears it, so a press without a release keeps its part moving to the end stop.
    bool solkaldir = false, solindir = false, sagkaldir = false, sagindir = false, kepceac = false,
         kepcekapat = false, kepcesol = false, kepcesag = false, bombirileri = false, bombirgeri = false,
         bomikiileri = false, bomikigeri = false, bombac = false, bombkapat = false, arkakovaac = false,
         arkakovakapat = false;

  public:
    // On-screen button pairs: press sets the motion flags, release clears them.
    void arkakaldirbuton() {
        // One button moves both legs, whereas the keys work each leg on its own.
        sagkaldir = true;
        solkaldir = true;
    }
    void arkakaldirbutondur() {
        sagkaldir = false;
        solkaldir = false;
    }
    void arkaindirbuton() {
        solindir = true;
        sagindir = true;
    }
    void arkaindirdurbuton() {
        solindir = false;
        sagindir = false;
    }
    void kepcebirac() { kepceac = true; }
    void kepcebiracdur() { kepceac = false; }
    void kepcekapats() { kepcekapat = true; }
    void kepcekapatdur() { kepcekapat = false; }
    void arkakepcesabirsol() { kepcesol = true; }
    void arkakepcesabirsoldur() { kepcesol = false; }
    void arkakepcesabitsag() { kepcesag = true; }
    void arkakepcesabitsagdur() { kepcesag = false; }
    void bombirileriac() { bombirileri = true; }
    void bombirileriacdur() { bombirileri = false; }
    void bombirgeriac() { bombirgeri = true; }
    void bombirgeriacdur() { bombirgeri = false; }
    void bomikiileriac() { bomikiileri = true; }
    void bomikiileriacdur() { bomikiileri = false; }
    void bomikigeriac() { bomikigeri = true; }
    void bomikigeriacdur() { bomikigeri = false; }
    // Works the same section as bombirileriac, through a flag of its own, so releasing one button
    // does not stop a motion the other still asks for.
    void bomkokac() { bombac = true; }
    void bombacdur() { bombac = false; }
    void bomkokkapat() { bombkapat = true; }
    void bombkokkapatdur() { bombkapat = false; }
    // Drives Arrow4, while kepcebirac drives Arrow1.
    void arkabomacs() { arkakovaac = true; }
    void arkabomacdur() { arkakovaac = false; }
    void arkabomkapat() { arkakovakapat = true; }
    void arkabomkapatdur() { arkakovakapat = false; }

    // One step each.
    void RearliftupL();
    // Steps scale by the current frame time, so call them once a frame for as long as the motion
    // should last.
    void RearliftdowenL();
    void RearliftupR();
    void RearliftdowenR();
    void Arrow0up();
    void Arrow0dowen();
    void Arrow1up();
    void Arrow1dowen();
    void Arrow2up();
    void Arrow2dowen();
    void Arrow3up();
    void Arrow3dowen();
    void Arrow4up();
    void Arrow4dowen();
    void Arrow5up();
    void Arrow5dowen();

    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;

  private:
    void setPitch(float p);
};

// Gives the enumerators text names for the registry; keep these lists in step with the enums
// above.
HY_ENUM(RotAxis_Arrow1, {"XAxis", RotAxis_Arrow1::XAxis}, {"YAxis", RotAxis_Arrow1::YAxis},
        {"ZAxis", RotAxis_Arrow1::ZAxis})
HY_ENUM(RotAxis_Arrow2, {"XAxis", RotAxis_Arrow2::XAxis}, {"YAxis", RotAxis_Arrow2::YAxis},
        {"ZAxis", RotAxis_Arrow2::ZAxis})
HY_ENUM(RotAxis_Arrow3, {"XAxis", RotAxis_Arrow3::XAxis}, {"YAxis", RotAxis_Arrow3::YAxis},
        {"ZAxis", RotAxis_Arrow3::ZAxis})
HY_ENUM(RotAxis_Arrow4, {"XAxis", RotAxis_Arrow4::XAxis}, {"YAxis", RotAxis_Arrow4::YAxis},
        {"ZAxis", RotAxis_Arrow4::ZAxis})
