// heavyyard: the game's executable. Headless runs use a fixed frame time so that every
// run is exactly repeatable.

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void usage() {
    std::puts("usage: heavyyard [--headless] [--frames N] [--frametime SECONDS] [--scene NAME] [--data-dir DIR]");
}

} // namespace

int main(int argc, char** argv) {
    bool headless = false;
    long frames = 600;
    double frameTime = 1.0 / 60.0;
    std::string sceneName;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--headless") headless = true;
        else if (a == "--frames") frames = std::atol(next());
        else if (a == "--frametime") frameTime = std::atof(next());
        else if (a == "--scene") sceneName = next();
        else if (a == "--data-dir") hy::setDataDir(next());
        else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            usage();
            return 2;
        }
    }
    (void)headless;
    hy::log::addSink([](const hy::LogLine& l) {
        std::FILE* f = l.channel == hy::LogChannel::Error ? stderr : stdout;
        std::fputs(l.text.c_str(), f);
        std::fputc('\n', f);
        std::fflush(f);
    });
    hy::prefs().open(hy::dataDir() + "/prefs.sqlite3");
    hy::Runtime rt;
    if (!sceneName.empty() && !rt.loadSceneNow(sceneName)) return 1;
    for (long f = 0; f < frames && !rt.quitRequested(); ++f) rt.frame(frameTime);
    return 0;
}
