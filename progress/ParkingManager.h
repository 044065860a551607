#pragma once
// The level judge: watches the bay flags, counts collisions, runs an optional time limit,
// and at a win pays the award, records stars and the best remaining time and unlocks the
// next truck level.

#include "platform/audio/Audio.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"

#include <string>
#include <vector>

class ParkingManager : public hy::Behaviour {
    HY_TYPE(ParkingManager)
  public:
    ParkingManager();
    ~ParkingManager() override;

    bool t1 = false, t2 = false, t3 = false, t0 = false;
    bool tFront = false, tBack = false;
    hy::SceneObject* FinishMenu = nullptr;
    hy::SceneObject* TimerCountMen = nullptr;
    hy::SceneObject* Controller = nullptr;
    hy::SceneObject* FailedMenu = nullptr;
    int CollisionScore0 = 3, CollisionScore1 = 2, CollisionScore2 = 1, CollisionScore3 = 0;

  private:
    bool isFinish = false;
    bool FinisheD = false;
    bool Score = false;
    bool canLoadinnn = true;
    float endTime = 0;

  public:
    hy::Text* CountDownText = nullptr;
    hy::Text* CollistionCountText = nullptr;
    hy::Text* FinishScoreText = nullptr;
    int CollisionCount = 0;
    hy::MeshRenderer* ParkRenderer = nullptr;
    hy::SceneObject* Helper = nullptr;
    hy::AudioSource* AlarmSound = nullptr;
    hy::SceneObject* star1 = nullptr;
    hy::SceneObject* star2 = nullptr;
    hy::SceneObject* star3 = nullptr;
    hy::AudioClip clipSucces, clipLost;

  private:
    hy::AudioSource* As = nullptr;

  public:
    bool timeLimit = false;
    hy::SceneObject* TimeDownMenu = nullptr;
    hy::Text* bestTime = nullptr;
    hy::Text* currentTime = nullptr;
    hy::Text* _text = nullptr;
    float seconds = 59;
    float minutes = 0;
    // What the bay shows the player: each zone's marker, corners 1-4 then front and back,
    // green while its flag is held and amber while not; and a line saying what is not in yet.
    std::vector<hy::MeshRenderer*> zoneMarks;
    hy::Text* reasonText = nullptr;

    void onStart() override;
    void onFrame() override;

    void levelbasarili();
    void finishx();
    std::string ReadBestTime();
    std::string ReadCurrentTIme();
    hy::Routine CheckTimeToFinisheD();
    // Starts one finish routine (the handler form of CheckTimeToFinisheD).
    void startFinishCheck();
    void TimeFailed();
    void TimeDown();

    bool finished() const { return FinisheD; }
    hy::AudioSource* winLossSource() const { return As; }

    // The judge on the first active object tagged "Manager", or null.
    static ParkingManager* findJudge();
    // Whether `p` still points at a judge that has not been removed. Obstacles and
    // completion screens keep a pointer to the judge, and the fourth collision removes it.
    static bool alive(const ParkingManager* p);
    static void toggleHelper(ParkingManager* p);
    // Stops the player's vehicle where it stands (level won or lost).
    static void freezePlayer();
    // "05", "12": minutes or whole seconds of a time text, a leading "0" below 10.
    static std::string timePlace(float v);

    // "Not in yet: front mark, corner 3", or "" while parked or before any zone is reached.
    std::string notYetReason() const;

  private:
    void recordBestTime(int id);
    void showZones();
};
