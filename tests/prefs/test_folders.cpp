// Where the player's data and settings live, chosen from the command line and the
// environment in a fixed order; a wrong order would write progress somewhere the next start
// does not look.

#include "platform/core/ConfigDir.h"
#include "platform/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace {

// Sets (or clears) environment variables for one case and puts them back after.
class Env {
  public:
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Env() {
        for (auto& [k, v] : saved_)
            if (v)
                ::setenv(k.c_str(), v->c_str(), 1);
            else
                ::unsetenv(k.c_str());
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(Folders, TheDataFolderComesFromTheFlagThenTheGamesVariableThenXdgThenHome) {
    struct Case {
        const char *flag, *own, *xdg, *home, *want;
    } cases[] = {
        {"/f", "/own", "/xdg", "/home/p", "/f"},
        {"", "/own", "/xdg", "/home/p", "/own"},
        {"", "", "/xdg", "/home/p", "/xdg/heavyyard"},
        {"", nullptr, nullptr, "/home/p", "/home/p/.local/share/heavyyard"},
        {"", "", "", "", "heavyyard-data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        Env env;
        env.set("HEAVYYARD_DATA_DIR", c.own);
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        hy::setDataDir(c.flag);
        EXPECT_EQ(hy::dataDir(), c.want);
    }
    hy::setDataDir("");
}

TEST(Folders, TheSettingsFolderIgnoresARelativeXdgConfigHome) {
    struct Case {
        const char *xdg, *home, *want;
    } cases[] = {
        {"/cfg", "/home/p", "/cfg/heavyyard"},
        {"cfg", "/home/p", "/home/p/.config/heavyyard"},
        {nullptr, "/home/p", "/home/p/.config/heavyyard"},
        {"", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        Env env;
        env.set("XDG_CONFIG_HOME", c.xdg);
        env.set("HOME", c.home);
        EXPECT_EQ(hy::configDir(), c.want);
    }
}

} // namespace
