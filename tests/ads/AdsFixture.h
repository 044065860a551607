#pragma once
// A run with the local services at their defaults, the store in memory and the data
// folder in a fresh temporary directory.

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"
#include "platform/sdk/LocalAds.h"
#include "platform/sdk/LocalConsent.h"
#include "platform/sdk/LocalMediation.h"
#include "platform/sdk/LocalRecords.h"
#include "platform/sdk/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hy::log::clearLines();
        hy::prefs().open(":memory:");
        hy::wallClock().simulate();
        dir = std::filesystem::temp_directory_path() /
              ("hy-ads-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        hy::setDataDir(dir.string());
        // These tests drive the ads where no consent is to be asked (the consent tests set
        // the status they need); every Runtime made later resets to this too.
        hy::settings().set("localServices.consent.status", "notrequired");
        hy::localConsent().reset();
    }
    void TearDown() override {
        hy::setDataDir("");
        std::filesystem::remove_all(dir);
        hy::wallClock().useSystem();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.frame(1.0 / 60);
    }
    std::vector<std::string> lines(hy::LogChannel ch) const {
        std::vector<std::string> out;
        for (auto& l : hy::log::lines())
            if (l.channel == ch) out.push_back(l.text);
        return out;
    }
    std::vector<std::string> debugLines() const { return lines(hy::LogChannel::Debug); }
    std::vector<std::string> errorLines() const { return lines(hy::LogChannel::Error); }
    int count(const std::string& text) const {
        int n = 0;
        for (auto& l : hy::log::lines())
            if (l.text == text) ++n;
        return n;
    }
    bool logged(const std::string& text) const { return count(text) > 0; }

    hy::Runtime rt;
    std::filesystem::path dir;
};
