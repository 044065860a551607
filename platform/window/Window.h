#pragma once
// The game window: SDL2 with an OpenGL 3.3 context, the 3D view (GlRenderer) and the
// on-screen layer (UiRenderer) drawn each frame. Keyboard, mouse and touches feed
// hy::input() and the on-screen controls. Resizable; F11 toggles fullscreen; vsync where
// the display has it, else one frame in flight and a frame cap; focus loss is the
// application's going to the background; a script's URL opens in the browser.

#include <memory>
#include <string>

namespace hy {

class Runtime;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "heavyyard";
    // Frames to run before closing (0: until the player quits).
    long frames = 0;
    // Written after the last frame when set (PNG).
    std::string screenshot;
    bool fullscreen = false;
    // Start at the size and mode the player last left (window.json in the config folder)
    // and remember them on closing; scripted runs (a frame count, --size) leave it alone.
    bool remember = false;
    // Frames a second at most when the display does not pace them (0: no cap).
    int frameCap = 120;
    // Every frame this long (seconds) instead of the wall clock's time (recording); 0: off.
    double fixedFrameTime = 0;
    // When set, the drawn rectangle of each visible on-screen control is written to this
    // file after every frame, below the frame's number (a test outside the process clicks them).
    std::string controlsReport;
    // Draw the on-screen layer over the view (off for stills of a scene: shop previews).
    bool overlay = true;
};

class Window {
  public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False (with one error line) when no window or GL context can be had.
    bool open(const WindowOptions& o);
    // Runs the game loop on `rt` until the player quits, the game asks to quit or the
    // frame count is reached. Returns the process exit code: 1 when a screenshot was asked
    // for and not written (one error line says why).
    int run(Runtime& rt);
    bool saveScreenshot(const std::string& path);
    // The --screenshot picture after a run (`run`, or a watched replay's still): a write
    // that failed has logged its line; NotTaken means the run ended before its frame.
    enum class ScreenshotState { NotAsked, Written, Failed, NotTaken };
    ScreenshotState screenshotState() const;
    // Watching a replay: runs one frame of `dt` seconds in the window at real speed and
    // draws it; the window's keys are the viewer's (Space pauses, N or Period steps one
    // frame while paused, 2 toggles twice the speed, Escape stops). False once the viewer
    // closes the window.
    bool watchFrame(Runtime& rt, double dt);

    struct Impl;

  private:
    bool playFrame(Runtime& rt, long frame);
    int endRun(); // after the last frame: the remembered size, the exit code
    struct BrowserLoop {
        Window* window = nullptr;
        Runtime* rt = nullptr;
        long frame = 0;
    };
    static void browserFrame(void* loop);
    void drawFrame(Runtime& rt);
    std::unique_ptr<Impl> impl_;
    WindowOptions opts_;
};

} // namespace hy
