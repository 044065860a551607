#pragma once
// The power panel shared by the truck and the crane: one engine at a time, headlights,
// turn indicators, crane mode, the camera switch and the second trailer.

#include "platform/audio/Audio.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"

#include <vector>

class KeyController;
class CameraOrbitCar;
class CarControllerTruck;
class CarControllerCrane;
class Trailer;
class CraneModeLink;
class CranePanelLink;

class ONOFFTruckCrane : public hy::Behaviour {
    HY_TYPE(ONOFFTruckCrane)
  public:
    KeyController* keyControllerScript = nullptr;
    hy::AudioClip startEngine;
    hy::AudioClip stopEngine;

  private:
    bool startEngineIE_Bool = true;

  public:
    // The orbit camera; its audio source plays the start, stop and indicator sounds.
    hy::Camera* cameraCranTruck = nullptr;
    hy::Camera* camCabine = nullptr;
    CameraOrbitCar* cameraOrbitCarScript = nullptr;
    hy::Material* materialTruck = nullptr;
    std::vector<hy::Light*> headlights_Truck;
    std::vector<hy::Light*> turnIndicatorTruck;
    CarControllerTruck* carControllerTruck = nullptr;
    hy::AudioSource* sound_Truck = nullptr;

  private:
    bool startEngineIE_Sound_Truck = false;

  public:
    // True while the truck's engine is off.
    bool startTruck_Bool = true;

  private:
    bool onBlockTruck_Bool = true;

  public:
    hy::SceneObject* com1 = nullptr;
    hy::SceneObject* dop1 = nullptr;
    hy::SceneObject* dop2 = nullptr;
    hy::SceneObject* trailer2 = nullptr;

  private:
    bool OnTrailer2_Bool = true;

  public:
    Trailer* trailerTruck = nullptr;
    hy::Image* trailer2Image = nullptr;
    hy::Image* iconFrame = nullptr;

  private:
    bool OnImageOnTraile2 = true;

  public:
    hy::Material* materialCrane = nullptr;
    std::vector<hy::Light*> headlights_Crane;
    std::vector<hy::Light*> turnIndicatorCrane;
    CarControllerCrane* carControllerCrane = nullptr;
    hy::AudioSource* sound_Crane = nullptr;

  private:
    bool startEngineIE_Sound_Crane = false;
    bool startCrane_Bool = true;
    bool onBlockCrane_Bool = true;
    bool keyOnCrane_Bool = true;

  public:
    CraneModeLink* craneControllerScript = nullptr;

  private:
    bool onCameraCabine_Bool = true;

  public:
    // Crane mode may be switched by key; the crane controller writes it every frame.
    bool checkOoOffCraneTruck = true;
    hy::Image* headlightsImage = nullptr;
    hy::Image* turnIndicatorImage = nullptr;

  private:
    bool keyHeadlights_Bool = true;
    bool keyTurnIndicator_Bool = true;

  public:
    hy::AudioClip turnIndicatorSound;

  private:
    bool turnIndicatorIE_Bool = true;
    bool turnIndicatorIE_Start_Bool = false;

  public:
    CraneModeLink* craneController = nullptr;
    CranePanelLink* InfoPanelCraneScript = nullptr;

    void onFrame() override;

    // Button handlers.
    void SwitchCamera();
    void StartTruck();
    void StartCrane();
    void HeadlightsON();
    void HeadlightsOFF();
    void TurnIndicatorIEOn();
    void OnTrailer2();
    void OnImageOnTraile();
    void CheckONHook();
    void vincaktif();
    void vinckapali();

    // Read access for tests and replays.
    bool truckRunning() const { return !startTruck_Bool; }
    bool craneRunning() const { return !startCrane_Bool; }
    bool craneModeOn() const { return !keyOnCrane_Bool; }
    bool cabinCameraActive() const { return !onCameraCabine_Bool; }
    bool secondTrailerShown() const { return !OnTrailer2_Bool; }
    bool blinkPhaseOn() const { return turnIndicatorIE_Bool; }

  private:
    hy::Routine StartEngineIE();
    hy::Routine TurnIndicatorIE();
    void craneMode(bool on);
    hy::AudioSource* cameraAudio() const;
};
