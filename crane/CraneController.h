#pragma once
// The crane truck's upper crane: slewing, boom luffing and telescope, the winch and the
// hook, the four outriggers, the drawn rope lines and the boom cylinder.

#include "platform/core/Registry.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "vehicles/CraneLinks.h"

#include <array>

// Used here through pointers alone, so declarations are enough; the .cpp includes the full types.
class KeyController;
class ONOFFTruckCrane;
class InfoPanelCrane;
class CarControllerCrane;
class HookCrane;

class CraneController : public CraneModeLink {
    HY_TYPE(CraneController)
  public:
    void setCraneMode(bool on) override { onOffCrane_Bool = on; }
    bool hookStowed() const override { return onHook_Bool; }

    KeyController* keyControllerScript = nullptr;
    ONOFFTruckCrane* oNOFFTruckCraneScripr = nullptr;
    InfoPanelCrane* InfoPanelCraneScript = nullptr;
    CarControllerCrane* carControllerCraneScript = nullptr;

    hy::Transform* rotationCrane = nullptr;
    float speedRotationCrane = 0; // degrees per second

    hy::Transform* arrow0 = nullptr;
    // Bounds for the local x angle, with the minimum no greater than the maximum. Left at 0 and 0,
    // they pin the boom to 0 at its first step.
    float minValueArrow0 = 0; // degrees
    float maxValueArrow0 = 0; // degrees
    float speedArrow0 = 0;    // degrees per second

  private:
    // Working copy of arrow0's local angles, refilled at start. A boom step writes the whole copy
    // back, so a turn applied to arrow0 by other code is lost then.
    hy::Vec3 myRotationArrow0;

  public:
    hy::Transform* pisA = nullptr;
    hy::Transform* pisB = nullptr;

    std::array<hy::Transform*, 4> arrowFor{};
    // Where each telescope section stands drawn out and drawn in (local positions); scenes
    // name them forArrow_0 .. forArrow_3 and backArrow_0 .. backArrow_3.
    std::array<hy::Vec3, 4> forArrow{}, backArrow{};
    float speedArrowFor = 0; // metres per second

  private:
    // Direction of the latest telescope step, true for extending. ArrowFor reads it before the
    // current step stores its own.
    bool arrowFor_Bool = true;

  public:
    // True while the hook is stowed. OnOffHook releases on true and stows on false.
    bool onHook_Bool = true;
    hy::RigidBody* arrowToHook = nullptr;
    hy::SceneObject* dopCable = nullptr;
    hy::SceneObject* hook = nullptr;
    hy::Transform* onHookPoint = nullptr;
    // Can be slightly negative after the last haul-in step; paying out continues from that value.
    float limitHook = 0; // rope length, metres

    // Hauling in stops once the rope is shorter than nothing, for the keys and the buttons
    // alike: a step that starts at 0 or above may end at most one step below it.
    bool ropeCanHaulIn() const { return !(limitHook < 0); }

  private:
    // True means hauling in is allowed. It is recomputed every frame before the keys are read, so
    // a value loaded from outside does not survive.
    bool stopHook = true;

  public:
    float speedHoock = 0; // metres per second
    HookCrane* hookCraneScript = nullptr;

  private:
    // Opened by releasing the hook with the key and closed by stowing it; the motion keys need it
    // together with onOffCrane_Bool.
    bool startArrow_Bool = false;

  public:
    // Outriggers: racks travel up / down, supports for (out) / back (in); local positions.
    hy::Transform* rackFL = nullptr;
    hy::Vec3 uPRackFL, downRackFL;

  private:
    // True heads for uPRackFL, false for downRackFL. The other racks' flags read the same way.
    bool rackFL_Bool = true;

  public:
    hy::Transform* rackFR = nullptr;
    hy::Vec3 uPRackFR, downRackFR;

  private:
    bool rackFR_Bool = true;

  public:
    hy::Transform* rackBL = nullptr;
    hy::Vec3 uPRackBL, downRackBL;

  private:
    bool rackBL_Bool = true;

  public:
    hy::Transform* rackBR = nullptr;
    hy::Vec3 uPRackBR, downRackBR;

  private:
    bool rackBR_Bool = true;

  public:
    hy::Transform* supportFL = nullptr;
    hy::Vec3 forSupportFL, backSupportFL;

  private:
    // True heads for forSupportFL, false for backSupportFL. The keys store it after the step, so
    // it holds the direction for the next one.
    bool supportFL_Bool = true;

  public:
    hy::Transform* supportFR = nullptr;
    hy::Vec3 forSupportFR, backSupportFR;

  private:
    bool supportFR_Bool = true;

  public:
    hy::Transform* supportBL = nullptr;
    hy::Vec3 forSupportBL, backSupportBL;

  private:
    bool supportBL_Bool = true;

  public:
    hy::Transform* supportBR = nullptr;
    hy::Vec3 forSupportBR, backSupportBR;

  private:
    bool supportBR_Bool = true;

  public:
    float speedRack = 0;    // metres per second
    float speedSupport = 0; // metres per second

    // Master switch for the keys, read but not set by this class. The on-screen buttons ignore it.
    bool onOffCrane_Bool = false;

    hy::PolylineRenderer* cableArrow1 = nullptr;
    hy::PolylineRenderer* cableHook1 = nullptr;
    hy::PolylineRenderer* cableHook2 = nullptr;
    hy::PolylineRenderer* cableHook3 = nullptr;
    hy::PolylineRenderer* cableHook4 = nullptr;
    hy::Transform* pointCable_1A = nullptr;
    hy::Transform* pointCable_2A = nullptr;
    hy::Transform* pointHook1A = nullptr;
    hy::Transform* pointHook2A = nullptr;
    hy::Transform* pointHook1B = nullptr;
    hy::Transform* pointHook2B = nullptr;
    hy::Transform* pointHook1C = nullptr;
    hy::Transform* pointHook2C = nullptr;
    hy::Transform* pointHook1D = nullptr;
    hy::Transform* pointHook2D = nullptr;

    // The rated-capacity limiter: warns at 90 % of the rated load and stops every motion that
    // raises the load moment at 100 %. Off lets a careless player tip the crane.
    bool ratedCapacityLimiter = true;
    // What it reads, every frame: the load on the rope (hook block included), the radius
    // from the slewing axis to the boom head, and the load as a share of its rating.
    float limiterLoad = 0;    // kg
    float limiterRadius = 0;  // m
    float limiterPercent = 0; // % of the rated load
    bool limiterWarning() const { return limiterPercent >= 90; }
    bool limiterStops() const { return ratedCapacityLimiter && limiterPercent >= 100; }
    // The percentage with the boom head at a world point, the load as it is.
    float ratingPercentAt(hy::Vec3 head) const;

  private:
    // Held state of the buttons. Opposite flags are independent, so both of a pair can be true at
    // once.
    bool kolindir = false;
    bool kolkaldir = false;
    bool kabinsag = false;
    bool kabinsol = false;
    bool halatindir = false;
    bool halatkaldir = false;
    bool koluzat = false;
    bool kolkisalt = false;
    bool ayaklarac = false;
    bool ayaklarkapat = false;
    bool ayakgenislet = false;
    bool ayakdaralt = false;

  public:
    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;

    // Button pairs: press sets the motion flag, release clears it.
    void koluindir() { kolindir = true; }
    void kolindirdur() { kolindir = false; }
    void kolukaldir() { kolkaldir = true; }
    void kolkaldirdur() { kolkaldir = false; }
    void kabinsagac() { kabinsag = true; }
    void kabinsagacdur() { kabinsag = false; }
    void kabinsolac() { kabinsol = true; }
    void kabinsolacdur() { kabinsol = false; }
    void halatindirac() { halatindir = true; }
    void halatindiracdur() { halatindir = false; }
    void halatkaldirac() { halatkaldir = true; }
    void halatkaldiracdur() { halatkaldir = false; }
    void koluzatac() { koluzat = true; }
    void koluzaltdur() { koluzat = false; }
    void kolkisaltac() { kolkisalt = true; }
    void kolkisaltdur() { kolkisalt = false; }
    void ayaklariactir() { ayaklarac = true; }
    void ayaklaractirdur() { ayaklarac = false; }
    void ayaklarikapattir() { ayaklarkapat = true; }
    void ayaklarkapattirdur() { ayaklarkapat = false; }
    void ayakgenisac() { ayakgenislet = true; }
    void ayakgenisacdur() { ayakgenislet = false; }
    void ayakdaraltkapat() { ayakdaralt = true; }
    void ayakdaraltkapatdur() { ayakdaralt = false; }

    void hokac();
    void hokkapat();
    void OnOffHook();
    // What the hook key does: release the hook and give the crane keys their motions /
    // stow it (only while the panel's hook indicator allows).
    void hookRelease();
    void hookStow();
    void Arron0UP();
    void Arron0DOWN();
    void ArrowFor();
    void SoundPitchCraneON();
    void CheckIsKin();

    void RackFL();
    void RackFR();
    void RackBL();
    void RackBR();
    void SupportFL();
    void SupportFR();
    void SupportBL();
    void SupportBR();

    void ArrowCableLine();
    void HookCableLine1();
    void HookCableLine2();
    void HookCableLine3();
    void HookCableLine4();

  private:
    void kolsistemindir();
    void kolsistemkaldir();
    void kabinsagcalistir();
    void kabinsolcalistir();
    void halatsistemindir();
    void halatsistemkaldir();
    void kolsistemuzat();
    void kolsistemkisalt();
    void ayaksistemac();
    void ayaksistemkapat();
    void ayaksistemgenislet();
    void ayaksistemdaralt();

    void slewStep(float d);
    void boomStep(bool up);
    void telescopeStep(bool extend);
    void winchStep(float sign);
    void keyStages();
    void outriggerKeys();
    void readLimiter();
    bool slewAllowed(float d) const;
};
