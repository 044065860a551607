#pragma once
// The game window: SDL2 with an OpenGL 3.3 context, the 3D view drawn from the scene's
// renderers and the on-screen layer drawn with Dear ImGui. Keyboard, mouse and on-screen
// controls feed hy::input() and the controls' bindings.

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
    // frame count is reached. Returns the process exit code.
    int run(Runtime& rt);
    bool saveScreenshot(const std::string& path);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
    WindowOptions opts_;
};

} // namespace hy
