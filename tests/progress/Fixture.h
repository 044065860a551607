#pragma once
// A runtime with a clean store, log and globals, and a catalogue of scenes whose builds
// are counted, so a test can tell that a handler reloaded or changed the scene.

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

class ProgressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hy::input() = hy::Input();
        hy::prefs().open(":memory:");
        hy::log::clearLines();
        hy::setListenerVolume(1);
        hy::setQualityLevel(2);
        for (const char* name : {"oyun", "oyun2", "giris", "vinc"})
            rt.registerScene(name, [this, n = std::string(name)](hy::Scene&) {
                ++builds[n];
                return true;
            });
    }

    // Loads a scene of the catalogue now; the test then builds its objects in it.
    hy::Scene& open(const std::string& name) {
        rt.loadSceneNow(name);
        return rt.scene();
    }
    hy::SceneObject& make(const std::string& name, hy::SceneObject* parent = nullptr) {
        return rt.scene().createObject(name, parent);
    }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            rt.frame(dt);
    }
    // Runs frames until `seconds` of game time have passed.
    void run(double seconds, double dt = 1.0 / 60) {
        double end = rt.time().sinceStart() + seconds - 1e-9;
        while (rt.time().sinceStart() < end)
            rt.frame(dt);
    }
    int debugLines(const std::string& text) const {
        int n = 0;
        for (auto& l : hy::log::lines())
            if (l.channel == hy::LogChannel::Debug && l.text == text) ++n;
        return n;
    }

    hy::Runtime rt;
    std::map<std::string, int> builds;
};
