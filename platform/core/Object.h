#pragma once
// Scene objects, their transforms and their components. Behaviours are the components
// that carry game logic; the frame calls only the hooks a behaviour defines.

#include "platform/core/Math.h"
#include "platform/core/Routine.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace hy {

class SceneObject;
class Scene;
class Collider;
class Component;
class Behaviour;
struct TypeInfo;
template <class T> struct TypeBuilder;

enum class Space { Local, World };
void destroy(SceneObject& obj);
void destroy(Component& c);

class Transform {
  public:
    SceneObject& object() const { return *obj_; }
    Transform* parent() const;
    // Re-parents; keepWorld keeps the world pose, otherwise the local pose is kept.
    void setParent(Transform* parent, bool keepWorld = true);
    size_t childCount() const;
    Transform* child(size_t i) const;
    // Child object by name, or a relative path "a/b".
    Transform* find(std::string_view path) const;

    Vec3 localPosition() const { return lp_; }
    void setLocalPosition(Vec3 p) {
        lp_ = p;
        ++changes_;
    }
    Quat localRotation() const { return lr_; }
    void setLocalRotation(Quat q) {
        lr_ = q.normalized();
        ++changes_;
    }
    // Local Euler degrees, read back in [0, 360).
    Vec3 localEuler() const { return lr_.eulerAngles(); }
    void setLocalEuler(Vec3 degrees) {
        lr_ = Quat::euler(degrees);
        ++changes_;
    }
    Vec3 localScale() const { return ls_; }
    void setLocalScale(Vec3 s) {
        ls_ = s;
        ++changes_;
    }

    // World space.
    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 euler() const { return rotation().eulerAngles(); }
    void setEuler(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
    Vec3 lossyScale() const;
    void setPose(Vec3 worldPos, Quat worldRot);

    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 forward() const { return rotation() * Vec3::forward(); }

    // Turn by `degrees` about `axis`, the axis given in local or world space.
    void turn(Vec3 axis, float degrees, Space space = Space::Local);
    // Turn by Euler degrees (z, then x, then y) about the local or the world axes.
    void turnEuler(Vec3 degrees, Space space = Space::Local);
    // Turn about a world axis through a world point.
    void turnAround(Vec3 point, Vec3 axis, float degrees);
    void translate(Vec3 d, Space space = Space::Local);
    // Point forward at `target`, up as close to `up` as it can be.
    void lookAt(Vec3 target, Vec3 up = Vec3::up());

    Vec3 pointToWorld(Vec3 local) const;
    Vec3 pointToLocal(Vec3 world) const;
    Vec3 directionToWorld(Vec3 local) const { return rotation() * local; }
    Vec3 directionToLocal(Vec3 world) const { return rotation().inverse() * world; }
    // Counts every change to this transform's own local pose (physics reads it).
    unsigned long changes() const { return changes_; }

  private:
    friend class SceneObject;
    SceneObject* obj_ = nullptr;
    Vec3 lp_;
    Quat lr_;
    Vec3 ls_{1, 1, 1};
    unsigned long changes_ = 0;
};

enum HookBit : unsigned {
    kHookCreate = 1u << 0,
    kHookStart = 1u << 1,
    kHookFrame = 1u << 2,
    kHookPhysics = 1u << 3,
    kHookLate = 1u << 4,
    kHookVolume = 1u << 5,
    kHookContact = 1u << 6,
};

class Component {
  public:
    virtual ~Component();
    // Components come from size-class pools, so the behaviours that the frame walks sit
    // close together in memory.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);
    SceneObject& object() const { return *obj_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on an object active in the hierarchy, and not destroyed.
    bool live() const { return live_; }
    bool destroyed() const { return destroyed_; }
    // Live and started: the frame calls its hooks.
    bool callable() const { return callable_; }
    const TypeInfo* type() const { return type_; }
    // Its "before its first frame" call has run; which hooks its class defines (physics
    // delivers trigger and contact calls by these).
    bool started() const { return started_; }
    unsigned hooks() const { return hooks_; }
    // Registered type name, or "" for an unregistered class.
    std::string_view typeName() const;

  protected:
    // Platform components (bodies, sources) join and leave their systems here.
    virtual void onLiveChanged(bool live) {}
    // Called once when the component is destroyed, before it is freed.
    virtual void onDestroyed() {}

  private:
    friend class SceneObject;
    friend class Scene;
    friend class Runtime;
    friend class Behaviour;
    template <class T> friend struct TypeBuilder;
    friend Component* attachComponent(SceneObject&, std::unique_ptr<Component>, const TypeInfo*, unsigned);
    friend void destroy(Component&);
    SceneObject* obj_ = nullptr;
    const TypeInfo* type_ = nullptr;
    unsigned hooks_ = 0;
    unsigned order_ = 0;
    bool enabled_ = true;
    bool live_ = false;
    bool destroyed_ = false;
    bool created_ = false;
    bool started_ = false;
    bool pendingStart_ = false;
    bool callable_ = false;
};

class Behaviour : public Component {
  public:
    // "When created": once, when its object is first active.
    virtual void onCreate() {}
    // "Before its first frame".
    virtual void onStart() {}
    virtual void onFrame() {}
    virtual void onPhysicsStep() {}
    // "After the frame's updates".
    virtual void onLateFrame() {}
    // Trigger volumes, delivered after the physics step with the other collider.
    virtual void onVolumeEnter(Collider& other) {}
    virtual void onVolumeStay(Collider& other) {}
    virtual void onVolumeLeave(Collider& other) {}
    // A new physical contact with `other`.
    virtual void onContactStart(SceneObject& other) {}

    // Runs the routine at once up to its first wait, then from the frame's routine stage.
    void startRoutine(std::string name, Routine routine);
    // Stops every running routine of that name on this behaviour.
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    bool routineRunning(std::string_view name) const;
};

// Which hooks a class defines, found from its member types.
template <class T> constexpr unsigned hookMaskOf() {
    unsigned m = 0;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        if constexpr (!std::is_same_v<decltype(&T::onCreate), void (Behaviour::*)()>) m |= kHookCreate;
        if constexpr (!std::is_same_v<decltype(&T::onStart), void (Behaviour::*)()>) m |= kHookStart;
        if constexpr (!std::is_same_v<decltype(&T::onFrame), void (Behaviour::*)()>) m |= kHookFrame;
        if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (Behaviour::*)()>) m |= kHookPhysics;
        if constexpr (!std::is_same_v<decltype(&T::onLateFrame), void (Behaviour::*)()>) m |= kHookLate;
        if constexpr (!std::is_same_v<decltype(&T::onVolumeEnter), void (Behaviour::*)(Collider&)> ||
                      !std::is_same_v<decltype(&T::onVolumeStay), void (Behaviour::*)(Collider&)> ||
                      !std::is_same_v<decltype(&T::onVolumeLeave), void (Behaviour::*)(Collider&)>)
            m |= kHookVolume;
        if constexpr (!std::is_same_v<decltype(&T::onContactStart), void (Behaviour::*)(SceneObject&)>)
            m |= kHookContact;
    }
    return m;
}

const TypeInfo* typeInfoFor(const std::type_info& t);
Component* attachComponent(SceneObject& obj, std::unique_ptr<Component> c, const TypeInfo* type,
                           unsigned hooks);

class SceneObject {
  public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    SceneObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    SceneObject* child(std::string_view name) const;
    // Descendant by relative path "a/b/c".
    SceneObject* find(std::string_view path) const;
    // Path from the scene root, "Truck/Wheels/FL".
    std::string path() const;
    Scene* scene() const { return scene_; }
    bool destroyed() const { return destroyed_; }
    // Moves the object (a root) to the scene that survives scene loads.
    void keepAcrossLoads();

    // Components.
    template <class T, class... A> T& add(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        attachComponent(*this, std::move(c), typeInfoFor(typeid(T)), hookMaskOf<T>());
        return *raw;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T> T* get() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    template <class T> std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        return out;
    }
    // On this object or its descendants, depth first; inactive children skipped unless asked.
    template <class T> T* getInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* p = get<T>()) return p;
        for (auto& ch : children_)
            if (!ch->destroyed_)
                if (T* p = ch->getInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    template <class T> std::vector<T*> getAllInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T* getInParents() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* p = o->get<T>()) return p;
        return nullptr;
    }
    // First component whose registered type name is `type`.
    Component* getByTypeName(std::string_view type) const;

  private:
    friend class Scene;
    friend class Transform;
    friend class Runtime;
    friend class Component;
    friend Component* attachComponent(SceneObject&, std::unique_ptr<Component>, const TypeInfo*, unsigned);
    friend void destroy(SceneObject&);
    friend void destroy(Component&);
    SceneObject(Scene* scene, std::string name);

    template <class T> void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        for (auto& ch : children_)
            if (!ch->destroyed_) ch->collectInChildren<T>(out, includeInactive);
    }
    void refreshActive(bool parentActive);
    void markDestroyed();
    // Points this subtree at `to` (its place in a parent's list is the caller's).
    void moveToScene(Scene& to);

    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_;
    Scene* scene_ = nullptr;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
};

// Destroyed objects and components get no further calls at once; they are freed at the
// end of the frame.
void destroy(SceneObject& obj);
void destroy(Component& c);

} // namespace hy
