#include "platform/core/Scene.h"

#include "platform/core/Log.h"
#include "platform/core/Material.h"
#include "platform/core/Registry.h"

#include <algorithm>
#include <cmath>

namespace hy {

namespace {
// The Runtime constructed last. Each one remembers its predecessor and puts it back on
// destruction, so nested runtimes must be destroyed in reverse order of construction.
Runtime* g_current = nullptr;

// A function-local static, so that systems can register during static initialisation before
// anything else here has run.
std::array<SystemFactory, kSystemSlots>& factories() {
    static std::array<SystemFactory, kSystemSlots> f;
    return f;
}

// Runs one callback and logs whatever it throws, so that a failing component does not stop the
// others or the frame. `c` may be null, which leaves the name in the message empty.
template <class F> void guarded(const char* what, Component* c, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        log::error(std::string("exception in ") + std::string(c ? c->typeName() : "") + "." + what + ": " +
                   e.what());
    } catch (...) {
        log::error(std::string("exception in ") + std::string(c ? c->typeName() : "") + "." + what);
    }
}

// Turns a single-bit mask into its position: for 4 it tries 1 and 2, then returns 2. Exactly one
// bit must be set, as the loop ends only on an exact match.
int hookIndex(HookBit b) {
    int i = 0;
    while ((1u << i) != unsigned(b))
        ++i;
    return i;
}
} // namespace

// A later registration for the same slot replaces the earlier one. Only scenes constructed
// afterwards get the system, because the Scene constructor is what calls the factories.
void registerSceneSystem(SystemSlot slot, SystemFactory factory) {
    factories()[slot] = std::move(factory);
}

namespace {
struct Installer {
    InstallerRank rank;
    std::function<void(Runtime&)> fn;
};
std::vector<Installer>& installers() {
    static std::vector<Installer> v;
    return v;
}
} // namespace
void registerRuntimeInstaller(InstallerRank rank, std::function<void(Runtime&)> installer) {
    auto& v = installers();
    auto after = [](InstallerRank r, const Installer& i) { return r < i.rank; };
    // upper_bound inserts behind entries of equal rank, so those keep their registration order:
    // adding rank 1 to ranks 1, 3 puts it at index 1. The list stays sorted, and the Runtime
    // constructor just walks it.
    v.insert(std::upper_bound(v.begin(), v.end(), rank, after), Installer{rank, std::move(installer)});
}

// After this returns, the coroutine goes to its final suspend point. resume() then sees it as done
// and destroys it, so a throw ends only that routine.
void Routine::promise_type::unhandled_exception() noexcept {
    log::error("exception in a routine");
}

// Notes in the coroutine's promise what it waits for; resumeRoutines reads it later. At game time
// 10, wait(3) sets `until` to 13. The frame number is kept so that a wait cannot end in the frame
// in which it began, even with zero seconds.
void WaitAwaiter::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = kind;
    if (Runtime::exists()) {
        p.suspendFrame = Runtime::current().time().frameCount();
        p.until = Runtime::current().time().sinceStart() + seconds;
    }
}

// ---- Scene ----

Scene::Scene(std::string name) : name_(std::move(name)) {
    // The counter is shared by all scenes, so a new scene gets a different serial even if it takes
    // the address of a freed one.
    static unsigned long serials = 0;
    serial_ = ++serials;
    // Slots without a factory stay null, so users of systems_ must test them. The factories run
    // before the scene has any objects.
    for (int i = 0; i < kSystemSlots; ++i)
        if (factories()[i]) systems_[i] = factories()[i](*this);
}

Scene::~Scene() {
    // Objects go before the systems they live in.
    roots_.clear();
    for (auto& s : systems_)
        s.reset();
}

// Creates the object under `parent`, or as a root if that is null. The returned reference survives
// later additions, because the lists hold unique_ptrs and only those move when a vector grows.
SceneObject& Scene::createObject(std::string name, SceneObject* parent) {
    auto o = std::unique_ptr<SceneObject>(new SceneObject(this, std::move(name)));
    SceneObject* raw = o.get();
    raw->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(o));
    markOrderDirty();
    // Needs the parent link in place. A root counts as having an active parent.
    raw->refreshActive(parent ? parent->activeInHierarchy_ : true);
    return *raw;
}

// Splits off the first path part and leaves the rest to the object: "A/B/C" looks for a root "A"
// and asks it for "B/C". Destroyed roots are passed over, so a replacement of the same name is
// found before the old one is freed.
SceneObject* Scene::find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->destroyed_ || r->name_ != first) continue;
        if (slash == std::string_view::npos) return r.get();
        // The first live root with the name decides. If the rest of the path is not below it, the
        // result is null and a second root of that name is not tried.
        return r->find(path.substr(slash + 1));
    }
    return nullptr;
}

namespace {
// Depth first, parents before children. An inactive object is skipped along with everything below
// it.
SceneObject* findTagIn(const std::vector<std::unique_ptr<SceneObject>>& v, std::string_view tag) {
    for (auto& o : v) {
        if (!o->activeInHierarchy()) continue;
        if (o->tag() == tag) return o.get();
        if (SceneObject* c = findTagIn(o->children(), tag)) return c;
    }
    return nullptr;
}
void findAllTagIn(const std::vector<std::unique_ptr<SceneObject>>& v, std::string_view tag,
                  std::vector<SceneObject*>& out) {
    for (auto& o : v) {
        if (!o->activeInHierarchy()) continue;
        if (o->tag() == tag) out.push_back(o.get());
        findAllTagIn(o->children(), tag, out);
    }
}
} // namespace

SceneObject* Scene::findWithTag(std::string_view tag) const {
    return findTagIn(roots_, tag);
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    findAllTagIn(roots_, tag, out);
    return out;
}

// Creates the material on the first request and returns the same one from then on; findMaterial
// only looks. The reference stays valid as the map grows, because the material lives on the heap.
Material& Scene::material(const std::string& name) {
    auto it = materials_.find(name);
    if (it != materials_.end()) return *it->second;
    auto m = std::make_unique<Material>(name);
    Material& r = *m;
    materials_.emplace(name, std::move(m));
    return r;
}

Material* Scene::findMaterial(std::string_view name) const {
    auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second.get();
}

// Numbers components parent first, in list order, with `n` running on across roots, and files each
// one under the hooks it has. Disabled and inactive components are listed too, so switching them
// on needs no rebuild; callList tests callable() instead. A destroyed object hides its whole
// subtree.
void Scene::visit(SceneObject& o, unsigned& n) {
    if (o.destroyed_) return;
    for (auto& c : o.components_) {
        if (c->destroyed_) continue;
        c->order_ = n++;
        for (int i = 0; i < 7; ++i)
            if (c->hooks_ & (1u << i)) lists_[i].push_back(c.get());
    }
    for (auto& ch : o.children_)
        visit(*ch, n);
}

void Scene::rebuildOrder() {
    // Shared by all scenes, so a version number also differs between scenes and not just between
    // rebuilds of one.
    static unsigned long versions = 0;
    version_ = ++versions;
    for (auto& l : lists_)
        l.clear();
    unsigned n = 0;
    for (auto& r : roots_)
        visit(*r, n);
    orderDirty_ = false;
}

// Rebuilds only if something changed since the last use. The reference is to the scene's own list,
// which the next rebuild clears and refills.
const std::vector<Component*>& Scene::hookList(HookBit bit) {
    if (orderDirty_) rebuildOrder();
    return lists_[hookIndex(bit)];
}

// ---- Runtime ----

Runtime::Runtime() {
    previous_ = g_current;
    // Set before the persistent scene and the installers, since the system factories and
    // installers that run next may call Runtime::current().
    g_current = this;
    persistent_ = std::make_unique<Scene>("");
    for (auto& i : installers())
        i.fn(*this);
}

Runtime::~Runtime() {
    // Routines go first: destroying a handle runs the destructors of the coroutine's locals, which
    // may still refer to objects in the scenes.
    for (auto& e : routines_)
        if (e.h) e.h.destroy();
    routines_.clear();
    if (active_) {
        for (auto& r : active_->roots_)
            r->markDestroyed();
        active_.reset();
    }
    for (auto& r : persistent_->roots_)
        r->markDestroyed();
    persistent_.reset();
    // Restored last, so that code run while the scenes are torn down still finds this runtime.
    g_current = previous_;
}

// Needs a living Runtime, as the pointer is not checked; ask exists() first if there may be none.
Runtime& Runtime::current() {
    return *g_current;
}
bool Runtime::exists() {
    return g_current != nullptr;
}

void Runtime::registerScene(const std::string& name, SceneBuilder builder) {
    catalogue_[name] = std::move(builder);
}
bool Runtime::hasScene(std::string_view name) const {
    return catalogue_.find(name) != catalogue_.end();
}
std::vector<std::string> Runtime::sceneNames() const {
    std::vector<std::string> v;
    for (auto& [n, b] : catalogue_)
        v.push_back(n);
    return v;
}

// Creates an empty, unnamed scene if none is active, so this gives a scene even before the first
// load.
Scene& Runtime::scene() {
    if (!active_) active_ = std::make_unique<Scene>("");
    return *active_;
}

// Builds the new scene to the side while the old one stays active. An unknown name, a throwing
// builder or one that returns false leaves the old scene running.
bool Runtime::loadSceneNow(const std::string& name) {
    auto it = catalogue_.find(name);
    if (it == catalogue_.end()) {
        log::error("Scene '" + name + "' is not a scene of this build");
        return false;
    }
    auto next = std::make_unique<Scene>(name);
    // While this is set, componentLiveChanged treats the scene's components as not live, so
    // nothing is started in a half-built scene. It must be cleared before swapScene, whose
    // createAll makes them live.
    next->building_ = true;
    bool ok = false;
    try {
        ok = it->second(*next);
    } catch (const std::exception& e) {
        log::error("Scene '" + name + "' failed to build: " + e.what());
    }
    next->building_ = false;
    if (!ok) return false;
    swapScene(std::move(next));
    return true;
}

// Drops the plain pointers into `s` from the start queue, the destroy queues and the routines. It
// must run before the scene is freed, as it reads the objects to tell whose they are.
void Runtime::purgeScene(Scene& s) {
    auto inScene = [&](Component* c) { return c->obj_->scene_ == &s; };
    pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(), inScene),
                         pendingStarts_.end());
    destroyComponents_.erase(std::remove_if(destroyComponents_.begin(), destroyComponents_.end(), inScene),
                             destroyComponents_.end());
    destroyObjects_.erase(std::remove_if(destroyObjects_.begin(), destroyObjects_.end(),
                                         [&](SceneObject* o) { return o->scene_ == &s; }),
                          destroyObjects_.end());
    for (auto& e : routines_)
        if (!e.dead && e.owner->obj_->scene_ == &s) {
            e.dead = true;
            // A coroutine cannot be destroyed while it is executing. If the running one is
            // affected, it is only marked dead, and resume() destroys it once control comes back.
            if (e.h && e.h != running_) {
                e.h.destroy();
                e.h = {};
            }
        }
    routines_.remove_if([](const RoutineEntry& e) { return e.dead && !e.h; });
}

// Purging after the marking also drops what was queued in the meantime. The new scene is made
// active before createAll, so that onCreate code asking for the active scene gets the new one.
void Runtime::swapScene(std::unique_ptr<Scene> next) {
    if (active_) {
        for (auto& r : active_->roots_)
            r->markDestroyed();
        purgeScene(*active_);
        active_.reset();
    }
    active_ = std::move(next);
    createAll(*active_);
}

// Brings a subtree to life, parents before children. Within one object, each onCreate has run
// before any component is told that it is live.
void Runtime::createTree(SceneObject& o) {
    if (o.destroyed_ || !o.activeInHierarchy_) return;
    onObjectActivated(o);
    // Walks a copy, because the hooks may add components and growing the vector would invalidate
    // its iterators. It is taken after onObjectActivated, so components added by an onCreate are
    // included.
    std::vector<Component*> comps;
    for (auto& c : o.components_)
        comps.push_back(c.get());
    for (Component* c : comps)
        componentLiveChanged(*c);
    std::vector<SceneObject*> kids;
    for (auto& c : o.children_)
        kids.push_back(c.get());
    for (SceneObject* k : kids)
        createTree(*k);
}

void Runtime::createAll(Scene& s) {
    std::vector<SceneObject*> roots;
    for (auto& r : s.roots_)
        roots.push_back(r.get());
    for (SceneObject* r : roots)
        createTree(*r);
}

// Runs onCreate at most once per component, on the object's first activation. `enabled_` is not
// tested, so disabled components get it as well.
void Runtime::onObjectActivated(SceneObject& o) {
    std::vector<Component*> comps;
    for (auto& c : o.components_)
        comps.push_back(c.get());
    for (Component* c : comps) {
        if (c->created_ || c->destroyed_) continue;
        // Set before the call, so that a nested activation from inside onCreate does not run it a
        // second time.
        c->created_ = true;
        if (c->hooks_ & kHookCreate) guarded("onCreate", c, [&] { static_cast<Behaviour*>(c)->onCreate(); });
    }
}

// Recomputes whether a component is live and reports only real changes, so it can be called after
// anything that might matter. Live means enabled, not destroyed, on an active object and in a
// scene that is not being built.
void Runtime::componentLiveChanged(Component& c) {
    bool now = c.enabled_ && !c.destroyed_ && c.obj_->activeInHierarchy_ && !c.obj_->scene_->building_;
    if (now != c.live_) {
        c.live_ = now;
        c.callable_ = now && c.started_;
        guarded("onLiveChanged", &c, [&] { c.onLiveChanged(now); });
    }
    // Read again here, since onLiveChanged may have switched the component off. pendingStart_
    // keeps a component from being queued twice.
    if (c.live_ && !c.started_ && !c.pendingStart_ && dynamic_cast<Behaviour*>(&c)) {
        c.pendingStart_ = true;
        pendingStarts_.push_back(&c);
    }
}

// Takes effect at the start of the next frame, so objects are not freed under the code that asks.
// The last request before then wins.
void Runtime::requestLoad(const std::string& name) {
    pendingLoad_ = name;
    loadPending_ = true;
}

void Runtime::requestReload() {
    requestLoad(activeSceneName());
}

int Runtime::addStageHook(Stage s, std::function<void()> fn) {
    int id = nextHook_++;
    stageHooks_[id] = {s, std::move(fn)};
    return id;
}
void Runtime::removeStageHook(int id) {
    stageHooks_.erase(id);
}

void Runtime::runStage(Stage s) {
    for (auto& [id, h] : stageHooks_)
        if (h.first == s) h.second();
}

// Runs onStart for the queued components, the active scene before the persistent one and each in
// hierarchy order. The orders are refreshed first because the sort compares order_.
void Runtime::runStarts() {
    if (pendingStarts_.empty()) return;
    if (active_ && active_->orderDirty_) active_->rebuildOrder();
    if (persistent_->orderDirty_) persistent_->rebuildOrder();
    std::vector<Component*> batch;
    // Swapping empties the queue, so components that an onStart makes live are collected for the
    // next frame and not added to the batch being walked.
    batch.swap(pendingStarts_);
    std::stable_sort(batch.begin(), batch.end(), [&](Component* a, Component* b) {
        bool pa = a->obj_->scene_ == persistent_.get(), pb = b->obj_->scene_ == persistent_.get();
        // True when only `b` is persistent, which puts the active scene's components in front.
        if (pa != pb) return pb;
        return a->order_ < b->order_;
    });
    for (Component* c : batch) {
        // Cleared before the test: a component that was switched off in the meantime is skipped
        // here and can be queued again when it goes live.
        c->pendingStart_ = false;
        if (c->destroyed_ || c->started_ || !c->live_) continue;
        c->started_ = true;
        c->callable_ = c->live_;
        if (c->hooks_ & kHookStart) guarded("onStart", c, [&] { static_cast<Behaviour*>(c)->onStart(); });
    }
}

namespace {
template <HookBit B> inline void callOne(Behaviour* b) {
    if constexpr (B == kHookFrame)
        b->onFrame();
    else if constexpr (B == kHookPhysics)
        b->onPhysicsStep();
    else
        b->onLateFrame();
}
// The hot loop stays free of exception handling; a throw resumes after the thrower.
template <HookBit B> void callList(const std::vector<Component*>& list) {
    // The list is not changed while it is walked (structure changes only mark it dirty).
    Component* const* items = list.data();
    const size_t n = list.size();
    size_t i = 0;
    while (i < n) {
        try {
            for (; i < n; ++i) {
                // Asks the processor to load the component eight places ahead while this one runs.
                // The bound keeps the index inside the list: of ten items, only the first two
                // prefetch.
                if (i + 8 < n) __builtin_prefetch(items[i + 8]);
                Component* c = items[i];
                // Tested right before each call, because an earlier hook in the same pass may have
                // disabled this component.
                if (!c->callable()) continue;
                callOne<B>(static_cast<Behaviour*>(c));
            }
        } catch (const std::exception& e) {
            log::error("exception in " + std::string(items[i]->typeName()) + ": " + e.what());
            // The throw skipped the loop's own increment, so `i` still names the thrower. Without
            // this step it would be called again and again: a throw at index 4 goes on at 5.
            ++i;
        } catch (...) {
            log::error("exception in " + std::string(items[i]->typeName()));
            ++i;
        }
    }
}
} // namespace

// Serves the active scene, then the persistent one. The hook is chosen once per list, so the inner
// loop has no branch on it.
void Runtime::callHook(HookBit bit) {
    Scene* scenes[2] = {active_.get(), persistent_.get()};
    for (Scene* s : scenes) {
        if (!s) continue;
        const auto& list = s->hookList(bit);
        if (list.empty()) continue;
        if (bit == kHookFrame)
            callList<kHookFrame>(list);
        else if (bit == kHookPhysics)
            callList<kHookPhysics>(list);
        else
            callList<kHookLate>(list);
    }
}

void Runtime::frame(double dt) {
    // 1. A requested load takes effect.
    if (loadPending_) {
        // The flag is cleared and the name copied before loading, so a request made while the
        // scene is being built is kept for the next frame and cannot change the name in use.
        loadPending_ = false;
        std::string name = pendingLoad_;
        loadSceneNow(name);
    }
    // 2. Time, then input and on-screen events.
    ++time_.frame_;
    time_.unscaledDelta_ = float(dt);
    // Only the scaled time drives physics and routines: with scale 0.5 a dt of 0.02 adds 0.01, and
    // with scale 0 both stand still.
    time_.delta_ = float(dt * time_.scale_);
    time_.sinceStart_ += double(time_.delta_);
    time_.unscaledSinceStart_ += dt;
    runStage(Stage::Input);
    // 3. Before the first frame.
    runStarts();
    // 4. Physics steps.
    const double step = time_.physicsStep_;
    // Collects game time and spends it in fixed steps: with a step of 0.02, a delta of 0.05 runs
    // two steps and carries 0.01 into the next frame.
    time_.accumulator_ += double(time_.delta_);
    int steps = 0;
    // The small tolerance keeps rounding from delaying a step that is due. The step cap bounds the
    // work in a slow frame.
    while (time_.accumulator_ >= step - 1e-6 && steps < time_.maxStepsPerFrame) {
        time_.accumulator_ -= step;
        ++steps;
        time_.inPhysics_ = true;
        // Hooks of both scenes come before the physics systems advance, so what they change counts
        // in the same step.
        callHook(kHookPhysics);
        Scene* scenes[2] = {active_.get(), persistent_.get()};
        for (Scene* s : scenes)
            if (s && s->systems_[kPhysicsSlot]) s->systems_[kPhysicsSlot]->physicsStep(float(step));
        time_.inPhysics_ = false;
    }
    // Reached with whole steps left only when the cap cut the loop short. They are dropped and the
    // fraction is kept: with a step of 0.02, a rest of 0.05 becomes 0.01.
    if (time_.accumulator_ >= step) time_.accumulator_ = std::fmod(time_.accumulator_, step);
    // The tolerance in the loop can leave a tiny negative rest.
    if (time_.accumulator_ < 0) time_.accumulator_ = 0;
    // 5. Every frame.
    callHook(kHookFrame);
    // 6. Routines whose wait is over.
    resumeRoutines(WaitKind::Seconds);
    // 7. After the frame's updates.
    callHook(kHookLate);
    // 8. Rendering, then end-of-frame routines.
    runStage(Stage::BeforeRender);
    runStage(Stage::Render);
    resumeRoutines(WaitKind::EndOfFrame);
    runStage(Stage::EndOfFrame);
    // Last, so objects destroyed during the frame stay allocated until each hook, routine and
    // stage has finished with them.
    flushDestroyed();
}

void Runtime::queueDestroy(SceneObject* obj, Component* c) {
    if (obj) destroyObjects_.push_back(obj);
    if (c) destroyComponents_.push_back(c);
}

void Runtime::flushDestroyed() {
    // Repeats until both queues are empty, since destructors may queue more. The queues are moved
    // out first, so new entries do not disturb the batch being walked.
    while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (Component* c : comps) {
            // Skip those that go with a destroyed object anyway.
            bool withObject = false;
            for (SceneObject* o = c->obj_; o; o = o->parent_)
                if (std::find(destroyObjects_.begin(), destroyObjects_.end(), o) != destroyObjects_.end())
                    withObject = true;
            if (withObject) continue;
            // The component is about to be freed, so the start queue must not keep a pointer to
            // it.
            pendingStarts_.erase(std::remove(pendingStarts_.begin(), pendingStarts_.end(), c),
                                 pendingStarts_.end());
            auto& v = c->obj_->components_;
            auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; });
            if (it != v.end()) v.erase(it);
        }
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (SceneObject* o : objs) {
            auto under = [&](Component* c) {
                for (SceneObject* a = c->obj_; a; a = a->parent_)
                    if (a == o) return true;
                return false;
            };
            pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(), under),
                                 pendingStarts_.end());
            // An ancestor destroyed in the same batch frees it.
            bool ancestorQueued = false;
            for (SceneObject* a = o->parent_; a; a = a->parent_)
                if (std::find(objs.begin(), objs.end(), a) != objs.end()) ancestorQueued = true;
            if (ancestorQueued) continue;
            // The parent's child list, or the scene's root list, owns the object; erasing the
            // entry frees it together with its subtree.
            auto& v = o->parent_ ? o->parent_->children_ : o->scene_->roots_;
            auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == o; });
            if (it != v.end()) v.erase(it);
        }
    }
}

// Counts live components in both scenes whose type is `type` or derives from it. Components
// without a registered type do not count, and a null type gives 0. An explicit stack replaces
// recursion, as order is irrelevant to a count.
int Runtime::countLive(const TypeInfo* type) const {
    if (!type) return 0;
    int n = 0;
    std::vector<const SceneObject*> stack;
    Scene* scenes[2] = {active_.get(), persistent_.get()};
    for (Scene* s : scenes) {
        if (!s) continue;
        for (auto& r : s->roots_)
            stack.push_back(r.get());
    }
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components_)
            if (c->live_ && c->type_ && c->type_->isA(type)) ++n;
        for (auto& ch : o->children_)
            stack.push_back(ch.get());
    }
    return n;
}

// ---- routines ----

void Runtime::startRoutine(Behaviour& owner, std::string name, Routine r) {
    // release() passes ownership of the coroutine to this function, so each path from here must
    // store the handle or destroy it.
    Routine::Handle h = r.release();
    if (!h) return;
    if (owner.destroyed_ || !owner.obj_->activeInHierarchy_) {
        // A routine cannot run on an inactive object.
        h.destroy();
        log::error("Routine '" + name + "' not started: its object '" + owner.obj_->name() + "' is inactive");
        return;
    }
    routines_.push_back({&owner, std::move(name), h});
    // A routine is created suspended, so this first resume runs it up to its first wait before
    // startRoutine returns.
    resume(routines_.back());
}

void Runtime::resume(RoutineEntry& e) {
    // Saved and restored because a routine may start another one from inside, which nests a second
    // resume() in this one.
    Routine::Handle prev = running_;
    running_ = e.h;
    e.h.resume();
    running_ = prev;
    // The routine ran to its end, or it was stopped from inside while running. In both cases it is
    // suspended now and can be destroyed.
    if (e.dead || e.h.done()) {
        e.dead = true;
        e.h.destroy();
        e.h = {};
    }
}

void Runtime::resumeRoutines(WaitKind kind) {
    // The count is taken up front, so routines started during this pass, which have already run to
    // their first wait, are not visited until a later one.
    size_t n = routines_.size();
    auto it = routines_.begin();
    for (size_t i = 0; i < n && it != routines_.end(); ++i, ++it) {
        RoutineEntry& e = *it;
        if (e.dead || !e.h) continue;
        auto& p = e.h.promise();
        bool ready = false;
        // The end-of-frame pass wakes only its own kind; the other pass handles both frame and
        // timed waits. Those also need a later frame than the one they were suspended in, so
        // wait(0) behaves like nextFrame().
        if (kind == WaitKind::EndOfFrame)
            ready = p.wait == WaitKind::EndOfFrame;
        else if (p.wait == WaitKind::Frame)
            ready = time_.frame_ > p.suspendFrame;
        else if (p.wait == WaitKind::Seconds)
            ready = time_.frame_ > p.suspendFrame && time_.sinceStart_ >= p.until - 1e-6;
        if (ready) resume(e);
    }
    // Finished entries are removed only after the walk, which keeps the iterator and the
    // references held by resume() valid.
    routines_.remove_if([](const RoutineEntry& e) { return e.dead && !e.h; });
}

// Stops the owner's routines with this name, or each of them if `all` is set, in which case the
// name is ignored. The entries are only marked here, and resumeRoutines removes them later, so a
// routine may stop itself or others.
void Runtime::stopRoutines(const Behaviour& owner, std::string_view name, bool all) {
    for (auto& e : routines_) {
        if (e.dead || e.owner != &owner || (!all && e.name != name)) continue;
        e.dead = true;
        if (e.h && e.h != running_) {
            e.h.destroy();
            e.h = {};
        }
    }
}

bool Runtime::routineRunning(const Behaviour& owner, std::string_view name) const {
    for (auto& e : routines_)
        if (!e.dead && e.owner == &owner && e.name == name) return true;
    return false;
}

// Matches by object, so it ends the routines of each behaviour on `obj`, but not those of its
// children.
void Runtime::stopRoutinesOf(const SceneObject& obj) {
    if (routines_.empty()) return;
    for (auto& e : routines_) {
        if (e.dead || e.owner->obj_ != &obj) continue;
        e.dead = true;
        if (e.h && e.h != running_) {
            e.h.destroy();
            e.h = {};
        }
    }
}

// ---- free functions ----

Scene& activeScene() {
    return Runtime::current().scene();
}

// The active scene is searched first, so its objects hide persistent ones with the same path.
SceneObject* findObject(std::string_view path) {
    Runtime& rt = Runtime::current();
    if (Scene* s = rt.activeScene())
        if (SceneObject* o = s->find(path)) return o;
    return rt.persistentScene().find(path);
}

SceneObject* findWithTag(std::string_view tag) {
    Runtime& rt = Runtime::current();
    if (Scene* s = rt.activeScene())
        if (SceneObject* o = s->findWithTag(tag)) return o;
    return rt.persistentScene().findWithTag(tag);
}

std::vector<SceneObject*> findAllWithTag(std::string_view tag) {
    Runtime& rt = Runtime::current();
    std::vector<SceneObject*> v;
    if (Scene* s = rt.activeScene()) v = s->findAllWithTag(tag);
    auto p = rt.persistentScene().findAllWithTag(tag);
    v.insert(v.end(), p.begin(), p.end());
    return v;
}

SceneObject& createObject(std::string name, SceneObject* parent) {
    // A child goes into its parent's scene, which may be the persistent one; without a parent the
    // object goes into the active scene, which is created if need be.
    Scene& s = parent ? *parent->scene() : Runtime::current().scene();
    return s.createObject(std::move(name), parent);
}

// Only files the request, so the code after this call still runs in the old scene until the next
// frame begins.
void loadScene(const std::string& name) {
    Runtime::current().requestLoad(name);
}
void quit() {
    Runtime::current().requestQuit();
}
void openUrl(const std::string& url) {
    Runtime::current().openUrl(url);
}

} // namespace hy
