#include "platform/scene_io/ReplayProbe.h"

#include "platform/core/AppState.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"

#include <cmath>
#include <cstdio>

namespace hy {

// The subscription's callback holds this object's pointer, so it must not outlive the object. This
// covers an object that goes away without onDestroyed having run; after onDestroyed the id is 0
// and nothing is left to end.
ReplayProbe::~ReplayProbe() {
    if (appStateId_) appState().unsubscribe(appStateId_);
}

// Worked out afresh for each line, so with an empty label the prefix follows the object's current
// path.
std::string ReplayProbe::name() const {
    return label.empty() ? object().path() : label;
}

// The create line is logged before the subscription exists, so it comes ahead of this probe's
// background and foreground lines. The request to survive scene loads is made only for an object
// without a parent; on a child the flag has no effect.
void ReplayProbe::onCreate() {
    Log("create");
    if (keepAcrossLoads && !object().parent()) object().keepAcrossLoads();
    appStateId_ = appState().subscribe([this](bool bg) { Log(bg ? "background" : "foreground"); });
}

void ReplayProbe::onStart() {
    Log("start");
}

// The order here fixes the order of lines within a frame: frame number, key pressed, key released,
// axis. Movement comes last, after the lines are out.
void ReplayProbe::onFrame() {
    if (logFrames) Log("frame " + std::to_string(time().frameCount()));
    if (watchKey != Key::None) {
        if (input().pressed(watchKey)) Log(std::string(keyName(watchKey)) + " pressed");
        if (input().released(watchKey)) Log(std::string(keyName(watchKey)) + " released");
    }
    if (!watchAxis.empty()) {
        float a = input().axis(watchAxis);
        // Compared exactly with the last frame's value, which starts at 0. An axis resting at 0
        // therefore logs nothing, and going 0, 0.5, 0.5, 0 gives two lines.
        if (a != lastAxis_) Log("axis " + watchAxis + " " + num(a));
        lastAxis_ = a;
    }
    // Scaled by the frame's length: velocity (2, 0, 0) with speed 3 and a delta of 0.02 moves the
    // object 0.12 along world x.
    if (mode == ProbeMode::Move) transform().translate(velocity * (time().delta() * speed), Space::World);
    if (mode == ProbeMode::Spin) transform().turnEuler(spin * (time().delta() * speed));
}

void ReplayProbe::onDestroyed() {
    Log("destroyed");
    if (appStateId_) appState().unsubscribe(appStateId_);
    // Zero means no subscription, which keeps the destructor from ending the same one twice.
    appStateId_ = 0;
}

void ReplayProbe::Log(const std::string& text) {
    log::debug(name() + ": " + text);
}
void ReplayProbe::Error(const std::string& text) {
    log::error(name() + ": " + text);
}

// Unlike Add, this also writes the new count to the display text when one is wired.
void ReplayProbe::Count() {
    ++count;
    Log("count " + std::to_string(count));
    if (display) display->text = "count " + std::to_string(count);
}

void ReplayProbe::Add(int n) {
    count += n;
    Log("count " + std::to_string(count));
}

// The seconds are taken by value because the coroutine still needs them after it resumes, when
// Wait has long returned.
Routine ReplayProbe::waitThen(float seconds) {
    co_await wait(seconds);
    Log("waited " + num(seconds));
}

void ReplayProbe::Wait(float seconds) {
    startRoutine("wait", waitThen(seconds));
}
void ReplayProbe::LoadScene(const std::string& n) {
    loadScene(n);
}
void ReplayProbe::Reload() {
    runtime().requestReload();
}
void ReplayProbe::Quit() {
    quit();
}
void ReplayProbe::OpenUrl(const std::string& url) {
    openUrl(url);
}
void ReplayProbe::SetTimeScale(float s) {
    time().setScale(s);
}
void ReplayProbe::SetQuality(int level) {
    setQualityLevel(level);
}
void ReplayProbe::SetListenerVolume(float v) {
    setListenerVolume(v);
}
void ReplayProbe::LockCursor(bool on) {
    input().setCursorLocked(on);
}

// An unknown name, or an object that is in no scene, logs an error and leaves the current sky in
// place.
void ReplayProbe::SetSky(const std::string& m) {
    Material* mat = object().scene() ? object().scene()->findMaterial(m) : nullptr;
    if (!mat) {
        Error("no material " + m);
        return;
    }
    renderSettings().sky = mat;
}

void ReplayProbe::Paint() {
    if (!material) return;
    material->color = paint;
    material->enableKeyword("_EMISSION");
    // Adds up over calls: four calls move the offset by 1.0, and nothing here wraps it.
    material->textureOffset.x += 0.25f;
}

void ReplayProbe::ShowTarget(bool on) {
    if (target) target->setActive(on);
}

void ReplayProbe::PlaySound() {
    if (!sound) return;
    // An unset clip leaves the source with the clip it already has.
    if (clip) sound->clip = clip;
    sound->play();
}

void ReplayProbe::AddPref(const std::string& key) {
    prefs().setInt(key, prefs().getInt(key) + 1);
}
void ReplayProbe::LogPref(const std::string& key) {
    Log(key + " " + std::to_string(prefs().getInt(key)));
}

void ReplayProbe::LogClock() {
    char buf[32];
    // Three fixed decimals, so 12.5 is logged as "clock 12.500".
    std::snprintf(buf, sizeof buf, "%.3f", wallClock().now());
    Log(std::string("clock ") + buf);
}

void ReplayProbe::LogTime() {
    Log("time " + num(time().sinceStart()));
}
void ReplayProbe::Destroy() {
    destroy(object());
}

// These strings are what scene files write as field keys, so renaming one breaks the scenes that
// use it, even though the C++ still builds.
HY_REGISTER(ReplayProbe) {
    t.field("label", &ReplayProbe::label)
        .field("logFrames", &ReplayProbe::logFrames)
        .field("watchKey", &ReplayProbe::watchKey)
        .field("watchAxis", &ReplayProbe::watchAxis)
        .field("mode", &ReplayProbe::mode)
        .field("velocity", &ReplayProbe::velocity)
        .field("spin", &ReplayProbe::spin)
        .field("count", &ReplayProbe::count)
        .field("speed", &ReplayProbe::speed)
        .field("items", &ReplayProbe::items)
        .field("target", &ReplayProbe::target)
        .field("display", &ReplayProbe::display)
        .field("sound", &ReplayProbe::sound)
        .field("clip", &ReplayProbe::clip)
        .field("material", &ReplayProbe::material)
        .field("paint", &ReplayProbe::paint)
        .field("keepAcrossLoads", &ReplayProbe::keepAcrossLoads)
        .handler("Log", &ReplayProbe::Log)
        .handler("Error", &ReplayProbe::Error)
        .handler("Count", &ReplayProbe::Count)
        .handler("Add", &ReplayProbe::Add)
        .handler("Wait", &ReplayProbe::Wait)
        .handler("LoadScene", &ReplayProbe::LoadScene)
        .handler("Reload", &ReplayProbe::Reload)
        .handler("Quit", &ReplayProbe::Quit)
        .handler("OpenUrl", &ReplayProbe::OpenUrl)
        .handler("SetTimeScale", &ReplayProbe::SetTimeScale)
        .handler("SetQuality", &ReplayProbe::SetQuality)
        .handler("SetListenerVolume", &ReplayProbe::SetListenerVolume)
        .handler("LockCursor", &ReplayProbe::LockCursor)
        .handler("SetSky", &ReplayProbe::SetSky)
        .handler("Paint", &ReplayProbe::Paint)
        .handler("ShowTarget", &ReplayProbe::ShowTarget)
        .handler("PlaySound", &ReplayProbe::PlaySound)
        .handler("AddPref", &ReplayProbe::AddPref)
        .handler("LogPref", &ReplayProbe::LogPref)
        .handler("LogClock", &ReplayProbe::LogClock)
        .handler("LogTime", &ReplayProbe::LogTime)
        .handler("Destroy", &ReplayProbe::Destroy);
}

} // namespace hy
