#pragma once
// A runtime with a fresh store, no input and an empty log, for the menu and level-flow tests.

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class MenusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hy::input() = hy::Input();
        hy::prefs().open(":memory:");
        hy::log::clearLines();
    }
    void TearDown() override { hy::input() = hy::Input(); }

    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            rt.frame(dt);
    }
    // `n` objects named prefix0, prefix1 ... under a new root `root`, all active.
    std::vector<hy::SceneObject*> row(const std::string& root, const std::string& prefix, int n) {
        hy::SceneObject& r = rt.scene().createObject(root);
        std::vector<hy::SceneObject*> v;
        for (int i = 0; i < n; ++i)
            v.push_back(&rt.scene().createObject(prefix + std::to_string(i), &r));
        return v;
    }
    static std::vector<bool> activeFlags(const std::vector<hy::SceneObject*>& objs) {
        std::vector<bool> v;
        for (auto* o : objs)
            v.push_back(o->activeSelf());
        return v;
    }
    static std::vector<std::string> lines(hy::LogChannel ch) {
        std::vector<std::string> v;
        for (auto& l : hy::log::lines())
            if (l.channel == ch) v.push_back(l.text);
        return v;
    }
    // A press that goes down in the next frame and up in the one after.
    void tap(hy::Key k) {
        hy::input().keyDown(k);
        rt.frame(1.0 / 60);
        hy::input().keyUp(k);
        rt.frame(1.0 / 60);
    }

    hy::Runtime rt;
};
