#pragma once
// The type registry: every behaviour and platform component type declares its name, its
// fields and its handlers once, beside the class. Scene files, replays and tests use it.
//
//   class LevelLoader : public hy::Behaviour {
//       HY_TYPE(LevelLoader)
//   public:
//       std::vector<hy::SceneObject*> Levels;
//   };
//   HY_REGISTER(LevelLoader) { t.field("Levels", &LevelLoader::Levels); }   // in the .cpp

#include "platform/core/Object.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace hy {

using Json = nlohmann::json;

// What a value's references resolve against while it is written.
struct ResolveContext {
    Scene* scene = nullptr;
    // Object by path from the root; null when nothing has that path.
    std::function<SceneObject*(std::string_view)> findObject;
};

// Describes a value in error messages: "123", "\"abc\"", "[1, 2]".
std::string describeJson(const Json& j);

// The few value operations the templates below need, out of line so that this header (seen by
// nearly every file) only forward-declares the JSON type. Files that build JSON include
// <nlohmann/json.hpp> themselves.
namespace json_ops {
bool isArray(const Json& j);
size_t size(const Json& j);
const Json& at(const Json& j, size_t i);
void makeArray(Json& j);
Json& append(Json& j); // a null element at the end
bool readString(const Json& j, std::string& out);
bool readInteger(const Json& j, long long& out);
void setString(Json& j, const char* s);
void setInteger(Json& j, long long v);
} // namespace json_ops

// A JSON value held by pointer, so that a struct can carry one without the full JSON header.
class JsonBox {
  public:
    JsonBox();
    JsonBox(const Json& j);
    // Any value a Json is made from (nullptr, numbers, strings); needs the full JSON header.
    template <class V, class J = Json>
    requires(!std::is_same_v<std::remove_cvref_t<V>, JsonBox> &&
             !std::is_same_v<std::remove_cvref_t<V>, Json>) JsonBox(V&& v)
        : JsonBox(static_cast<const J&>(J(std::forward<V>(v)))) {}
    JsonBox(const JsonBox& o);
    JsonBox(JsonBox&& o); // leaves `o` null, never empty
    JsonBox& operator=(const JsonBox& o);
    JsonBox& operator=(JsonBox&& o);
    ~JsonBox();
    template <class V, class J = Json>
    requires(!std::is_same_v<std::remove_cvref_t<V>, JsonBox>) JsonBox& operator=(V&& v) {
        static_cast<J&>(*p_) = std::forward<V>(v);
        return *this;
    }
    Json& operator*() { return *p_; }
    const Json& operator*() const { return *p_; }
    Json* operator->() { return p_.get(); }
    const Json* operator->() const { return p_.get(); }

  private:
    std::unique_ptr<Json> p_;
};

// Converts between field values and their scene-file form. Errors read "expected X, found Y".
template <class T, class Enable = void> struct ValueTraits;

struct FieldInfo {
    std::string name;
    std::string kind; // "float", "3-vector", "reference" ...
    bool readOnly = false;
    // A wire the script cannot work without: a scene that leaves it empty is told so at load.
    bool required = false;
    // Empty string on success, otherwise "expected ..., found ...".
    std::function<std::string(Component&, const Json&, const ResolveContext&)> set;
    std::function<void(const Component&, Json& out)> get;
};

enum class ArgKind { None, Bool, Int, Float, String, Object };

// Follows the same contract as FieldInfo: `call` casts the component unchecked, so the handler has
// to come from that component's own type.
struct HandlerInfo {
    std::string name;
    // Stays None for a method without parameters; otherwise TypeBuilder derives it from the
    // parameter's type.
    ArgKind arg = ArgKind::None;
    // Empty string on success, otherwise what is wrong with the argument.
    std::function<std::string(Component&, const Json&, const ResolveContext&)> call;
};

struct TypeInfo {
    std::string name;
    // type_index has no default constructor, so void stands in until registry::add stores the real
    // class.
    std::type_index cls = typeid(void);
    std::function<std::unique_ptr<Component>()> create; // null for types scenes cannot add
    // Bit mask from hookMaskOf<T>(), handed to attachComponent along with each new component.
    unsigned hooks = 0;
    std::vector<FieldInfo> fields;
    std::vector<HandlerInfo> handlers;
    // Held as class ids and not as TypeInfo pointers, so a base can be named before its own
    // registration has run.
    std::vector<std::type_index> bases; // registered base classes, for "is a" checks

    const FieldInfo* field(std::string_view n) const;
    const HandlerInfo* handler(std::string_view n) const;
    bool isA(const TypeInfo* other) const;
};

namespace registry {
const TypeInfo* find(std::string_view name);
// Types in the order of their registration. That order between source files is not fixed by the
// language, so nothing should depend on it.
const std::vector<const TypeInfo*>& all();
TypeInfo& add(std::string name, std::type_index cls);
// Creates a component of the registered type on `obj`; null when the type cannot be created.
Component* addTo(SceneObject& obj, const TypeInfo& type);
} // namespace registry

// Reads or writes a registered field by name; errors as FieldInfo::set gives them.
std::string setField(Component& c, std::string_view field, const Json& value, const ResolveContext& ctx);
std::optional<Json> getField(const Component& c, std::string_view field);
std::string callHandler(Component& c, std::string_view handler, const Json& arg, const ResolveContext& ctx);
// A context that resolves paths in the active scene.
ResolveContext activeContext();

// Limits a field to numbers from lo to hi (every element, for a vector; lo itself only when
// `loIncluded`): a value outside is refused with "expected <what>, found ..." and the field
// keeps the value it had, so a scene cannot give a body an absurd mass or a negative size.
void limitField(FieldInfo& f, double lo, double hi, bool loIncluded, const std::string& what);

template <class T> struct TypeBuilder {
    TypeInfo& info;

    // Limits the field registered last (limitField).
    TypeBuilder& within(double lo, double hi, const std::string& what, bool loIncluded = true) {
        limitField(info.fields.back(), lo, hi, loIncluded, what);
        return *this;
    }

    template <class M> TypeBuilder& field(const std::string& name, M T::*member) {
        FieldInfo f;
        f.name = name;
        f.kind = ValueTraits<M>::kind();
        f.set = [member](Component& c, const Json& j, const ResolveContext& ctx) {
            return ValueTraits<M>::read(j, static_cast<T&>(c).*member, ctx);
        };
        f.get = [member](const Component& c, Json& out) {
            ValueTraits<M>::write(static_cast<const T&>(c).*member, out);
        };
        info.fields.push_back(std::move(f));
        return *this;
    }
    // A field backed by accessors; a null setter makes it read-only.
    template <class V>
    TypeBuilder& property(const std::string& name, std::function<V(const T&)> getter,
                          std::function<void(T&, const V&)> setter = nullptr) {
        FieldInfo f;
        f.name = name;
        f.kind = ValueTraits<V>::kind();
        f.readOnly = !setter;
        f.get = [getter](const Component& c, Json& out) {
            ValueTraits<V>::write(getter(static_cast<const T&>(c)), out);
        };
        if (setter)
            f.set = [setter](Component& c, const Json& j, const ResolveContext& ctx) {
                V v{};
                std::string err = ValueTraits<V>::read(j, v, ctx);
                if (err.empty()) setter(static_cast<T&>(c), v);
                return err;
            };
        else
            f.set = [name](Component&, const Json&, const ResolveContext&) {
                return std::string("expected a writable field, found the read-only field ") + name;
            };
        info.fields.push_back(std::move(f));
        return *this;
    }
    template <class R> TypeBuilder& handler(const std::string& name, R (T::*fn)()) {
        HandlerInfo h;
        h.name = name;
        h.call = [fn](Component& c, const Json&, const ResolveContext&) {
            (static_cast<T&>(c).*fn)();
            return std::string();
        };
        info.handlers.push_back(std::move(h));
        return *this;
    }
    template <class R, class A> TypeBuilder& handler(const std::string& name, R (T::*fn)(A)) {
        using V = std::remove_cvref_t<A>;
        HandlerInfo h;
        h.name = name;
        h.arg = argKind<V>();
        h.call = [fn](Component& c, const Json& j, const ResolveContext& ctx) {
            V v{};
            std::string err = ValueTraits<V>::read(j, v, ctx);
            if (err.empty()) (static_cast<T&>(c).*fn)(v);
            return err;
        };
        info.handlers.push_back(std::move(h));
        return *this;
    }
    // Marks the field just declared as one the script cannot work without.
    TypeBuilder& required() {
        info.fields.back().required = true;
        return *this;
    }
    // Declares that T derives from a registered type (so "first B on the object" finds a T).
    template <class B> TypeBuilder& base() {
        info.bases.push_back(typeid(B));
        return *this;
    }

  private:
    // The order of the tests matters: bool is an integral type as well, so it must be caught
    // before the integer branch. Enums count as Int although their reader also takes names.
    // Whatever matches no earlier branch, such as pointers, vectors or lists, ends up as Object.
    template <class V> static ArgKind argKind() {
        if constexpr (std::is_same_v<V, bool>)
            return ArgKind::Bool;
        else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>)
            return ArgKind::Int;
        else if constexpr (std::is_floating_point_v<V>)
            return ArgKind::Float;
        else if constexpr (std::is_same_v<V, std::string>)
            return ArgKind::String;
        else
            return ArgKind::Object;
    }
};

// Runs once per registration macro, during static initialisation. The result carries no
// information; it exists so that the call can initialise a static variable.
template <class T> bool registerType(const char* name, void (*fn)(TypeBuilder<T>&)) {
    TypeInfo& info = registry::add(name, typeid(T));
    // An abstract class, or one without an accessible default constructor, keeps an empty
    // `create`. Its fields and handlers still work, and it can serve as a base, but addTo returns
    // null for it.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    info.hooks = hookMaskOf<T>();
    TypeBuilder<T> b{info};
    // The class's own code comes last, so it meets an entry whose name, class, creator and hooks
    // are already set.
    fn(b);
    return true;
}

// ---- value forms ----

template <> struct ValueTraits<bool> {
    static std::string kind() { return "a boolean"; }
    static std::string read(const Json& j, bool& v, const ResolveContext&);
    static void write(bool v, Json& out);
};
template <> struct ValueTraits<int> {
    static std::string kind() { return "an integer"; }
    static std::string read(const Json& j, int& v, const ResolveContext&);
    static void write(int v, Json& out);
};
template <> struct ValueTraits<float> {
    static std::string kind() { return "a number"; }
    static std::string read(const Json& j, float& v, const ResolveContext&);
    static void write(float v, Json& out);
};
template <> struct ValueTraits<double> {
    static std::string kind() { return "a number"; }
    static std::string read(const Json& j, double& v, const ResolveContext&);
    static void write(double v, Json& out);
};
template <> struct ValueTraits<std::string> {
    static std::string kind() { return "a string"; }
    static std::string read(const Json& j, std::string& v, const ResolveContext&);
    static void write(const std::string& v, Json& out);
};
template <> struct ValueTraits<Vec2> {
    static std::string kind() { return "a 2-vector"; }
    static std::string read(const Json& j, Vec2& v, const ResolveContext&);
    static void write(Vec2 v, Json& out);
};
template <> struct ValueTraits<Vec3> {
    static std::string kind() { return "a 3-vector"; }
    static std::string read(const Json& j, Vec3& v, const ResolveContext&);
    static void write(Vec3 v, Json& out);
};
template <> struct ValueTraits<Quat> {
    static std::string kind() { return "a rotation [x, y, z] in degrees"; }
    static std::string read(const Json& j, Quat& v, const ResolveContext&);
    static void write(Quat v, Json& out);
};
template <> struct ValueTraits<Color> {
    static std::string kind() { return "a colour [r, g, b, a] or \"#RRGGBBAA\""; }
    static std::string read(const Json& j, Color& v, const ResolveContext&);
    static void write(Color v, Json& out);
};
template <> struct ValueTraits<Json> {
    static std::string kind() { return "a value"; }
    static std::string read(const Json& j, Json& v, const ResolveContext&);
    static void write(const Json& v, Json& out);
};

// Enums: specialise EnumNames<E> with a `values` array of {name, value} pairs, or use HY_ENUM.
template <class E> struct EnumNames;
// The pairs contain commas, which the preprocessor takes as argument separators, so the variadic
// part collects them and puts them back: HY_ENUM(Mode, {"Slow", Mode::Slow}, {"Fast",
// Mode::Fast}). Use it outside any namespace other than hy, and before the first use of
// ValueTraits<E>, since a specialisation must be declared before the template is instantiated for
// that type.
#define HY_ENUM(E, ...)                                                                                      \
    template <> struct hy::EnumNames<E> {                                                                    \
        static constexpr std::pair<const char*, E> values[] = {__VA_ARGS__};                                 \
    };

template <class E> struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string kind() {
        std::string s = "one of";
        for (auto& [n, v] : EnumNames<E>::values)
            s += std::string(" \"") + n + "\"";
        return s;
    }
    static std::string read(const Json& j, E& v, const ResolveContext&) {
        std::string name;
        long long x = 0;
        if (json_ops::readString(j, name)) {
            for (auto& [n, e] : EnumNames<E>::values)
                if (name == n) {
                    v = e;
                    return {};
                }
        } else if (json_ops::readInteger(j, x)) {
            for (auto& [n, e] : EnumNames<E>::values)
                if (static_cast<long long>(e) == x) {
                    v = e;
                    return {};
                }
        }
        return "expected " + kind() + ", found " + describeJson(j);
    }
    static void write(E v, Json& out) {
        for (auto& [n, e] : EnumNames<E>::values)
            if (e == v) return json_ops::setString(out, n);
        json_ops::setInteger(out, static_cast<long long>(v));
    }
};

// References: objects, transforms and components, written as paths.
std::string readObjectRef(const Json& j, SceneObject*& out, const ResolveContext& ctx);
void writeObjectRef(const SceneObject* o, Json& out);

template <> struct ValueTraits<SceneObject*> {
    static std::string kind() { return "an object path or null"; }
    static std::string read(const Json& j, SceneObject*& v, const ResolveContext& ctx) {
        return readObjectRef(j, v, ctx);
    }
    static void write(const SceneObject* v, Json& out) { writeObjectRef(v, out); }
};
template <> struct ValueTraits<Transform*> {
    static std::string kind() { return "an object path or null"; }
    static std::string read(const Json& j, Transform*& v, const ResolveContext& ctx) {
        SceneObject* o = nullptr;
        std::string e = readObjectRef(j, o, ctx);
        if (e.empty()) v = o ? &o->transform() : nullptr;
        return e;
    }
    static void write(const Transform* v, Json& out) { writeObjectRef(v ? &v->object() : nullptr, out); }
};
template <class C>
struct ValueTraits<C*, std::enable_if_t<std::is_base_of_v<Component, C> && !std::is_same_v<C, Component>>> {
    static std::string kind() { return "the path of an object with the component"; }
    static std::string read(const Json& j, C*& v, const ResolveContext& ctx) {
        SceneObject* o = nullptr;
        std::string e = readObjectRef(j, o, ctx);
        if (!e.empty()) return e;
        if (!o) {
            v = nullptr;
            return {};
        }
        C* c = o->get<C>();
        if (!c) {
            const TypeInfo* t = typeInfoFor(typeid(C));
            return "expected an object with a " + (t ? t->name : std::string("matching")) +
                   " component, found " + describeJson(j) + " without one";
        }
        v = c;
        return {};
    }
    static void write(const C* v, Json& out) { writeObjectRef(v ? &v->object() : nullptr, out); }
};

template <class V> struct ValueTraits<std::vector<V>> {
    static std::string kind() { return "a list of " + ValueTraits<V>::kind(); }
    static std::string read(const Json& j, std::vector<V>& out, const ResolveContext& ctx) {
        if (!json_ops::isArray(j)) return "expected " + kind() + ", found " + describeJson(j);
        std::vector<V> tmp;
        size_t n = json_ops::size(j);
        tmp.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            V v{};
            std::string e = ValueTraits<V>::read(json_ops::at(j, i), v, ctx);
            if (!e.empty()) return "[" + std::to_string(i) + "]: " + e;
            tmp.push_back(std::move(v));
        }
        out = std::move(tmp);
        return {};
    }
    static void write(const std::vector<V>& v, Json& out) {
        json_ops::makeArray(out);
        for (auto& e : v)
            ValueTraits<V>::write(e, json_ops::append(out));
    }
};
template <class V, size_t N> struct ValueTraits<std::array<V, N>> {
    static std::string kind() { return "a list of " + std::to_string(N) + " of " + ValueTraits<V>::kind(); }
    static std::string read(const Json& j, std::array<V, N>& out, const ResolveContext& ctx) {
        if (!json_ops::isArray(j) || json_ops::size(j) > N)
            return "expected " + kind() + ", found " + describeJson(j);
        std::array<V, N> tmp{};
        for (size_t i = 0; i < json_ops::size(j); ++i) {
            std::string e = ValueTraits<V>::read(json_ops::at(j, i), tmp[i], ctx);
            if (!e.empty()) return "[" + std::to_string(i) + "]: " + e;
        }
        out = std::move(tmp);
        return {};
    }
    static void write(const std::array<V, N>& v, Json& out) {
        json_ops::makeArray(out);
        for (auto& e : v)
            ValueTraits<V>::write(e, json_ops::append(out));
    }
};

// A value in its scene-file form (J defaults to Json; the caller includes the full JSON header).
template <class T, class J = Json> J toJson(const T& v) {
    J j;
    ValueTraits<T>::write(v, j);
    return j;
}

} // namespace hy

// Inside the class body: gives the registration access to private fields.
#define HY_TYPE(T)                                                                                           \
  public:                                                                                                    \
    static void hyRegister(::hy::TypeBuilder<T>& t);                                                         \
                                                                                                             \
  private:

// In the .cpp: registers T under its class name (HY_REGISTER_AS for another name).
#define HY_REGISTER_AS(T, NAME)                                                                              \
    static const bool hy_registered_##T = ::hy::registerType<T>(NAME, &T::hyRegister);                       \
    void T::hyRegister([[maybe_unused]] ::hy::TypeBuilder<T>& t)
// T is turned into text and also pasted into the name of a static variable, so it must be a plain
// class name without a namespace prefix. The braces that follow the macro become the body of
// T::hyRegister.
#define HY_REGISTER(T) HY_REGISTER_AS(T, #T)
