#include "platform/scene_io/HeadlessReplay.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene_io/ReplayRunner.h"
#include "platform/scene_io/SceneLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace hy {

namespace {
// A store folder of the run's own, removed when the run ends however it ends.
struct TempStore {
    std::string dir;
    ~TempStore() {
        // Empty when the caller named a data folder, which then outlives the run. Otherwise the
        // store is closed before the folder holding its database is deleted.
        if (dir.empty()) return;
        prefs().close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

struct PrintLog {
    int id;
    PrintLog() {
        id = log::addSink([](const LogLine& l) {
            std::FILE* f = l.channel == LogChannel::Error ? stderr : stdout;
            std::fputs(l.text.c_str(), f);
            std::fputc('\n', f);
            std::fflush(f);
        });
    }
    ~PrintLog() { log::removeSink(id); }
};
} // namespace

int runHeadlessReplay(const HeadlessReplayOptions& options) {
    wallClock().simulate();
    PrintLog printing;
    TempStore temp;
    std::string dir = options.dataDir;
    std::error_code ec;
    if (dir.empty()) {
        std::string pattern = (fs::temp_directory_path(ec) / "heavyyard-replay-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            log::error("replay: cannot create a temporary store folder");
            return 1;
        }
        dir = temp.dir = pattern;
    } else {
        fs::create_directories(dir, ec);
    }
    setDataDir(dir);
    prefs().open(dir + "/prefs.sqlite3");

    Runtime rt;
    ReplayRunner runner(rt);
    if (!runner.parseFile(options.replay)) return 2;

    SceneLibrary library;
    if (options.builtInScenes) library.addShippedFolder();
    for (auto& d : options.sceneDirs)
        library.addFolder(d, true);
    if (!library.errors().empty()) {
        for (auto& e : library.errors())
            log::error(e);
        return 1;
    }
    library.registerWith(rt);
    int code = runner.run();
    prefs().saveNow();
    return code;
}

} // namespace hy
