// heavyyard: the game's executable. Headless runs use a fixed frame time and the
// simulated wall clock so that every run is exactly repeatable.

#include "platform/audio/AudioOutput.h"
#include "platform/core/AppState.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/harness/CommandLine.h"
#include "platform/harness/HeadlessReplay.h"
#include "platform/input/Controls.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Render.h"
#include "platform/scene_io/Recording.h"
#include "platform/scene_io/SceneLibrary.h"
#include "platform/ui/Ui.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const hy::CommandLineResult parsed =
        hy::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.options.help) {
        std::puts(hy::commandLineUsage().c_str());
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "heavyyard: %s\n", parsed.error.c_str());
        if (parsed.exitCode == 2) std::fprintf(stderr, "%s\n", hy::commandLineUsage().c_str());
        return parsed.exitCode;
    }
    const hy::CommandLine& cl = parsed.options;
    hy::setDeveloperMode(cl.developer);
    bool headless = cl.headless;
    long frames = cl.frames;
    std::string sceneName = cl.scene;
    if (!cl.replay.empty()) {
        hy::HeadlessReplayOptions opt;
        opt.replay = cl.replay;
        opt.sceneDirs = cl.sceneDirs;
        opt.dataDir = cl.dataDir;
        opt.printHash = cl.printHash;
        if (headless) return hy::runHeadlessReplay(opt);
        // Watched in the window at real speed; the replay's own inputs drive the game.
        hy::Window window;
        hy::WindowOptions wo;
        if (cl.width) wo.width = cl.width, wo.height = cl.height;
        wo.fullscreen = cl.fullscreen;
        wo.title = "heavyyard: " + cl.replay;
        // --screenshot FILE --frames N: the picture after the replay's frame N, then stop.
        wo.frames = frames < 0 ? 0 : frames;
        wo.screenshot = cl.screenshot;
        if (!window.open(wo)) {
            if (!cl.screenshot.empty()) {
                std::fprintf(stderr, "screenshot: cannot write %s: no window could be opened\n",
                             cl.screenshot.c_str());
                return 1;
            }
            std::fprintf(stderr, "heavyyard: no window could be opened; playing the replay headless\n");
            return hy::runHeadlessReplay(opt);
        }
        std::printf("watching %s: Space pauses, N steps a frame, 2 doubles the speed, Escape stops\n",
                    cl.replay.c_str());
        hy::AudioOutput audio;
        opt.frameDriver = [&window](hy::Runtime& rt, double dt) { return window.watchFrame(rt, dt); };
        opt.onRuntime = [&](hy::Runtime& rt) {
            if (cl.mute) return;
            hy::AudioOutputOptions ao;
            if (audio.open(ao)) audio.attach(rt);
        };
        // The sound holds the runtime's hook and its sources: it closes before they go.
        opt.onRuntimeEnd = [&](hy::Runtime&) { audio.close(); };
        int code = hy::runHeadlessReplay(opt);
        // A still asked for and not written fails the run.
        using Shot = hy::Window::ScreenshotState;
        Shot shot = window.screenshotState();
        if (shot == Shot::NotTaken)
            std::fprintf(stderr, "screenshot: not written, the replay ended before frame %ld\n", wo.frames);
        if (code == 0 && (shot == Shot::NotTaken || shot == Shot::Failed)) code = 1;
        return code;
    }
    if (!cl.dataDir.empty()) hy::setDataDir(cl.dataDir);
    hy::log::addSink([](const hy::LogLine& l) {
        std::FILE* f = l.channel == hy::LogChannel::Error ? stderr : stdout;
        std::fputs(l.text.c_str(), f);
        std::fputc('\n', f);
        std::fflush(f);
    });
    hy::SceneLibrary library;
    library.addShippedFolder();
    for (auto& d : cl.sceneDirs)
        library.addFolder(d, true);
    if (!library.errors().empty()) {
        for (auto& e : library.errors())
            hy::log::error(e);
        return 1;
    }
    hy::prefs().open(hy::dataDir() + "/prefs.sqlite3");
    hy::Runtime rt;
    library.registerWith(rt);
    // The player's own keys, laid over every scene's bindings as it starts.
    hy::controls().load(hy::Controls::defaultPath());
    // A recording keeps the scenes' own keys, so it plays back as it was played.
    hy::enableControls(cl.record.empty());
    // The game starts on its main menu unless told otherwise.
    if (sceneName.empty() && rt.hasScene("giris")) sceneName = "giris";

    if (cl.quality >= 0) hy::setQualityLevel(cl.quality);
    hy::Window window;
    if (!headless) {
        hy::WindowOptions wo;
        wo.frames = frames < 0 ? 0 : frames;
        wo.screenshot = cl.screenshot;
        wo.overlay = !cl.noOverlay;
        if (cl.width) wo.width = cl.width, wo.height = cl.height;
        wo.fullscreen = cl.fullscreen;
        wo.controlsReport = cl.controlsReport;
        if (!cl.controlsReport.empty()) hy::setControlLog(true);
        // Only a game played by hand starts at, and remembers, the player's window.
        wo.remember = frames < 0 && !cl.width;
        // A recording steps on fixed frame times, so playback steps exactly as the run did.
        if (!cl.record.empty()) wo.fixedFrameTime = cl.frameTime;
        if (!window.open(wo)) {
            // A picture of a window cannot be taken headless.
            if (!cl.screenshot.empty()) {
                hy::log::error("screenshot: cannot write " + cl.screenshot + ": no window could be opened");
                return 1;
            }
            hy::log::error("no window could be opened; running headless");
            headless = true;
        }
    }
    if (headless || !cl.record.empty()) hy::wallClock().simulate();
    // Sound only with the window: headless runs and replays open no device.
    hy::AudioOutput audio;
    if (!headless && !cl.mute) {
        hy::AudioOutputOptions ao;
        ao.clipFile = [&library](const std::string& clip) { return library.clipFile(clip); };
        if (audio.open(ao)) {
            audio.attach(rt);
            hy::setButtonPressObserver([&audio](hy::Button&) { audio.playFlat("button_click", 0.5f); });
        }
    }
    // Recording begins before the first scene is built, with the store as it was.
    hy::Recording recording;
    if (!cl.record.empty()) recording.start(rt, cl.record, cl.frameTime, sceneName);
    if (!sceneName.empty() && !rt.loadSceneNow(sceneName)) return 1;
    int code = 0;
    if (!headless) {
        code = window.run(rt);
        hy::setButtonPressObserver(nullptr);
    } else {
        if (frames < 0) frames = 600;
        for (long f = 0; f < frames && !rt.quitRequested(); ++f)
            rt.frame(cl.frameTime);
    }
    if (recording.active() && !recording.finish()) return 1;
    return code;
}
