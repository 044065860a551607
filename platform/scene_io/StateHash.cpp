/*
 * Feeds one running hash with the persistent scene, the active scene and the preference store, in
 * that order, then turns the value into text. Objects go in depth first, a parent before its
 * children. The order, the type marks and the number widths are all part of the result, so
 * changing one of them makes earlier recorded values stop matching.
 */
#include "platform/scene_io/StateHash.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"

#include <cstdio>
#include <cstring>

namespace hy {

namespace {

// FNV-1a: simple, and the same on every machine and compiler.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    // The length goes in first so that neighbouring texts cannot run together: "ab", "c" and "a",
    // "bc" give different bytes.
    void text(const std::string& s) {
        uint64_t n = s.size();
        bytes(&n, sizeof n);
        bytes(s.data(), s.size());
    }
    void num(float f) {
        f += 0.0f; // -0 and +0 are one pose
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        bytes(&u, sizeof u);
    }
    void num(int i) { bytes(&i, sizeof i); }
};

void walk(Fnv& f, const SceneObject& o, const std::string& parent) {
    const std::string path = parent.empty() ? o.name() : parent + "/" + o.name();
    f.text(path);
    f.num(int(o.activeSelf()));
    const Vec3 p = o.transform().position();
    const Quat q = o.transform().rotation();
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w})
        f.num(v);
    for (auto& c : o.children())
        walk(f, *c, path);
}

} // namespace

uint64_t stateHash(Runtime& rt) {
    Fnv f;
    for (Scene* s : {&rt.persistentScene(), rt.activeScene()}) {
        // There may be no active scene; the persistent one is then hashed alone.
        if (!s) continue;
        f.text(s->name());
        for (auto& o : s->roots())
            walk(f, *o, std::string());
    }
    for (const std::string& k : prefs().keys()) {
        f.text(k);
        if (prefs().isFloat(k)) {
            // The 1 or 0 marks the type, so a float and an int with the same bits still differ.
            f.num(1);
            f.num(prefs().getFloat(k));
        } else {
            f.num(0);
            f.num(prefs().getInt(k));
        }
    }
    return f.h;
}

std::string hashText(uint64_t h) {
    // Sixteen digits and the closing zero.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

} // namespace hy
