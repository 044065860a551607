#pragma once
// Scenes, the runtime that owns them, game time and the frame.

#include "platform/core/Object.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hy {

class Material;

// Per-scene engine systems (the physics world) that the frame steps.
class SceneSystem {
  public:
    virtual ~SceneSystem() = default;
    // One physics step of `dt` seconds, including its trigger and contact calls.
    virtual void physicsStep(float dt) {}
};
enum SystemSlot { kPhysicsSlot = 0, kSystemSlots = 2 };
using SystemFactory = std::function<std::unique_ptr<SceneSystem>(Scene&)>;
// Platform modules register their system once, at start-up.
void registerSceneSystem(SystemSlot slot, SystemFactory factory);

class Scene {
  public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // A number no other scene of this run has had: what belongs to one load of a scene
    // (a reload is a new scene) can be told apart by it.
    unsigned long serial() const { return serial_; }
    // Creates an object under `parent` (a root when null), active, at the end of the order.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    SceneObject* find(std::string_view path) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;

    // Named materials, shared by everything that names them.
    Material& material(const std::string& name);
    Material* findMaterial(std::string_view name) const;
    const std::map<std::string, std::unique_ptr<Material>, std::less<>>& materials() const {
        return materials_;
    }

    SceneSystem* system(SystemSlot slot) const { return systems_[slot].get(); }

    // Behaviours that define a hook, in scene order (rebuilt after structural changes).
    const std::vector<Component*>& hookList(HookBit bit);
    void markOrderDirty() { orderDirty_ = true; }
    // Changes whenever objects or components are added, removed or moved (a number no other
    // scene's structure has had), so a renderer can keep lists built from it until then.
    unsigned long structureVersion() {
        if (orderDirty_) rebuildOrder();
        return version_;
    }
    // While building, "when created" calls wait until the build is done.
    bool building() const { return building_; }

  private:
    friend class Runtime;
    friend class SceneObject;
    friend class Transform;
    friend Component* attachComponent(SceneObject&, std::unique_ptr<Component>, const TypeInfo*, unsigned);
    void rebuildOrder();
    void visit(SceneObject& o, unsigned& n);
    std::string name_;
    unsigned long serial_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::map<std::string, std::unique_ptr<Material>, std::less<>> materials_;
    std::unique_ptr<SceneSystem> systems_[kSystemSlots];
    std::vector<Component*> lists_[7];
    bool orderDirty_ = true;
    bool building_ = false;
    unsigned long version_ = 0;
};

// Builds a scene's objects; returns false (after logging why) when it cannot.
using SceneBuilder = std::function<bool(Scene&)>;

class Time {
  public:
    // Game time since start, scaled (seconds).
    double sinceStart() const { return sinceStart_; }
    double unscaledSinceStart() const { return unscaledSinceStart_; }
    // This frame's scaled frame time; inside a physics step, the physics step time.
    float delta() const { return inPhysics_ ? physicsStep_ : delta_; }
    float unscaledDelta() const { return unscaledDelta_; }
    // Physics step time (seconds, default 0.02).
    float physicsStep() const { return physicsStep_; }
    void setPhysicsStep(float s) { physicsStep_ = s > 0 ? s : physicsStep_; }
    float scale() const { return scale_; }
    void setScale(float s) { scale_ = s < 0 ? 0 : s; }
    long frameCount() const { return frame_; }
    bool inPhysicsStep() const { return inPhysics_; }
    int maxStepsPerFrame = 16;

  private:
    friend class Runtime;
    double sinceStart_ = 0, unscaledSinceStart_ = 0, accumulator_ = 0;
    float delta_ = 0, unscaledDelta_ = 0, physicsStep_ = 0.02f, scale_ = 1;
    long frame_ = 0;
    bool inPhysics_ = false;
};

enum class Stage { Input, BeforeRender, Render, EndOfFrame };

class Runtime {
  public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    // The runtime that the scripts' free functions reach (the newest one alive).
    static Runtime& current();
    static bool exists();

    // Scene catalogue.
    void registerScene(const std::string& name, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    std::vector<std::string> sceneNames() const;

    // Loads now (start-up and replays): false and the game stays where it was on failure.
    bool loadSceneNow(const std::string& name);
    // Takes effect at the start of the next frame.
    void requestLoad(const std::string& name);
    void requestReload();
    Scene* activeScene() const { return active_.get(); }
    std::string activeSceneName() const { return active_ ? active_->name() : std::string(); }
    Scene& persistentScene() { return *persistent_; }
    // The active scene, created empty when none was loaded (tests).
    Scene& scene();

    // One whole frame of `frameTime` unscaled seconds.
    void frame(double frameTime);
    // Frees what was destroyed (end of every frame; tests may call it).
    void flushDestroyed();

    Time& time() { return time_; }

    // Requests that the windowed build carries out later.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    void openUrl(const std::string& url) { urls_.push_back(url); }
    const std::vector<std::string>& urlsOpened() const { return urls_; }

    // Work other platform modules add to a stage of the frame (input sampling, UI events).
    int addStageHook(Stage s, std::function<void()> fn);
    void removeStageHook(int id);

    // Number of live behaviours of a registered type in every loaded scene.
    int countLive(const TypeInfo* type) const;
    template <class T> int countLive() const { return countLive(typeInfoFor(typeid(T))); }

    // Routines (the Behaviour methods call these).
    void startRoutine(Behaviour& owner, std::string name, Routine r);
    void stopRoutines(const Behaviour& owner, std::string_view name, bool all);
    bool routineRunning(const Behaviour& owner, std::string_view name) const;
    void stopRoutinesOf(const SceneObject& obj);

    // Internal: lifecycle on activation.
    void onObjectActivated(SceneObject& obj);
    void componentLiveChanged(Component& c);
    void queueDestroy(SceneObject* obj, Component* c);

  private:
    struct RoutineEntry {
        Behaviour* owner;
        std::string name;
        Routine::Handle h;
        bool dead = false;
    };
    void runStarts();
    void callHook(HookBit bit);
    void resumeRoutines(WaitKind kind);
    void resume(RoutineEntry& e);
    void purgeScene(Scene& s);
    void swapScene(std::unique_ptr<Scene> next);
    void createAll(Scene& s);
    void createTree(SceneObject& o);
    void runStage(Stage s);

    std::map<std::string, SceneBuilder, std::less<>> catalogue_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::string pendingLoad_;
    bool loadPending_ = false;
    Time time_;
    std::list<RoutineEntry> routines_;
    std::vector<Component*> pendingStarts_;
    std::vector<SceneObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    std::map<int, std::pair<Stage, std::function<void()>>> stageHooks_;
    int nextHook_ = 1;
    bool quitRequested_ = false;
    std::vector<std::string> urls_;
    Runtime* previous_ = nullptr;
    Routine::Handle running_{};
};

// Platform modules that add stage hooks to every runtime (input sampling, UI events)
// register an installer once, at start-up. Installers run by rank, not in the order of
// static start-up (which follows the link order), so the hooks of a stage always run in
// the same order: the wall clock moves, the pointer's view drag becomes the mouse axes,
// input is sampled, services deliver, and on-screen events are dispatched last. Equal
// ranks run in the order they registered.
enum InstallerRank {
    kRankClock,
    kRankPointer,
    kRankInput,
    kRankPhysics,
    kRankAds,
    kRankMediation,
    kRankServices,
    kRankUi,
    kRankOther
};
void registerRuntimeInstaller(InstallerRank rank, std::function<void(Runtime&)> installer);

// Free functions the scripts use; they reach the current runtime.
inline Runtime& runtime() {
    return Runtime::current();
}
inline Time& time() {
    return Runtime::current().time();
}
Scene& activeScene();
// By path from the root, in the active scene, then in the one that survives loads.
SceneObject* findObject(std::string_view path);
// First active object with the tag in scene order, or null.
SceneObject* findWithTag(std::string_view tag);
std::vector<SceneObject*> findAllWithTag(std::string_view tag);
// A new active root object (or child of `parent`) in the active scene.
SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
void loadScene(const std::string& name);
void quit();
void openUrl(const std::string& url);

} // namespace hy
