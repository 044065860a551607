#include "progress/ParkingManager.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "progress/CountdownClock.h"
#include "progress/Keys.h"
#include "progress/LevelOutcome.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {
// A function-local static is built on first use, so the set exists before the first judge's
// constructor inserts itself.
std::set<const ParkingManager*>& liveJudges() {
    static std::set<const ParkingManager*> s;
    return s;
}
void show(hy::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}
void showTextObject(hy::Text* t, bool on) {
    if (t) t->object().setActive(on);
}
void setText(hy::Text* t, const std::string& s) {
    if (t) t->text = s;
}
} // namespace

ParkingManager::ParkingManager() {
    liveJudges().insert(this);
}
ParkingManager::~ParkingManager() {
    liveJudges().erase(this);
}

bool ParkingManager::alive(const ParkingManager* p) {
    // The set lookup compares addresses only and must come before destroyed(): reading a member
    // through a pointer to a deleted judge would be undefined behaviour.
    return p && liveJudges().count(p) && !p->destroyed();
}

ParkingManager* ParkingManager::findJudge() {
    hy::SceneObject* o = hy::findWithTag(tags::Manager);
    return o ? o->get<ParkingManager>() : nullptr;
}

void ParkingManager::toggleHelper(ParkingManager* p) {
    if (!alive(p) || !p->Helper) return;
    p->Helper->setActive(!p->Helper->activeSelf());
}

void ParkingManager::freezePlayer() {
    hy::SceneObject* player = hy::findWithTag(tags::Player);
    hy::RigidBody* body = player ? player->get<hy::RigidBody>() : nullptr;
    // Without a tagged player, or a body on it, there is nothing to stop.
    if (!body) return;
    body->setVelocity({});
    body->setAngularVelocity({});
    body->setKinematic(true);
    body->frozen = true;
}

std::string ParkingManager::timePlace(float v) {
    // Callers round seconds down first, so 9.7 arrives as 9 and reads "09"; unrounded, the
    // fraction would reach hy::num.
    return (v < 10 ? "0" : "") + hy::num(v);
}

void ParkingManager::onStart() {
    show(TimeDownMenu, timeLimit);
    endTime = float(hy::time().sinceStart()) + 4;
    setText(CountDownText, "3");
    // The source is created here and stays silent until a result clip is put in it, hence no play
    // on start and no loop.
    As = &object().add<hy::AudioSource>();
    As->playOnStart = false;
    As->loop = false;
}

void ParkingManager::onFrame() {
    // Judging ends with a win, or with a loss (the level countdown's too).
    if (FinisheD || outcome::lost()) return;
    float now = float(hy::time().sinceStart());
    if (t0 && t2 && t3 && t1 && tFront && tBack) {
        // One routine per parked frame: the win comes 4 s after some parked frame.
        startFinishCheck();
        isFinish = true;
        if (ParkRenderer && ParkRenderer->material) ParkRenderer->material->color = {0, 1, 0, 1};
        if (canLoadinnn) {
            show(TimerCountMen, true);
            showTextObject(CountDownText, true);
        }
        setText(CountDownText, std::to_string(std::max(0, int(endTime - now))));
    } else {
        isFinish = false;
        show(TimerCountMen, false);
        endTime = now + 4;
        setText(CountDownText, "3");
        if (ParkRenderer && ParkRenderer->material) ParkRenderer->material->color = {1, 1, 1, 1};
    }
    showZones();
    if (timeLimit) TimeDown();
}

std::string ParkingManager::notYetReason() const {
    const bool flags[6] = {t0, t1, t2, t3, tFront, tBack};
    const char* names[6] = {"corner 1", "corner 2", "corner 3", "corner 4", "front mark", "back mark"};
    std::string out;
    bool any = false;
    for (int i = 0; i < 6; ++i) {
        any = any || flags[i];
        if (!flags[i]) out += (out.empty() ? "" : ", ") + std::string(names[i]);
    }
    // Far from the bay nothing is in: the line would only be noise.
    if (!any || out.empty()) return "";
    return "Not in yet: " + out;
}

void ParkingManager::showZones() {
    const bool flags[6] = {t0, t1, t2, t3, tFront, tBack};
    for (size_t i = 0; i < zoneMarks.size() && i < 6; ++i)
        if (zoneMarks[i] && zoneMarks[i]->material)
            zoneMarks[i]->material->color = flags[i] ? hy::Color{0, 1, 0, 1} : hy::Color{1, 0.7f, 0, 1};
    setText(reasonText, notYetReason());
}

void ParkingManager::startFinishCheck() {
    startRoutine("CheckTimeToFinisheD", CheckTimeToFinisheD());
}

hy::Routine ParkingManager::CheckTimeToFinisheD() {
    co_await hy::wait(4);
    // isFinish is read after the wait, so a vehicle outside the bay at that moment does not win.
    // Many checks may be waiting: the first to pass sets Score, which turns the others away, and
    // markWon refuses a level whose outcome is already settled against it.
    if (!isFinish || Score || !outcome::markWon()) co_return;
    FinisheD = true;
    Score = true;
    const int id = keys::TruckLevelID.get();
    if (CollisionCount <= 3) {
        struct Row {
            int award;
            hy::SceneObject* star;
            int stars;
            const hy::AudioClip* clip;
        };
        // The row number is the collision count. One collision picks row 1: CollisionScore1 coins,
        // the star2 object, 2 saved stars and the success clip. Three collisions pick the last
        // row, which has no star object and leaves the saved stars untouched.
        const Row rows[] = {{CollisionScore0, star3, 3, &clipSucces},
                            {CollisionScore1, star2, 2, &clipSucces},
                            {CollisionScore2, star1, 1, &clipSucces},
                            {CollisionScore3, nullptr, 0, &clipLost}};
        // The test above keeps the index at 3 or less, and max keeps a negative count from reading
        // before the array.
        const Row& r = rows[std::max(0, CollisionCount)];
        keys::Coins.add(r.award);
        setText(FinishScoreText, "Awarded Coins : " + std::to_string(r.award));
        show(r.star, true);
        if (r.stars > 0) keys::Star.set(id, r.stars);
        if (As) {
            As->clip = *r.clip;
            As->play();
        }
        // The record must be saved before ReadBestTime, which reads it back from the store;
        // otherwise the panel would show the old one.
        recordBestTime(id);
        keys::LevelXP.add(r.award);
        setText(bestTime, ReadBestTime());
        setText(currentTime, ReadCurrentTIme());
        freezePlayer();
    }
    keys::TotalPassed.add(1);
    // Only a win of the newest open level opens another: with 3 open levels, winning id 2 raises
    // the count to 4, while winning id 1 again changes nothing. TotalPassed grows in both cases.
    if (id + 1 == keys::TruckLevelNum.get()) {
        keys::TruckLevelNum.add(1);
        keys::PassedLevels.add(1);
    }
    show(FinishMenu, true);
    show(TimerCountMen, false);
    showTextObject(CountDownText, false);
    show(Controller, false);
}

void ParkingManager::recordBestTime(int id) {
    // The record is the largest remaining time.
    float M = keys::TruckMinutes.get(id);
    float S = keys::TruckSeconds.get(id);
    // With equal minutes the seconds decide: a stored 1:20 and 1:35 left saves 35.
    if (M == minutes && S != seconds && S < seconds) keys::TruckSeconds.set(id, seconds);
    M = keys::TruckMinutes.get(id);
    // More whole minutes win whatever the seconds: a stored 0:50 and 1:05 left saves both parts. A
    // stored 2:10 against 1:50 passes neither test and stays.
    if (M < minutes) {
        keys::TruckMinutes.set(id, minutes);
        keys::TruckSeconds.set(id, seconds);
    }
}

std::string ParkingManager::ReadBestTime() {
    const int id = keys::TruckLevelID.get();
    float M = keys::TruckMinutes.get(id);
    float S = keys::TruckSeconds.get(id);
    return "Best Time : " + timePlace(M) + ":" + timePlace(std::floor(S));
}

std::string ParkingManager::ReadCurrentTIme() {
    return "CurrentTime : " + timePlace(minutes) + ":" + timePlace(std::floor(seconds));
}

void ParkingManager::TimeDown() {
    if (CountdownClock::step(minutes, seconds, hy::time().delta(), _text)) TimeFailed();
}

void ParkingManager::TimeFailed() {
    // A won level stays won; a lost one stays lost: finish checks still waiting must not
    // win it afterwards.
    if (!outcome::markLost()) return;
    stopRoutine("CheckTimeToFinisheD");
    if (As) {
        As->clip = clipLost;
        As->play();
    }
    show(FailedMenu, true);
    keys::TotalFailed.add(1);
    show(TimerCountMen, false);
    showTextObject(CountDownText, false);
    setEnabled(false);
    setText(_text, CountdownClock::text(0, 0));
}

void ParkingManager::levelbasarili() {
    // The index is raised before the reload, so code that reads it in the fresh scene gets the
    // next level.
    keys::TruckLevelID.add(1);
    hy::loadScene(hy::runtime().activeSceneName());
}

void ParkingManager::finishx() {
    // This win only shows the panel: it pays no coins, saves no record and opens no level.
    if (!outcome::markWon()) return;
    show(FinishMenu, true);
    show(TimerCountMen, false);
    showTextObject(CountDownText, false);
}

HY_REGISTER(ParkingManager) {
    t.field("t1", &ParkingManager::t1)
        .field("t2", &ParkingManager::t2)
        .field("t3", &ParkingManager::t3)
        .field("t0", &ParkingManager::t0)
        .field("tFront", &ParkingManager::tFront)
        .field("tBack", &ParkingManager::tBack)
        .field("FinishMenu", &ParkingManager::FinishMenu)
        .field("TimerCountMen", &ParkingManager::TimerCountMen)
        .field("Controller", &ParkingManager::Controller)
        .field("FailedMenu", &ParkingManager::FailedMenu)
        .field("CollisionScore0", &ParkingManager::CollisionScore0)
        .field("CollisionScore1", &ParkingManager::CollisionScore1)
        .field("CollisionScore2", &ParkingManager::CollisionScore2)
        .field("CollisionScore3", &ParkingManager::CollisionScore3)
        .field("isFinish", &ParkingManager::isFinish)
        .field("FinisheD", &ParkingManager::FinisheD)
        .field("Score", &ParkingManager::Score)
        .field("canLoadinnn", &ParkingManager::canLoadinnn)
        .field("endTime", &ParkingManager::endTime)
        .field("CountDownText", &ParkingManager::CountDownText)
        .field("CollistionCountText", &ParkingManager::CollistionCountText)
        .field("FinishScoreText", &ParkingManager::FinishScoreText)
        .field("CollisionCount", &ParkingManager::CollisionCount)
        .field("ParkRenderer", &ParkingManager::ParkRenderer)
        .field("Helper", &ParkingManager::Helper)
        .field("AlarmSound", &ParkingManager::AlarmSound)
        .field("star1", &ParkingManager::star1)
        .field("star2", &ParkingManager::star2)
        .field("star3", &ParkingManager::star3)
        .field("clipSucces", &ParkingManager::clipSucces)
        .field("clipLost", &ParkingManager::clipLost)
        .field("As", &ParkingManager::As)
        .field("timeLimit", &ParkingManager::timeLimit)
        .field("TimeDownMenu", &ParkingManager::TimeDownMenu)
        .field("bestTime", &ParkingManager::bestTime)
        .field("currentTime", &ParkingManager::currentTime)
        .field("_text", &ParkingManager::_text)
        .field("seconds", &ParkingManager::seconds)
        .field("minutes", &ParkingManager::minutes)
        .field("zoneMarks", &ParkingManager::zoneMarks)
        .field("reasonText", &ParkingManager::reasonText)
        .handler("levelbasarili", &ParkingManager::levelbasarili)
        .handler("finishx", &ParkingManager::finishx)
        .handler("ReadBestTime", &ParkingManager::ReadBestTime)
        .handler("ReadCurrentTIme", &ParkingManager::ReadCurrentTIme)
        .handler("CheckTimeToFinisheD", &ParkingManager::startFinishCheck)
        .handler("TimeFailed", &ParkingManager::TimeFailed)
        .handler("TimeDown", &ParkingManager::TimeDown);
}
