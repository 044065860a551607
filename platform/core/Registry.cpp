#include "platform/core/Registry.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <unordered_map>

namespace hy {

namespace {
// byName owns the TypeInfo objects, while byClass and all point at the same heap objects, which
// stay put when the containers grow. The std::less<> comparator lets byName be searched with a
// string_view without building a string.
struct Store {
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byClass;
    std::vector<const TypeInfo*> all;
};
Store& store() {
    // Built on first use, so registrations that run during static initialisation of other source
    // files find it ready whatever their order.
    static Store s;
    return s;
}
std::string expected(const std::string& kind, const Json& j) {
    return "expected " + kind + ", found " + describeJson(j);
}
// A number too large for a float (1e39) is refused, not read as infinity.
bool readFloat(const Json& j, float& out) {
    // get<float>() throws on a value that is not a number, so the kind is checked first.
    if (!j.is_number()) return false;
    out = j.get<float>();
    return std::isfinite(out);
}
} // namespace

namespace json_ops {
bool isArray(const Json& j) {
    return j.is_array();
}
size_t size(const Json& j) {
    return j.size();
}
const Json& at(const Json& j, size_t i) {
    return j[i];
}
void makeArray(Json& j) {
    j = Json::array();
}
Json& append(Json& j) {
    j.push_back(nullptr);
    return j.back();
}
bool readString(const Json& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}
bool readInteger(const Json& j, long long& out) {
    if (!j.is_number_integer()) return false;
    out = j.get<long long>();
    return true;
}
void setString(Json& j, const char* s) {
    j = s;
}
void setInteger(Json& j, long long v) {
    j = v;
}
} // namespace json_ops

JsonBox::JsonBox() : p_(std::make_unique<Json>()) {}
JsonBox::JsonBox(const Json& j) : p_(std::make_unique<Json>(j)) {}
JsonBox::JsonBox(const JsonBox& o) : p_(std::make_unique<Json>(*o.p_)) {}
JsonBox& JsonBox::operator=(const JsonBox& o) {
    if (this != &o) *p_ = *o.p_;
    return *this;
}
JsonBox::JsonBox(JsonBox&& o) : p_(std::make_unique<Json>()) {
    p_.swap(o.p_);
}
JsonBox& JsonBox::operator=(JsonBox&& o) {
    if (this != &o) {
        p_.swap(o.p_);
        *o.p_ = nullptr;
    }
    return *this;
}
JsonBox::~JsonBox() = default;

void limitField(FieldInfo& f, double lo, double hi, bool loIncluded, const std::string& what) {
    auto set = f.set;
    auto get = f.get;
    f.set = [set, get, lo, hi, loIncluded, what](Component& c, const Json& j, const ResolveContext& ctx) {
        Json before;
        get(c, before);
        std::string err = set(c, j, ctx);
        if (!err.empty()) return err;
        Json after;
        get(c, after);
        auto fits = [&](const Json& v) {
            if (!v.is_number()) return true;
            double x = v.get<double>();
            return (loIncluded ? x >= lo : x > lo) && x <= hi;
        };
        bool ok = fits(after);
        if (after.is_array())
            for (const Json& e : after)
                ok = ok && fits(e);
        if (ok) return std::string();
        set(c, before, ctx);
        return "expected " + what + ", found " + describeJson(j);
    };
}

std::string describeJson(const Json& j) {
    std::string s = j.dump();
    // The cut text is 60 bytes long in all: a 61-byte dump becomes its first 57 bytes plus three
    // dots, while a 60-byte dump stays whole.
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    if (j.is_null()) return "null";
    return s;
}

// Searches the type's own fields first, then its bases depth first in declared order, so a derived
// field hides a base field of the same name. Bases are looked up by class at the time of the call,
// so a base may be registered after the derived type; one that is not registered is passed over.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    for (auto& b : bases)
        if (auto it = store().byClass.find(b); it != store().byClass.end())
            if (const FieldInfo* f = it->second->field(n)) return f;
    return nullptr;
}

const HandlerInfo* TypeInfo::handler(std::string_view n) const {
    for (auto& h : handlers)
        if (h.name == n) return &h;
    for (auto& b : bases)
        if (auto it = store().byClass.find(b); it != store().byClass.end())
            if (const HandlerInfo* h = it->second->handler(n)) return h;
    return nullptr;
}

// Compares TypeInfo addresses, first with this type and then recursively through the registered
// bases. A null `other` matches nothing.
bool TypeInfo::isA(const TypeInfo* other) const {
    if (!other) return false;
    if (other == this) return true;
    for (auto& b : bases)
        if (auto it = store().byClass.find(b); it != store().byClass.end())
            if (it->second->isA(other)) return true;
    return false;
}

const TypeInfo* typeInfoFor(const std::type_info& t) {
    auto& s = store();
    auto it = s.byClass.find(std::type_index(t));
    return it == s.byClass.end() ? nullptr : it->second;
}

namespace registry {
const TypeInfo* find(std::string_view name) {
    auto& s = store();
    auto it = s.byName.find(name);
    return it == s.byName.end() ? nullptr : it->second.get();
}
const std::vector<const TypeInfo*>& all() {
    return store().all;
}
// Returns an entry that holds only its name and class; registerType fills in the rest through the
// reference. The raw pointer is taken before the move because `info` is empty afterwards.
TypeInfo& add(std::string name, std::type_index cls) {
    auto& s = store();
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->cls = cls;
    TypeInfo* raw = info.get();
    s.byName[name] = std::move(info);
    s.byClass[cls] = raw;
    s.all.push_back(raw);
    return *raw;
}
Component* addTo(SceneObject& obj, const TypeInfo& type) {
    if (!type.create) return nullptr;
    return attachComponent(obj, type.create(), &type, type.hooks);
}
} // namespace registry

std::string setField(Component& c, std::string_view field, const Json& value, const ResolveContext& ctx) {
    const TypeInfo* t = c.type();
    const FieldInfo* f = t ? t->field(field) : nullptr;
    if (!f) return "no field " + std::string(field);
    return f->set(c, value, ctx);
}

std::optional<Json> getField(const Component& c, std::string_view field) {
    const TypeInfo* t = c.type();
    const FieldInfo* f = t ? t->field(field) : nullptr;
    if (!f) return std::nullopt;
    Json out;
    f->get(c, out);
    return out;
}

std::string callHandler(Component& c, std::string_view handler, const Json& arg, const ResolveContext& ctx) {
    const TypeInfo* t = c.type();
    const HandlerInfo* h = t ? t->handler(handler) : nullptr;
    if (!h) return "no handler " + std::string(handler);
    try {
        return h->call(c, arg, ctx);
    } catch (const std::exception& e) {
        // A throwing handler is logged and then reported like a success, because the returned text
        // speaks only of a missing handler or a bad argument.
        log::error("exception in " + t->name + "." + std::string(handler) + ": " + e.what());
        return {};
    }
}

ResolveContext activeContext() {
    ResolveContext ctx;
    ctx.scene = Runtime::exists() ? Runtime::current().activeScene() : nullptr;
    // The lookup runs when the function is called, so it follows a later scene change, while
    // ctx.scene keeps the scene that was active when the context was made.
    ctx.findObject = [](std::string_view p) { return Runtime::exists() ? findObject(p) : nullptr; };
    return ctx;
}

// JSON null clears the reference and a known path sets it; on an error `out` keeps its old value.
// Without a findObject function, each path counts as naming nothing.
std::string readObjectRef(const Json& j, SceneObject*& out, const ResolveContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
        return {};
    }
    if (!j.is_string()) return expected("an object path or null", j);
    SceneObject* o = ctx.findObject ? ctx.findObject(j.get<std::string>()) : nullptr;
    if (!o) return "expected an object path, found " + describeJson(j) + " which names nothing";
    out = o;
    return {};
}

void writeObjectRef(const SceneObject* o, Json& out) {
    out = o ? Json(o->path()) : Json(nullptr);
}

// ---- value forms ----

std::string ValueTraits<bool>::read(const Json& j, bool& v, const ResolveContext&) {
    if (!j.is_boolean()) return expected(kind(), j);
    v = j.get<bool>();
    return {};
}

std::string ValueTraits<int>::read(const Json& j, int& v, const ResolveContext&) {
    if (j.is_number_integer()) {
        long long x = j.get<long long>();
        // Checked as long long before narrowing: 2147483648 is one above the largest int and is
        // refused instead of wrapping to a negative number.
        if (x < INT32_MIN || x > INT32_MAX) return expected("a 32-bit integer", j);
        v = int(x);
        return {};
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // Whole floats count as integers: 3.0 is read as 3, and 3.5 is refused because its floor
        // is 3. The range test must precede the cast, as converting an out-of-range double to int
        // is undefined.
        if (std::floor(d) == d && d >= INT32_MIN && d <= INT32_MAX) {
            v = int(d);
            return {};
        }
    }
    return expected(kind(), j);
}

std::string ValueTraits<float>::read(const Json& j, float& v, const ResolveContext&) {
    if (!readFloat(j, v)) return expected(kind(), j);
    return {};
}

std::string ValueTraits<double>::read(const Json& j, double& v, const ResolveContext&) {
    if (!j.is_number()) return expected(kind(), j);
    v = j.get<double>();
    return {};
}

std::string ValueTraits<std::string>::read(const Json& j, std::string& v, const ResolveContext&) {
    if (!j.is_string()) return expected(kind(), j);
    v = j.get<std::string>();
    return {};
}

std::string ValueTraits<Vec2>::read(const Json& j, Vec2& v, const ResolveContext&) {
    Vec2 r;
    // The size is tested before the elements are indexed. Both numbers go into a local, so a bad
    // second element leaves `v` as it was.
    if (!j.is_array() || j.size() != 2 || !readFloat(j[0], r.x) || !readFloat(j[1], r.y))
        return expected(kind(), j);
    v = r;
    return {};
}

std::string ValueTraits<Vec3>::read(const Json& j, Vec3& v, const ResolveContext&) {
    Vec3 r;
    if (!j.is_array() || j.size() != 3 || !readFloat(j[0], r.x) || !readFloat(j[1], r.y) ||
        !readFloat(j[2], r.z))
        return expected(kind(), j);
    v = r;
    return {};
}

std::string ValueTraits<Quat>::read(const Json& j, Quat& v, const ResolveContext& ctx) {
    Vec3 e;
    // Any vector error is replaced by one that uses this type's own kind text, so the message asks
    // for a rotation and not for a 3-vector.
    if (!ValueTraits<Vec3>::read(j, e, ctx).empty()) return expected(kind(), j);
    v = Quat::euler(e);
    return {};
}

void ValueTraits<Quat>::write(Quat v, Json& out) {
    ValueTraits<Vec3>::write(v.eulerAngles(), out);
}

std::string ValueTraits<Color>::read(const Json& j, Color& v, const ResolveContext&) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() == 9 && s[0] == '#') {
            unsigned vals[4];
            bool ok = true;
            // Takes two hex digits per channel: "#FF8000FF" gives FF at offset 1, 80 at 3, 00 at 5
            // and FF at 7, so 255, 128, 0, 255. The loop stops at the first bad pair.
            for (int i = 0; i < 4 && ok; ++i) {
                std::string h = s.substr(1 + i * 2, 2);
                char* end = nullptr;
                vals[i] = unsigned(std::strtoul(h.c_str(), &end, 16));
                // strtoul alone would accept a leading sign or blank such as "+5", so both
                // characters must be hex digits too.
                ok = end && *end == 0 && std::isxdigit((unsigned char)h[0]) &&
                     std::isxdigit((unsigned char)h[1]);
            }
            if (ok) {
                v = Color::bytes(int(vals[0]), int(vals[1]), int(vals[2]), int(vals[3]));
                return {};
            }
        }
        return expected(kind(), j);
    }
    if (!j.is_array() || j.size() != 4) return expected(kind(), j);
    float c[4];
    // Array channels are fractions from 0 to 1, not bytes, so [255, 0, 0, 1] is refused.
    for (int i = 0; i < 4; ++i)
        if (!readFloat(j[i], c[i]) || c[i] < 0 || c[i] > 1) return expected(kind(), j);
    v = {c[0], c[1], c[2], c[3]};
    return {};
}

void ValueTraits<bool>::write(bool v, Json& out) {
    out = v;
}
void ValueTraits<int>::write(int v, Json& out) {
    out = v;
}
void ValueTraits<float>::write(float v, Json& out) {
    out = v;
}
void ValueTraits<double>::write(double v, Json& out) {
    out = v;
}
void ValueTraits<std::string>::write(const std::string& v, Json& out) {
    out = v;
}
void ValueTraits<Vec2>::write(Vec2 v, Json& out) {
    out = Json::array({v.x, v.y});
}
void ValueTraits<Vec3>::write(Vec3 v, Json& out) {
    out = Json::array({v.x, v.y, v.z});
}
void ValueTraits<Color>::write(Color v, Json& out) {
    out = Json::array({v.r, v.g, v.b, v.a});
}
std::string ValueTraits<Json>::read(const Json& j, Json& v, const ResolveContext&) {
    v = j;
    return {};
}
void ValueTraits<Json>::write(const Json& v, Json& out) {
    out = v;
}

} // namespace hy
