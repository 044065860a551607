// The window draws the scene from its camera and the on-screen layer over it
// (offscreen GL, so it runs without a display).

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

using namespace hy;

namespace {

// Runs the window's own loop for a few frames and judges it from outside, by the pixels of the
// saved screenshot or by the return code and the logged errors. The video driver is chosen before
// the window opens, and the picture is read only after run() returns. Each run gets a fresh
// Runtime, but render settings, log lines and temporary paths are shared, so the tests reset what
// they rely on.
struct Pixel {
    int r, g, b;
};

TEST(Window, DrawsTheCameraViewAndTheOnScreenLayer) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Runtime rt;
    Scene& s = rt.scene();
    Material& red = s.material("Red");
    red.color = {1, 0, 0, 1};
    Material& sky = s.material("Sky");
    sky.color = {0, 0, 1, 1};
    renderSettings().sky = &sky;
    auto& cam = s.createObject("Camera");
    cam.add<Camera>();
    // The cube keeps its default place, so the camera, five units back on z, has it in the middle
    // of the view.
    cam.transform().setPosition({0, 0, -5});
    auto& cube = s.createObject("Cube");
    auto& mr = cube.add<MeshRenderer>();
    mr.material = &red;
    auto& bar = s.createObject("Bar");
    auto& img = bar.add<Image>();
    img.color = {0, 1, 0, 1};
    img.position = {160, 540, 0}; // left middle of the canvas
    img.size = {200, 200};

    Window w;
    WindowOptions o;
    o.width = 320;
    o.height = 180;
    o.frames = 2;
    o.screenshot = (std::filesystem::temp_directory_path() / "hy-window-test.png").string();
    if (!w.open(o)) GTEST_SKIP() << "no offscreen OpenGL here";
    EXPECT_EQ(w.run(rt), 0);
    // The setting is reached through a free function, not through rt, so the pointer to this
    // scene's material is cleared before the scene goes away.
    renderSettings().sky = nullptr;

    int iw = 0, ih = 0, n = 0;
    // The final 3 asks for RGB whatever the file holds, which is why the lookup below steps three
    // bytes a pixel; n receives the file's own channel count.
    unsigned char* px = stbi_load(o.screenshot.c_str(), &iw, &ih, &n, 3);
    ASSERT_NE(px, nullptr);
    auto at = [&](int x, int y) {
        unsigned char* p = px + (size_t(y) * size_t(iw) + size_t(x)) * 3;
        return Pixel{p[0], p[1], p[2]};
    };
    // Pixel holds copies, so the buffer can be freed straight after. At 320 x 180 the points are
    // (160, 90), (317, 3) and (30, 90), with row 0 at the top.
    Pixel centre = at(iw / 2, ih / 2), corner = at(iw - 3, 3), left = at(iw / 12 + 4, ih / 2);
    stbi_image_free(px);
    EXPECT_GT(centre.r, 60); // the lit red cube straight ahead
    EXPECT_LT(centre.b, 30);
    EXPECT_GT(corner.b, 200); // the sky material's blue above, paling towards the horizon
    EXPECT_GT(corner.b, corner.r + 100);
    EXPECT_GT(left.g, 200); // the green image on the left
}

TEST(Window, AScreenshotThatCannotBeWrittenFailsTheRun) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::filesystem::path missing = std::filesystem::temp_directory_path() / "hy-no-such-folder";
    std::filesystem::remove_all(missing);
    struct Case {
        const char* what;
        bool quitFirst; // the game asks to quit before the picture's frame
        std::string line;
    };
    const std::string path = (missing / "shot.png").string();
    for (const Case& c :
         {Case{"folder missing", false, "screenshot: cannot write " + path},
          Case{"quit before frame 3", true, "screenshot: not written, the game ended before frame 3"}}) {
        Runtime rt;
        rt.scene().createObject("Camera").add<Camera>();
        // With the folder in place the path itself is writable, so only the early quit can explain
        // the missing picture.
        if (c.quitFirst) std::filesystem::create_directories(missing);
        Window w;
        WindowOptions o;
        o.width = 160;
        o.height = 90;
        o.frames = 3;
        o.screenshot = path;
        if (!w.open(o)) GTEST_SKIP() << "no offscreen OpenGL here";
        if (c.quitFirst) rt.requestQuit();
        // Clearing after open() leaves only lines logged by run(), so the count of one error below
        // is exact.
        log::clearLines();
        EXPECT_EQ(w.run(rt), 1) << c.what;
        size_t errors = 0;
        for (auto& l : log::lines())
            if (l.channel == LogChannel::Error) {
                ++errors;
                EXPECT_EQ(l.text, c.line) << c.what;
            }
        EXPECT_EQ(errors, 1u) << c.what;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
    }
    std::filesystem::remove_all(missing);
}

} // namespace
