#pragma once
// A diagnostic component for scene and replay tests: it logs its lifecycle calls, the keys
// and axis it watches and the application-state event, moves its object, and has
// handlers that reach each piece of platform state a replay can check. Game scenes do
// not use it; its lines start with its label.

#include "platform/audio/Audio.h"
#include "platform/core/Registry.h"
#include "platform/input/Input.h"

#include <string>
#include <vector>

namespace hy {
class Text;
class Material;

enum class ProbeMode { Idle, Move, Spin };

class ReplayProbe : public Behaviour {
    HY_TYPE(ReplayProbe)
  public:
    ~ReplayProbe() override;

    std::string label;        // first word of its lines; the object's path when empty
    bool logFrames = false;   // "LABEL: frame N" every frame
    Key watchKey = Key::None; // logs "LABEL: KEY pressed" / "released"
    std::string watchAxis;    // logs "LABEL: axis NAME V" when it changes
    ProbeMode mode = ProbeMode::Idle;
    Vec3 velocity; // Move: metres per second, world space
    Vec3 spin;     // Spin: Euler degrees per second, local axes
    int count = 0;
    float speed = 1;
    std::vector<int> items;
    SceneObject* target = nullptr;
    Text* display = nullptr; // shows "count N" after Count
    AudioSource* sound = nullptr;
    AudioClip clip;
    Material* material = nullptr;
    Color paint{1, 1, 1, 1};
    bool keepAcrossLoads = false;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    void Log(const std::string& text);
    void Error(const std::string& text);
    void Count();
    void Add(int n);
    void Wait(float seconds);
    void LoadScene(const std::string& name);
    void Reload();
    void Quit();
    void OpenUrl(const std::string& url);
    void SetTimeScale(float s);
    void SetQuality(int level);
    void SetListenerVolume(float v);
    void LockCursor(bool on);
    void SetSky(const std::string& material);
    void Paint();
    void ShowTarget(bool on);
    void PlaySound();
    void AddPref(const std::string& key);
    void LogPref(const std::string& key);
    void LogClock();
    void LogTime();
    void Destroy();

  protected:
    void onDestroyed() override;

  private:
    std::string name() const;
    Routine waitThen(float seconds);
    int appStateId_ = 0;
    float lastAxis_ = 0;
};

} // namespace hy

HY_ENUM(hy::ProbeMode, {"Idle", hy::ProbeMode::Idle}, {"Move", hy::ProbeMode::Move},
        {"Spin", hy::ProbeMode::Spin})
