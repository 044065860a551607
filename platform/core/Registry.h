/*
 * Describes component classes at run time, so that their fields and handlers can be reached by
 * name and exchanged as JSON. A registration macro defines a static variable whose initialiser
 * runs registerType; that adds a TypeInfo and hands a TypeBuilder to the class's hyRegister, which
 * appends the entries. Each entry wraps a member or method in a std::function that takes a plain
 * Component and casts it to the registered class. ValueTraits, picked at compile time by the
 * value's type, does the conversion, and the forms for lists and arrays call the form of their
 * element.
 */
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

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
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

// Converts between field values and their scene-file form. Errors read "expected X, found Y".
template <class T, class Enable = void> struct ValueTraits;

// The functions hide the owning class behind Component and cast back without a check. They may be
// run only on a component of the class that declared the field, or one derived from it, which a
// lookup through the component's own type() gives.
struct FieldInfo {
    std::string name;
    std::string kind; // "float", "3-vector", "reference" ...
    // Informs callers only. `set` can still be called on a read-only field and then returns an
    // error text.
    bool readOnly = false;
    // Empty string on success, otherwise "expected ..., found ...".
    std::function<std::string(Component&, const Json&, const ResolveContext&)> set;
    std::function<Json(const Component&)> get;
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

// Appends entries to one TypeInfo. Its methods return the builder itself, so calls can be chained.
// The stored lambdas capture only the member pointer, accessor or name they need and not the
// builder, which is gone once registerType returns.
template <class T> struct TypeBuilder {
    TypeInfo& info;

    // Registers a data member. M is deduced from the member pointer and selects the ValueTraits,
    // so a member type without a specialisation fails to compile.
    template <class M> TypeBuilder& field(const std::string& name, M T::*member) {
        FieldInfo f;
        f.name = name;
        f.kind = ValueTraits<M>::kind();
        f.set = [member](Component& c, const Json& j, const ResolveContext& ctx) {
            // The value is read straight into the member, so the object gets no notice of the
            // change. A field that needs code to run on a write has to be a property.
            return ValueTraits<M>::read(j, static_cast<T&>(c).*member, ctx);
        };
        f.get = [member](const Component& c) {
            return ValueTraits<M>::write(static_cast<const T&>(c).*member);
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
        // An empty std::function tests false, so leaving out the setter is what marks the property
        // read-only.
        f.readOnly = !setter;
        f.get = [getter](const Component& c) {
            return ValueTraits<V>::write(getter(static_cast<const T&>(c)));
        };
        if (setter)
            f.set = [setter](Component& c, const Json& j, const ResolveContext& ctx) {
                // The value is parsed into a local first, so the setter runs only with a value
                // that was read without an error.
                V v{};
                std::string err = ValueTraits<V>::read(j, v, ctx);
                if (err.empty()) setter(static_cast<T&>(c), v);
                return err;
            };
        else
            f.set = [name](Component&, const Json&, const ResolveContext&) {
                // A read-only property still gets a `set` function, because setField calls it
                // without looking at readOnly, and calling an empty std::function would throw.
                return std::string("expected a writable field, found the read-only field ") + name;
            };
        info.fields.push_back(std::move(f));
        return *this;
    }
    // For methods without parameters. The JSON argument is ignored whatever it holds, the method's
    // return value is dropped, and the result is the empty success text.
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
    // For methods with one parameter. References and const are stripped to find the value type, so
    // a method taking `const std::string&` uses ValueTraits<std::string> and gets a local that
    // lives for the length of the call.
    template <class R, class A> TypeBuilder& handler(const std::string& name, R (T::*fn)(A)) {
        using V = std::remove_cvref_t<A>;
        HandlerInfo h;
        h.name = name;
        h.arg = argKind<V>();
        h.call = [fn](Component& c, const Json& j, const ResolveContext& ctx) {
            V v{};
            std::string err = ValueTraits<V>::read(j, v, ctx);
            // A bad argument is reported without calling the method, so a failed call has no side
            // effects on the component.
            if (err.empty()) (static_cast<T&>(c).*fn)(v);
            return err;
        };
        info.handlers.push_back(std::move(h));
        return *this;
    }
    // Declares that T derives from a registered type (so "first B on the object" finds a T).
    template <class B> TypeBuilder& base() {
        // Only the class id is recorded; field, handler and isA look it up later. If B is not
        // registered by then, they skip it, and its fields are not found through T.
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
    static Json write(bool v) { return v; }
};
template <> struct ValueTraits<int> {
    static std::string kind() { return "an integer"; }
    static std::string read(const Json& j, int& v, const ResolveContext&);
    static Json write(int v) { return v; }
};
template <> struct ValueTraits<float> {
    static std::string kind() { return "a number"; }
    static std::string read(const Json& j, float& v, const ResolveContext&);
    static Json write(float v) { return v; }
};
template <> struct ValueTraits<double> {
    static std::string kind() { return "a number"; }
    static std::string read(const Json& j, double& v, const ResolveContext&);
    static Json write(double v) { return v; }
};
template <> struct ValueTraits<std::string> {
    static std::string kind() { return "a string"; }
    static std::string read(const Json& j, std::string& v, const ResolveContext&);
    static Json write(const std::string& v) { return v; }
};
template <> struct ValueTraits<Vec2> {
    static std::string kind() { return "a 2-vector"; }
    static std::string read(const Json& j, Vec2& v, const ResolveContext&);
    static Json write(Vec2 v) { return Json::array({v.x, v.y}); }
};
template <> struct ValueTraits<Vec3> {
    static std::string kind() { return "a 3-vector"; }
    static std::string read(const Json& j, Vec3& v, const ResolveContext&);
    static Json write(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
};
template <> struct ValueTraits<Quat> {
    // The text shown after "expected" in errors. It also states the file form: three Euler angles
    // and not the four quaternion components.
    static std::string kind() { return "a rotation [x, y, z] in degrees"; }
    static std::string read(const Json& j, Quat& v, const ResolveContext&);
    static Json write(Quat v);
};
// Reading takes two forms, writing gives one: a colour read from hex text is written back as an
// array of four fractions.
template <> struct ValueTraits<Color> {
    static std::string kind() { return "a colour [r, g, b, a] or \"#RRGGBBAA\""; }
    static std::string read(const Json& j, Color& v, const ResolveContext&);
    static Json write(Color v) { return Json::array({v.r, v.g, v.b, v.a}); }
};
// Passes any JSON through unchanged, null included, so reading cannot report a mismatch. Use it
// for fields or handlers that interpret the value themselves.
template <> struct ValueTraits<Json> {
    static std::string kind() { return "a value"; }
    static std::string read(const Json& j, Json& v, const ResolveContext&) {
        v = j;
        return {};
    }
    static Json write(const Json& v) { return v; }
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

// Covers each enum type through its EnumNames table; an enum without a table fails to compile as
// soon as one of these functions is used.
template <class E> struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string kind() {
        // Lists the accepted names for the error text: with names Slow and Fast it gives: one of
        // "Slow" "Fast".
        std::string s = "one of";
        for (auto& [n, v] : EnumNames<E>::values)
            s += std::string(" \"") + n + "\"";
        return s;
    }
    static std::string read(const Json& j, E& v, const ResolveContext&) {
        if (j.is_string()) {
            // Names must match exactly, including case. If none does, control falls through to the
            // error at the end.
            for (auto& [n, e] : EnumNames<E>::values)
                if (j.get<std::string>() == n) {
                    v = e;
                    return {};
                }
        } else if (j.is_number_integer()) {
            // A number is accepted only if it equals a listed value, so reading cannot store an
            // enum value that has no name. A float such as 1.0 is not an integer here and is
            // refused.
            for (auto& [n, e] : EnumNames<E>::values)
                if (static_cast<long long>(e) == j.get<long long>()) {
                    v = e;
                    return {};
                }
        }
        return "expected " + kind() + ", found " + describeJson(j);
    }
    static Json write(E v) {
        // If two names share one value, both can be read, but the one listed first is written.
        for (auto& [n, e] : EnumNames<E>::values)
            if (e == v) return n;
        // A value outside the table has no name to give, so its number is written.
        return static_cast<long long>(v);
    }
};

// References: objects, transforms and components, written as paths.
std::string readObjectRef(const Json& j, SceneObject*& out, const ResolveContext& ctx);
Json writeObjectRef(const SceneObject* o);

template <> struct ValueTraits<SceneObject*> {
    static std::string kind() { return "an object path or null"; }
    static std::string read(const Json& j, SceneObject*& v, const ResolveContext& ctx) {
        return readObjectRef(j, v, ctx);
    }
    static Json write(const SceneObject* v) { return writeObjectRef(v); }
};
// A transform is stored as the path of its object, so the file form is the same as for an object
// reference.
template <> struct ValueTraits<Transform*> {
    static std::string kind() { return "an object path or null"; }
    static std::string read(const Json& j, Transform*& v, const ResolveContext& ctx) {
        SceneObject* o = nullptr;
        std::string e = readObjectRef(j, o, ctx);
        // JSON null succeeds with a null object and so clears the reference; on an error `v` keeps
        // its old value.
        if (e.empty()) v = o ? &o->transform() : nullptr;
        return e;
    }
    static Json write(const Transform* v) { return writeObjectRef(v ? &v->object() : nullptr); }
};
// Handles pointers to a particular component class, found through the object that carries it.
// Component itself is shut out, as it does not say which component of the object is meant. C must
// be a complete type here, because is_base_of needs its definition.
template <class C>
struct ValueTraits<C*, std::enable_if_t<std::is_base_of_v<Component, C> && !std::is_same_v<C, Component>>> {
    static std::string kind() { return "the path of an object with the component"; }
    static std::string read(const Json& j, C*& v, const ResolveContext& ctx) {
        SceneObject* o = nullptr;
        std::string e = readObjectRef(j, o, ctx);
        if (!e.empty()) return e;
        // A null object without an error means that the JSON was null, which is a valid empty
        // reference and must not reach the component lookup.
        if (!o) {
            v = nullptr;
            return {};
        }
        // The path can name an existing object that lacks the component. That is an error of its
        // own and leaves `v` unchanged.
        C* c = o->get<C>();
        if (!c) {
            // The message uses the registered name if there is one, and the word "matching" for a
            // class that is not in the registry.
            const TypeInfo* t = typeInfoFor(typeid(C));
            return "expected an object with a " + (t ? t->name : std::string("matching")) +
                   " component, found " + describeJson(j) + " without one";
        }
        v = c;
        return {};
    }
    static Json write(const C* v) { return writeObjectRef(v ? &v->object() : nullptr); }
};

// Replaces the whole list or nothing: elements are collected in a temporary, and `out` changes
// only after the last one was read.
template <class V> struct ValueTraits<std::vector<V>> {
    static std::string kind() { return "a list of " + ValueTraits<V>::kind(); }
    static std::string read(const Json& j, std::vector<V>& out, const ResolveContext& ctx) {
        if (!j.is_array()) return "expected " + kind() + ", found " + describeJson(j);
        std::vector<V> tmp;
        tmp.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            V v{};
            std::string e = ValueTraits<V>::read(j[i], v, ctx);
            // The index is put in front, so nested lists build up a position: a bad first number
            // in the third inner list reads "[2]: [0]: expected a number, ...".
            if (!e.empty()) return "[" + std::to_string(i) + "]: " + e;
            tmp.push_back(std::move(v));
        }
        out = std::move(tmp);
        return {};
    }
    static Json write(const std::vector<V>& v) {
        Json a = Json::array();
        for (auto& e : v)
            a.push_back(ValueTraits<V>::write(e));
        return a;
    }
};
// Takes up to N elements. As with vectors, `out` changes only when each given element was read.
template <class V, size_t N> struct ValueTraits<std::array<V, N>> {
    static std::string kind() { return "a list of " + std::to_string(N) + " of " + ValueTraits<V>::kind(); }
    static std::string read(const Json& j, std::array<V, N>& out, const ResolveContext& ctx) {
        if (!j.is_array() || j.size() > N) return "expected " + kind() + ", found " + describeJson(j);
        // The braces value-initialise the elements, which fills in for a short list: with N = 3,
        // [1, 2] gives 1, 2, 0 for numbers. The old content does not show through.
        std::array<V, N> tmp{};
        for (size_t i = 0; i < j.size(); ++i) {
            std::string e = ValueTraits<V>::read(j[i], tmp[i], ctx);
            if (!e.empty()) return "[" + std::to_string(i) + "]: " + e;
        }
        out = std::move(tmp);
        return {};
    }
    static Json write(const std::array<V, N>& v) {
        Json a = Json::array();
        for (auto& e : v)
            a.push_back(ValueTraits<V>::write(e));
        return a;
    }
};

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
