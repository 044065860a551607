/*
 * Keeps the tree of scene objects, works out world poses from local ones, and takes components
 * through being attached, live and destroyed. A transform stores only its local pose and reaches
 * its parent through its object, so world reads walk up the chain on each call and moving a parent
 * needs no update below it. Changes of active state run down the tree and are reported to the
 * Runtime. Destruction has two steps: flags and hooks at once, then a Runtime queue for freeing,
 * so pointers held during a hook outlast it.
 */
#include "platform/core/Object.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

#include <algorithm>

namespace hy {

// ---- Transform ----

Transform* Transform::parent() const {
    return obj_->parent_ ? &obj_->parent_->transform_ : nullptr;
}

size_t Transform::childCount() const {
    return obj_->children_.size();
}

Transform* Transform::child(size_t i) const {
    return i < obj_->children_.size() ? &obj_->children_[i]->transform_ : nullptr;
}

Transform* Transform::find(std::string_view path) const {
    SceneObject* o = obj_->find(path);
    return o ? &o->transform() : nullptr;
}

// Each level scales, then rotates, then translates, from this transform up to the root. With scale
// 2 and position (10, 0, 0) on an unrotated root, the point (1, 0, 0) becomes (12, 0, 0).
Vec3 Transform::pointToWorld(Vec3 p) const {
    for (const Transform* t = this; t; t = t->parent())
        p = t->lr_ * scale(t->ls_, p) + t->lp_;
    return p;
}

// The recursion undoes the outermost ancestor first, and each level reverses pointToWorld's steps
// in the opposite order. An axis scaled to 0 cannot be undone and yields 0.
Vec3 Transform::pointToLocal(Vec3 w) const {
    Vec3 p = parent() ? parent()->pointToLocal(w) : w;
    Vec3 q = lr_.inverse() * (p - lp_);
    auto safe = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
    return {safe(q.x, ls_.x), safe(q.y, ls_.y), safe(q.z, ls_.z)};
}

Vec3 Transform::position() const {
    return parent() ? parent()->pointToWorld(lp_) : lp_;
}

void Transform::setPosition(Vec3 p) {
    lp_ = parent() ? parent()->pointToLocal(p) : p;
    // Only this transform's count rises; descendants move in the world too, but their own counts
    // stay as they were.
    ++changes_;
}

Quat Transform::rotation() const {
    Quat q = lr_;
    for (const Transform* t = parent(); t; t = t->parent())
        q = t->lr_ * q;
    return q;
}

void Transform::setRotation(Quat q) {
    // Normalizing matters beyond drift: Quat::inverse only negates x, y and z, which is the true
    // inverse for unit quaternions alone.
    lr_ = (parent() ? parent()->rotation().inverse() * q : q).normalized();
    ++changes_;
}

void Transform::setPose(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

// Multiplies scales axis by axis and ignores rotations, so under a rotated, unevenly scaled parent
// it is only an approximation.
Vec3 Transform::lossyScale() const {
    Vec3 s = ls_;
    for (const Transform* t = parent(); t; t = t->parent())
        s = scale(s, t->ls_);
    return s;
}

void Transform::turn(Vec3 axis, float degrees, Space space) {
    Quat r = Quat::axisAngle(axis, degrees);
    // Multiplying on the right turns about the object's own axes; multiplying on the left, as in
    // the world case, turns about the world's.
    if (space == Space::Local)
        lr_ = (lr_ * r).normalized();
    else
        setRotation(r * rotation());
    ++changes_;
}

void Transform::turnEuler(Vec3 degrees, Space space) {
    Quat r = Quat::euler(degrees);
    if (space == Space::Local)
        lr_ = (lr_ * r).normalized();
    else
        setRotation(r * rotation());
    ++changes_;
}

void Transform::turnAround(Vec3 point, Vec3 axis, float degrees) {
    Quat r = Quat::axisAngle(axis, degrees);
    Vec3 p = position();
    // Rotates the offset from the pivot: about the origin, 90 degrees around y takes (0, 0, 1) to
    // (1, 0, 0).
    setPosition(point + r * (p - point));
    setRotation(r * rotation());
}

void Transform::translate(Vec3 d, Space space) {
    // A local step is turned by the world rotation but not scaled, so its length is in world
    // units.
    setPosition(position() + (space == Space::Local ? rotation() * d : d));
}

void Transform::lookAt(Vec3 target, Vec3 up) {
    Vec3 f = target - position();
    // A target at the object's own position gives no direction, so the rotation is left alone.
    if (f.lengthSquared() < 1e-12f) return;
    setRotation(Quat::lookRotation(f, up));
}

void Transform::setParent(Transform* np, bool keepWorld) {
    SceneObject& o = *obj_;
    SceneObject* newParent = np ? &np->object() : nullptr;
    if (newParent == o.parent_) return;
    // A caller's mistake: said on the error channel, and nothing moves.
    for (SceneObject* a = newParent; a; a = a->parent_)
        if (a == &o) {
            log::error("Transform.setParent: '" + o.path() + "' cannot go under its own descendant '" +
                       newParent->path() + "'; it stays where it was");
            return;
        }

    // The world pose must be read before relinking, because these calls follow the current parent
    // chain.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    auto& from = o.parent_ ? o.parent_->children_ : o.scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == &o; });
    // Ownership is taken out before the erase; erasing a slot that still owned the object would
    // delete it and its subtree.
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);
    o.parent_ = newParent;
    auto& to = newParent ? newParent->children_ : o.scene_->roots_;
    to.push_back(std::move(self));
    // Under an object of another scene (one kept across loads), the subtree goes with it,
    // as keepAcrossLoads moves it, so it is never left pointing at a scene that is freed.
    if (newParent && newParent->scene_ != o.scene_) {
        // The old scene is marked first, since moveToScene overwrites o.scene_.
        o.scene_->markOrderDirty();
        o.moveToScene(*newParent->scene_);
    }
    if (keepWorld) {
        // These now resolve against the new parent and so produce the local pose that keeps the
        // world one.
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = newParent ? newParent->transform_.lossyScale() : Vec3::one();
        // A world scale of 2 under a parent scale of 4 becomes a local 0.5; on an axis where the
        // parent's scale is 0, the world value is used as it is.
        auto safe = [](float a, float s) { return s != 0 ? a / s : a; };
        ls_ = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
    }
    ++changes_;
    o.scene_->markOrderDirty();
    // The new parent may differ in active state; a root counts as having an active parent.
    o.refreshActive(newParent ? newParent->activeInHierarchy_ : true);
}

// ---- Component ----

#if defined(__SANITIZE_ADDRESS__)
#define HY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HY_ASAN 1
#endif
#endif
#ifdef HY_ASAN
#include <sanitizer/asan_interface.h>
#define HY_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define HY_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define HY_POISON(p, n) ((void)(p), (void)(n))
#define HY_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
// Free lists per 16-byte size class; blocks are carved from 64-object chunks and never
// returned to the system (components are small and their number is bounded by the scenes).
struct ComponentPool {
    static constexpr size_t kClass = 16, kMaxPooled = 1024, kPerChunk = 64;
    // Indexed by size in 16-byte units: 40 bytes rounds up to class 3, a 48-byte slot, and 1024
    // bytes uses index 64, hence the extra entry.
    std::vector<void*> freeLists[kMaxPooled / kClass + 1];
    std::vector<std::unique_ptr<char[]>> chunks;
    void* take(size_t size) {
        size_t cls = (size + kClass - 1) / kClass;
        // Larger blocks bypass the pool. give repeats this same test, so the two must change
        // together or blocks would go back to the wrong allocator.
        if (cls * kClass > kMaxPooled) return ::operator new(size);
        auto& fl = freeLists[cls];
        if (fl.empty()) {
            size_t bytes = cls * kClass;
            chunks.push_back(std::unique_ptr<char[]>(new (std::align_val_t(16)) char[bytes * kPerChunk]));
            char* base = chunks.back().get();
            // Pushed from the last slot to the first, so that taking from the back hands out
            // rising, adjacent addresses.
            for (size_t i = kPerChunk; i-- > 0;)
                fl.push_back(base + i * bytes);
        }
        void* p = fl.back();
        fl.pop_back();
        HY_UNPOISON(p, cls * kClass);
        return p;
    }
    void give(void* p, size_t size) {
        size_t cls = (size + kClass - 1) / kClass;
        if (cls * kClass > kMaxPooled) return ::operator delete(p);
        // A freed slot is poisoned, so a read through a stale pointer is caught under ASan.
        HY_POISON(p, cls * kClass);
        freeLists[cls].push_back(p);
    }
};
ComponentPool& pool() {
    static ComponentPool* p = new ComponentPool(); // lives to the end: components die late
    return *p;
}
} // namespace

void* Component::operator new(size_t size) {
    return pool().take(size);
}
// The virtual destructor makes the compiler pass the size of the actual derived class, which is
// how the block finds its way back to the right free list.
void Component::operator delete(void* p, size_t size) {
    pool().give(p, size);
}

Component::~Component() = default;

Transform& Component::transform() const {
    return obj_->transform();
}

std::string_view Component::typeName() const {
    return type_ ? std::string_view(type_->name) : std::string_view();
}

void Component::setEnabled(bool on) {
    // A destroyed component can't be switched on again. Without a runtime only the flag changes.
    if (enabled_ == on || destroyed_) return;
    enabled_ = on;
    if (Runtime::exists()) Runtime::current().componentLiveChanged(*this);
}

// Routine calls are forwarded to the Runtime with this behaviour as the key, so a runtime must
// exist by then.
void Behaviour::startRoutine(std::string name, Routine r) {
    Runtime::current().startRoutine(*this, std::move(name), std::move(r));
}
void Behaviour::stopRoutine(std::string_view name) {
    Runtime::current().stopRoutines(*this, name, false);
}
void Behaviour::stopAllRoutines() {
    Runtime::current().stopRoutines(*this, {}, true);
}
bool Behaviour::routineRunning(std::string_view name) const {
    return Runtime::current().routineRunning(*this, name);
}

// ---- SceneObject ----

SceneObject::SceneObject(Scene* scene, std::string name) : name_(std::move(name)), scene_(scene) {
    // The transform keeps this raw pointer, so an object must stay at one address; the tree holds
    // objects by unique_ptr and copying is deleted.
    transform_.obj_ = this;
}

SceneObject::~SceneObject() {
    // Children first, then components in reverse order of adding.
    children_.clear();
    // Popped one at a time because vector::clear promises no particular order of destruction.
    while (!components_.empty())
        components_.pop_back();
}

SceneObject* SceneObject::child(std::string_view n) const {
    // Skipping destroyed children lets a replacement of the same name be found while the old one
    // still awaits freeing.
    for (auto& c : children_)
        if (!c->destroyed_ && c->name_ == n) return c.get();
    return nullptr;
}

SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* cur = this;
    // An empty path returns this object, and a missing part ends the walk with null. For
    // "Wheels/FL" the first pass moves to Wheels and the second to FL.
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        cur = cur->child(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

std::string SceneObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

Component* SceneObject::getByTypeName(std::string_view type) const {
    const TypeInfo* t = registry::find(type);
    if (!t) return nullptr;
    for (auto& c : components_)
        if (!c->destroyed_ && c->type_ && c->type_->isA(t)) return c.get();
    return nullptr;
}

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_ && !destroyed_;
    // An unchanged state ends the descent here, since children depend only on this state and their
    // own flags.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (!Runtime::exists()) return;
    Runtime& rt = Runtime::current();
    if (!now) rt.stopRoutinesOf(*this);
    // Snapshot: hooks may change the lists.
    std::vector<Component*> comps;
    for (auto& c : components_)
        comps.push_back(c.get());
    // Activation is reported before any component goes live. While the scene is still being built
    // this call is skipped.
    if (now && !scene_->building_) rt.onObjectActivated(*this);
    for (Component* c : comps)
        rt.componentLiveChanged(*c);
    std::vector<SceneObject*> kids;
    for (auto& c : children_)
        kids.push_back(c.get());
    for (SceneObject* k : kids)
        k->refreshActive(now);
}

// Marks the whole subtree, children before their parent's components, and frees nothing.
void SceneObject::markDestroyed() {
    if (destroyed_) return;
    if (Runtime::exists()) Runtime::current().stopRoutinesOf(*this);
    for (auto& c : children_)
        c->markDestroyed();
    destroyed_ = true;
    bool wasActive = activeInHierarchy_;
    activeInHierarchy_ = false;
    for (auto& c : components_) {
        if (c->destroyed_) continue;
        // Flags are set before the hooks run, so a hook that destroys the same component again
        // returns at once. Only a component that was live hears onLiveChanged(false).
        c->destroyed_ = true;
        c->callable_ = false;
        if (c->live_) {
            c->live_ = false;
            c->onLiveChanged(false);
        }
        c->onDestroyed();
    }
    (void)wasActive;
    scene_->markOrderDirty();
}

void SceneObject::keepAcrossLoads() {
    if (!Runtime::exists()) {
        log::error("keepAcrossLoads: '" + path() + "' has no runtime to survive loads in");
        return;
    }
    Scene& p = Runtime::current().persistentScene();
    if (scene_ == &p) return;
    // Only roots sit in a scene's own list, so calling this on a child carries its entire tree
    // along.
    SceneObject* root = this;
    while (root->parent_)
        root = root->parent_;
    auto& from = root->scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](auto& q) { return q.get() == root; });
    if (it == from.end()) return;
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);
    root->scene_->markOrderDirty();
    p.roots_.push_back(std::move(self));
    root->moveToScene(p);
}

// Walks the subtree with an explicit stack instead of recursion. Only the destination is marked
// dirty here; callers mark the scene being left.
void SceneObject::moveToScene(Scene& to) {
    std::vector<SceneObject*> stack{this};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->scene_ = &to;
        for (auto& c : o->children_)
            stack.push_back(c.get());
    }
    to.markOrderDirty();
}

Component* attachComponent(SceneObject& obj, std::unique_ptr<Component> c, const TypeInfo* type,
                           unsigned hooks) {
    Component* raw = c.get();
    raw->obj_ = &obj;
    raw->type_ = type;
    raw->hooks_ = hooks;
    obj.components_.push_back(std::move(c));
    obj.scene_->markOrderDirty();
    // On an inactive object, or in a scene being built, the component is only attached, and
    // neither onCreate nor the live change happens here.
    if (Runtime::exists() && !obj.scene_->building_ && obj.activeInHierarchy_) {
        Runtime& rt = Runtime::current();
        // "When created" at once for an object already running, then live.
        if (!raw->created_) {
            // Set before the call so that onCreate cannot be entered twice, even if it throws.
            raw->created_ = true;
            if (raw->hooks_ & kHookCreate) {
                try {
                    // The cast is sound because hookMaskOf sets bits only for classes derived from
                    // Behaviour; a caller passing its own mask must keep to that.
                    static_cast<Behaviour*>(raw)->onCreate();
                } catch (const std::exception& e) {
                    log::error(std::string("exception in onCreate: ") + e.what());
                }
            }
        }
        // onCreate may have destroyed its own component, which must then not go live.
        if (!raw->destroyed_) rt.componentLiveChanged(*raw);
    }
    return raw;
}

void destroy(SceneObject& obj) {
    if (obj.destroyed_) return;
    obj.markDestroyed();
    // Only the top object is queued; its descendants are already marked and are freed by its
    // destructor.
    if (Runtime::exists()) Runtime::current().queueDestroy(&obj, nullptr);
}

void destroy(Component& c) {
    if (c.destroyed_) return;
    if (Runtime::exists()) {
        // Only behaviours run routines, and they are stopped before the component is flagged as
        // destroyed.
        if (auto* b = dynamic_cast<Behaviour*>(&c)) Runtime::current().stopRoutines(*b, {}, true);
    }
    c.destroyed_ = true;
    c.callable_ = false;
    if (c.live_) {
        c.live_ = false;
        c.onLiveChanged(false);
    }
    c.onDestroyed();
    c.obj_->scene_->markOrderDirty();
    if (Runtime::exists()) Runtime::current().queueDestroy(nullptr, &c);
}

} // namespace hy
