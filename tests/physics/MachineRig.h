#pragma once
// The shipped vehicles on an open, flat yard: the vehicle's objects are taken from their
// scene or prefab file, put on an endless ground, and driven through the same axes and keys
// a player uses, at the game's 60 frames a second. Measures what a driver would: stopping
// distances, roll-out, top speed, turning circle, creep at rest.

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/scene_io/SceneLoader.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

namespace physics_test {

using namespace hy;

struct MachineRig {
    static constexpr double kFrame = 1.0 / 60.0;
    Runtime rt;
    SceneObject* vehicle = nullptr;
    RigidBody* body = nullptr;
    // Holds the brake the vehicle's driver has (a key, or the throttle against the motion).
    std::function<void(bool)> brake;
    // Starts the engine (enables the controller).
    std::function<void()> start;

    static std::string sourceDir() { return HY_SOURCE_DIR; }

    static nlohmann::json readJson(const std::string& file) {
        std::ifstream in(sourceDir() + "/" + file);
        return in ? nlohmann::json::parse(in) : nlohmann::json();
    }
    // Leaves out components of the given types, everywhere below `o`.
    static void drop(nlohmann::json& o, const std::vector<std::string>& types) {
        if (o.contains("components")) {
            auto& cs = o["components"];
            for (size_t i = cs.size(); i-- > 0;)
                if (std::find(types.begin(), types.end(), cs[i].value("type", "")) != types.end())
                    cs.erase(cs.begin() + long(i));
        }
        if (o.contains("children"))
            for (auto& c : o["children"])
                drop(c, types);
    }
    // Builds a yard on a flat ground of friction `friction` with the root objects `names`
    // of the scene file `file` (relative to the source folder), an instance of the prefab
    // `prefab` when given (without its components of the types `without`), and `extra`.
    bool load(const std::string& file, const std::vector<std::string>& names, const std::string& vehicleName,
              const std::string& prefab = "", const std::vector<std::string>& without = {},
              const nlohmann::json& extra = nlohmann::json::array(), float friction = 0.8f) {
        input() = Input();
        nlohmann::json scene = readJson(file);
        if (scene.is_null()) return false;
        nlohmann::json out = {{"objects", nlohmann::json::array()}};
        out["materials"] = scene.value("materials", nlohmann::json::object());
        out["objects"].push_back(
            {{"name", "YardGround"}, {"components", {{{"type", "GroundCollider"}, {"friction", friction}}}}});
        for (auto& o : scene["objects"])
            if (std::find(names.begin(), names.end(), o.value("name", "")) != names.end())
                out["objects"].push_back(o);
        if (!prefab.empty())
            out["objects"].push_back({{"name", vehicleName}, {"prefab", prefab}, {"position", {0, 1.5, 0}}});
        for (auto& o : extra)
            out["objects"].push_back(o);
        SceneLoadOptions opt;
        opt.readPrefab = [prefab, without](const std::string& rel,
                                           std::string& file) -> std::optional<std::string> {
            file = "scenes/prefabs/" + rel;
            nlohmann::json p = readJson(file);
            if (p.is_null()) return std::nullopt;
            if (rel == prefab + ".json") drop(p["objects"][0], without);
            return p.dump();
        };
        SceneLoader loader(opt);
        if (!loader.loadText(out.dump(), file, rt.scene())) {
            for (auto& e : loader.errors())
                ADD_FAILURE() << e;
            return false;
        }
        vehicle = rt.scene().find(vehicleName);
        body = vehicle ? vehicle->get<RigidBody>() : nullptr;
        return body != nullptr;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.frame(kFrame);
    }
    Vec3 pos() const { return vehicle->transform().position(); }
    float forwardSpeed() const { return dot(body->velocity(), vehicle->transform().forward()); }
    float speed() const {
        Vec3 v = body->velocity();
        v.y = 0;
        return v.length();
    }
    void throttle(float t) { input().setAxis("Vertical", t); }
    void steer(float s) { input().setAxis("Horizontal", s); }

    // Full throttle until the forward speed reaches `v` m/s; false if it never does in 60 s.
    bool reach(float v) {
        throttle(1);
        for (int i = 0; i < 3600; ++i) {
            if (forwardSpeed() >= v) return true;
            frames(1);
        }
        return false;
    }
    struct Stop {
        float distance = 0; // metres travelled until the vehicle is at rest
        float seconds = 0;
        bool stopped = false;
    };
    // Runs until the speed drops below 0.05 m/s (at most `limit` seconds).
    Stop runToRest(float limit) {
        Stop s;
        Vec3 from = pos();
        for (int i = 0; i < int(limit * 60); ++i) {
            frames(1);
            s.seconds += float(kFrame);
            Vec3 d = pos() - from;
            d.y = 0;
            s.distance = d.length();
            if (speed() < 0.05f) {
                s.stopped = true;
                break;
            }
        }
        return s;
    }
    // Highest forward speed over `secs` seconds of full throttle, m/s.
    float topSpeed(float secs) {
        throttle(1);
        float top = 0;
        for (int i = 0; i < int(secs * 60); ++i) {
            frames(1);
            top = std::max(top, forwardSpeed());
        }
        return top;
    }
    // Kerb-to-kerb turning circle: the diameter of the widest wheel track at full lock and
    // walking pace, metres.
    float turningCircle(float pace) {
        steer(1);
        std::vector<PhysicsWheel*> wheels = vehicle->getAllInChildren<PhysicsWheel>();
        std::vector<std::vector<Vec3>> paths(wheels.size());
        for (int i = 0; i < 60 * 40; ++i) {
            throttle(forwardSpeed() < pace ? 0.6f : 0);
            frames(1);
            if (i > 60 * 10 && i % 6 == 0)
                for (size_t w = 0; w < wheels.size(); ++w)
                    paths[w].push_back(wheels[w]->transform().position());
        }
        float d = 0;
        for (auto& path : paths)
            for (size_t a = 0; a < path.size(); ++a)
                for (size_t b = a + 1; b < path.size(); ++b) {
                    Vec3 e = path[a] - path[b];
                    e.y = 0;
                    d = std::max(d, e.length());
                }
        steer(0);
        throttle(0);
        return d;
    }
    // The first component of a registered type on the vehicle, by its type name.
    Component* component(std::string_view type) const {
        for (auto& c : vehicle->components())
            if (c->typeName() == type) return c.get();
        return nullptr;
    }
};

} // namespace physics_test
