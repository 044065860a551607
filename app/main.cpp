// heavyyard: the game's executable. Headless runs use a fixed frame time and the
// simulated wall clock so that every run is exactly repeatable.

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Window.h"
#include "platform/scene_io/HeadlessReplay.h"
#include "platform/scene_io/SceneLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void usage() {
    std::puts("usage: heavyyard [--headless] [--replay FILE] [--scenes DIR]... [--data-dir DIR]\n"
              "                 [--frames N] [--frametime SECONDS] [--scene NAME] [--screenshot FILE.png]\n"
              "Without --headless the game opens a window (and runs headless when no display can be had).");
}

} // namespace

int main(int argc, char** argv) {
    bool headless = false;
    long frames = -1;
    double frameTime = 1.0 / 60.0;
    std::string sceneName, replay, dataDir, screenshot;
    std::vector<std::string> sceneDirs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--headless")
            headless = true;
        else if (a == "--frames")
            frames = std::atol(next());
        else if (a == "--frametime")
            frameTime = std::atof(next());
        else if (a == "--scene")
            sceneName = next();
        else if (a == "--replay")
            replay = next();
        else if (a == "--scenes")
            sceneDirs.push_back(next());
        else if (a == "--data-dir")
            dataDir = next();
        else if (a == "--screenshot")
            screenshot = next();
        else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            usage();
            return 2;
        }
    }
    if (!replay.empty()) {
        hy::HeadlessReplayOptions opt;
        opt.replay = replay;
        opt.sceneDirs = sceneDirs;
        opt.dataDir = dataDir;
        return hy::runHeadlessReplay(opt);
    }
    if (!dataDir.empty()) hy::setDataDir(dataDir);
    hy::log::addSink([](const hy::LogLine& l) {
        std::FILE* f = l.channel == hy::LogChannel::Error ? stderr : stdout;
        std::fputs(l.text.c_str(), f);
        std::fputc('\n', f);
        std::fflush(f);
    });
    hy::SceneLibrary library;
    if (std::string builtIn = hy::SceneLibrary::builtInFolder(); !builtIn.empty())
        library.addFolder(builtIn, false);
    for (auto& d : sceneDirs)
        library.addFolder(d, true);
    if (!library.errors().empty()) {
        for (auto& e : library.errors())
            hy::log::error(e);
        return 1;
    }
    hy::prefs().open(hy::dataDir() + "/prefs.sqlite3");
    hy::Runtime rt;
    library.registerWith(rt);
    // The game starts on its main menu unless told otherwise.
    if (sceneName.empty() && rt.hasScene("giris")) sceneName = "giris";

    hy::Window window;
    if (!headless) {
        hy::WindowOptions wo;
        wo.frames = frames < 0 ? 0 : frames;
        wo.screenshot = screenshot;
        if (!window.open(wo)) {
            hy::log::error("no window could be opened; running headless");
            headless = true;
        }
    }
    if (headless) hy::wallClock().simulate();
    if (!sceneName.empty() && !rt.loadSceneNow(sceneName)) return 1;
    if (!headless) return window.run(rt);
    if (frames < 0) frames = 600;
    for (long f = 0; f < frames && !rt.quitRequested(); ++f)
        rt.frame(frameTime);
    return 0;
}
