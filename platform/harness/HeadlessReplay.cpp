#include "platform/harness/HeadlessReplay.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene_io/ReplayRunner.h"
#include "platform/scene_io/SceneLibrary.h"
#include "platform/scene_io/StateHash.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace hy {

namespace {
// A store folder of the run's own, removed when the run ends however it ends.
struct TempStore {
    std::string dir;
    ~TempStore() {
        if (dir.empty()) return;
        prefs().close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// A run killed by a signal leaves its store folder behind; the next run removes those
// whose process is gone. Only folders of this user, by their exact name form.
void sweepLeftStores(const fs::path& tmp) {
    std::error_code ec;
    const std::string prefix = "heavyyard-replay-";
    for (auto it = fs::directory_iterator(tmp, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        size_t dash = name.find('-', prefix.size());
        if (dash == std::string::npos || name.size() - dash - 1 != 6) continue;
        const std::string pidText = name.substr(prefix.size(), dash - prefix.size());
        if (pidText.empty() || pidText.find_first_not_of("0123456789") != std::string::npos ||
            pidText.size() > 9)
            continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        pid_t pid = pid_t(std::stol(pidText));
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        fs::remove_all(it->path(), ec);
    }
}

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
        fs::path tmp = fs::temp_directory_path(ec);
        sweepLeftStores(tmp);
        std::string pattern = (tmp / ("heavyyard-replay-" + std::to_string(::getpid()) + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) {
            log::error("replay: cannot create a temporary store folder");
            return 1;
        }
        dir = temp.dir = pattern;
    }
    setDataDir(dir);
    // A folder the replay makes holds a store like the player's: 0700.
    makeDataDir();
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
    if (options.frameDriver)
        runner.setFrameDriver([&rt, &options](double dt) { return options.frameDriver(rt, dt); });
    if (options.onRuntime) options.onRuntime(rt);
    int code = runner.run();
    if (options.onRuntimeEnd) options.onRuntimeEnd(rt);
    if (options.printHash) std::printf("hash %s\n", hashText(stateHash(rt)).c_str());
    prefs().saveNow();
    return code;
}

} // namespace hy
