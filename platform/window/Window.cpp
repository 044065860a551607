#include "platform/window/Window.h"

#include "platform/core/AppState.h"

#include "platform/window/Gl.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <stb_image_write.h>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"
#include "platform/render/WindowConfig.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"
#include "platform/window/GlRenderer.h"
#include "platform/window/UiRenderer.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace hy {

namespace {

std::optional<Key> mapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return Key(int(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return Key(int(Key::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return Key(int(Key::F1) + (k - SDLK_F1));
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return Key(int(Key::Keypad1) + (k - SDLK_KP_1));
    switch (k) {
    case SDLK_KP_0:
        return Key::Keypad0;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_RETURN:
        return Key::Enter;
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_LSHIFT:
        return Key::LeftShift;
    case SDLK_RSHIFT:
        return Key::RightShift;
    case SDLK_LCTRL:
        return Key::LeftCtrl;
    case SDLK_RCTRL:
        return Key::RightCtrl;
    case SDLK_LALT:
        return Key::LeftAlt;
    case SDLK_RALT:
        return Key::RightAlt;
    case SDLK_KP_PLUS:
        return Key::KeypadPlus;
    case SDLK_KP_MINUS:
        return Key::KeypadMinus;
    case SDLK_KP_ENTER:
        return Key::KeypadEnter;
    case SDLK_INSERT:
        return Key::Insert;
    case SDLK_DELETE:
        return Key::Delete;
    case SDLK_HOME:
        return Key::Home;
    case SDLK_END:
        return Key::End;
    case SDLK_PAGEUP:
        return Key::PageUp;
    case SDLK_PAGEDOWN:
        return Key::PageDown;
    case SDLK_COMMA:
        return Key::Comma;
    case SDLK_PERIOD:
        return Key::Period;
    case SDLK_SLASH:
        return Key::Slash;
    case SDLK_SEMICOLON:
        return Key::Semicolon;
    case SDLK_QUOTE:
        return Key::Quote;
    case SDLK_LEFTBRACKET:
        return Key::LeftBracket;
    case SDLK_RIGHTBRACKET:
        return Key::RightBracket;
    case SDLK_BACKSLASH:
        return Key::Backslash;
    case SDLK_MINUS:
        return Key::Minus;
    case SDLK_EQUALS:
        return Key::Equals;
    case SDLK_BACKQUOTE:
        return Key::Backquote;
    default:
        return std::nullopt;
    }
}

} // namespace

struct Window::Impl {
    SDL_Window* win = nullptr;
    SDL_GLContext gl = nullptr;
    GlRenderer renderer;
    bool imgui = false;
    UiList ui;
    UiRenderer uiRenderer;
    GLsync inFlight = nullptr;
    bool paced = false;                 // the swap waits for the display
    Uint64 last = 0;                    // when the previous frame began
    bool held[size_t(Key::Count)] = {}; // keyboard keys down, for the driving axes
    bool watchPaused = false;           // watching a replay: paused, stepping by key
    int watchSpeed = 1;                 // 1 or 2 times real speed
    long watchFrames = 0;               // frames of the watched replay run so far
    SDL_GameController* pad = nullptr;  // the first pad plugged in
    SDL_JoystickID padId = -1;
    enum class Shot { None, Written, Failed } shot = Shot::None; // the --screenshot picture

    // Plugging in, pulling out, buttons and sticks of the pad. SDL's button and axis
    // orders are the pad state's own; its sticks point y down.
    void padEvent(const SDL_Event& e) {
        Gamepad& gp = gamepad();
        if (e.type == SDL_CONTROLLERDEVICEADDED && !pad) {
            pad = SDL_GameControllerOpen(e.cdevice.which);
            if (pad) {
                padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                gp.setConnected(true);
                log::debug(std::string("pad: ") +
                           (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "connected"));
            }
        } else if (e.type == SDL_CONTROLLERDEVICEREMOVED && pad && e.cdevice.which == padId) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
            padId = -1;
            gp.setConnected(false);
        } else if ((e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP) &&
                   e.cbutton.which == padId) {
            if (e.cbutton.button < int(PadButton::Count))
                gp.setButton(PadButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
        } else if (e.type == SDL_CONTROLLERAXISMOTION && e.caxis.which == padId &&
                   e.caxis.axis < int(PadAxis::Count)) {
            float v = float(e.caxis.value) / 32767.0f;
            PadAxis a = PadAxis(e.caxis.axis);
            if (a == PadAxis::LeftY || a == PadAxis::RightY) v = -v;
            gp.setAxis(a, v);
        }
    }
    // The mouse and fingers, in window points, to the one pointer path the replays use too.
    void pointerEvent(const SDL_Event& e, int winW, int winH) {
        PointerInput& pi = pointerInput();
        auto button = [&](bool down) {
            if (e.button.which == SDL_TOUCH_MOUSEID) return; // a finger comes as a finger
            bool right = e.button.button == SDL_BUTTON_RIGHT;
            if (!right && e.button.button != SDL_BUTTON_LEFT) return;
            Vec2 p{float(e.button.x), float(e.button.y)};
            down ? pi.down(PointerInput::kMouse, p, right) : pi.up(PointerInput::kMouse, p, right);
        };
        switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            button(true);
            break;
        case SDL_MOUSEBUTTONUP:
            button(false);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            if (input().cursorLocked())
                pi.look({float(e.motion.xrel), float(e.motion.yrel)});
            else
                pi.move(PointerInput::kMouse, {float(e.motion.x), float(e.motion.y)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            long id = long(e.tfinger.fingerId & 0x3FFFFFFF);
            Vec2 p{e.tfinger.x * float(winW), e.tfinger.y * float(winH)};
            if (e.type == SDL_FINGERDOWN)
                pi.down(id, p);
            else if (e.type == SDL_FINGERUP)
                pi.up(id, p);
            else
                pi.move(id, p);
            break;
        }
        default:
            break;
        }
    }
    // --controls-report: what a test outside the process needs to click every control.
    // Rewritten every frame with the frame's number first, so a reader can wait for frames
    // (not wall time) to pass on a slow machine.
    long reportFrame = 0;
    void reportControls(Runtime& rt, const std::string& path, int winW, int winH) {
        UiCanvas c = UiCanvas::forWindow(float(winW), float(winH));
        std::string t = "scene\t" + (rt.activeScene() ? rt.activeScene()->name() : std::string()) + "\n";
        t += "window\t" + std::to_string(winW) + "\t" + std::to_string(winH) + "\n";
        char buf[160];
        for (const UiElement& e : ui.elements()) {
            if ((e.kind != UiKind::Button && e.kind != UiKind::Slider) || !UiList::visible(e)) continue;
            bool usable = e.kind == UiKind::Button ? static_cast<Button*>(e.component)->interactable
                                                   : static_cast<Slider*>(e.component)->interactable;
            UiRect r = UiList::rectOf(e, c);
            // Whether a press at its drawn centre reaches it, or something drawn over it.
            bool reached = ui.hit({(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f}, c) == e.component;
            std::snprintf(buf, sizeof buf, "\t%.1f\t%.1f\t%.1f\t%.1f\t%s\t%s\n", r.x0, r.y0, r.x1, r.y1,
                          usable ? "usable" : "disabled", reached ? "reached" : "covered");
            t += std::string(e.kind == UiKind::Button ? "button\t" : "slider\t") +
                 e.component->object().path() + buf;
        }
        t = "frame\t" + std::to_string(++reportFrame) + "\n" + t;
        // Written whole and then renamed, so a reader never sees half a report.
        std::string tmp = path + ".tmp";
        std::FILE* f = std::fopen(tmp.c_str(), "wb");
        bool ok = f && std::fwrite(t.data(), 1, t.size(), f) == t.size();
        if (f) ok = std::fclose(f) == 0 && ok;
        if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0)
            log::error("controls report: cannot write " + path);
    }
    size_t urlsSeen = 0;
    std::string configPath;

    void toggleFullscreen() {
        bool full = SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(win, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    void remember() {
        if (configPath.empty()) return;
        WindowConfig c;
        c.fullscreen = SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (c.fullscreen) {
            // Keep the windowed size the player had before going fullscreen.
            if (auto old = loadWindowConfig(configPath)) c.width = old->width, c.height = old->height;
        } else {
            SDL_GetWindowSize(win, &c.width, &c.height);
        }
        if (windowSizeAllowed(c.width, c.height)) saveWindowConfig(configPath, c);
    }

    // Scripts' requests to open a URL reach the desktop's browser; anything but a web or
    // store link is refused.
    void openRequestedUrls(Runtime& rt) {
        const auto& urls = rt.urlsOpened();
        for (; urlsSeen < urls.size(); ++urlsSeen) {
            const std::string& u = urls[urlsSeen];
            if (!urlMayOpen(u)) {
                log::error("window: not opening \"" + u + "\": only http, https and market links open");
                continue;
            }
            if (SDL_OpenURL(u.c_str()) != 0) log::error("window: cannot open " + u + ": " + SDL_GetError());
        }
    }

    // At most one frame waits in the GL: without it a driver that does not pace the swap
    // (the offscreen one, llvmpipe) queues frames without bound and memory grows.
    void pace() {
        if (gl::kEs) return; // the browser paces frames, and WebGL cannot wait on a fence
        if (inFlight) {
            glClientWaitSync(inFlight, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
            glDeleteSync(inFlight);
        }
        inFlight = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() {
    if (impl_->imgui) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
    }
    if (impl_->inFlight) glDeleteSync(impl_->inFlight);
    if (impl_->pad) SDL_GameControllerClose(impl_->pad);
    if (impl_->gl) SDL_GL_DeleteContext(impl_->gl);
    if (impl_->win) SDL_DestroyWindow(impl_->win);
    if (impl_->win) SDL_Quit();
}

bool Window::open(const WindowOptions& o) {
    opts_ = o;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log::error(std::string("window: cannot start video: ") + SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gl::kEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gl::kEs ? 0 : 3);
    // WebGL blits the multisampled view only into a window with an alpha channel.
    if (gl::kEs) SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    int w = o.width, h = o.height;
    bool full = o.fullscreen;
    if (o.remember) {
        impl_->configPath = windowConfigPath();
        if (auto c = loadWindowConfig(impl_->configPath)) {
            w = c->width, h = c->height;
            full = full || c->fullscreen;
        }
    }
    impl_->win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                      (full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!impl_->win) {
        log::error(std::string("window: cannot open: ") + SDL_GetError());
        SDL_Quit();
        return false;
    }
    impl_->gl = SDL_GL_CreateContext(impl_->win);
    if (!impl_->gl) {
        log::error(std::string("window: no OpenGL 3.3 context: ") + SDL_GetError());
        return false;
    }
    // Adaptive vsync where the driver has it, else plain vsync. The offscreen driver
    // accepts either and paces nothing, so frames are paced by hand there.
    // The browser paces every frame (its animation frame); there is no swap interval yet.
    if (!gl::kEs && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    const char* driver = SDL_GetCurrentVideoDriver();
    impl_->paced =
        gl::kEs || (SDL_GL_GetSwapInterval() != 0 && !(driver && std::string(driver) == "offscreen"));
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui_ImplOpenGL3_Init(gl::kEs ? "#version 300 es" : "#version 330 core");
    impl_->imgui = true;
    impl_->uiRenderer.init();
    // Touches are handled as touches (several at once), not as a synthetic mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    impl_->renderer.init();
    return true;
}

int Window::run(Runtime& rt) {
    impl_->last = SDL_GetPerformanceCounter();
    impl_->shot = Impl::Shot::None;
#ifdef __EMSCRIPTEN__
    // The browser owns the loop: one frame per animation frame, returning to it in between.
    // This call does not return; main's objects stay alive under the loop.
    static BrowserLoop loop;
    loop = {this, &rt, 0};
    emscripten_set_main_loop_arg(&Window::browserFrame, &loop, 0, 1);
#endif
    for (long frame = 0; opts_.frames == 0 || frame < opts_.frames; ++frame)
        if (!playFrame(rt, frame)) break;
    return endRun();
}

#ifdef __EMSCRIPTEN__
void Window::browserFrame(void* p) {
    auto* l = static_cast<BrowserLoop*>(p);
    Window& w = *l->window;
    if ((w.opts_.frames == 0 || l->frame < w.opts_.frames) && w.playFrame(*l->rt, l->frame++)) return;
    emscripten_cancel_main_loop();
    emscripten_force_exit(w.endRun());
}
#endif

int Window::endRun() {
    impl_->remember();
    // A picture asked for and not written is a failed run, however the frames went.
    ScreenshotState st = screenshotState();
    if (st == ScreenshotState::NotTaken)
        log::error("screenshot: not written, the game ended before frame " + std::to_string(opts_.frames));
    return st == ScreenshotState::NotTaken || st == ScreenshotState::Failed ? 1 : 0;
}

Window::ScreenshotState Window::screenshotState() const {
    if (opts_.screenshot.empty() || !opts_.frames) return ScreenshotState::NotAsked;
    switch (impl_->shot) {
    case Impl::Shot::Written:
        return ScreenshotState::Written;
    case Impl::Shot::Failed:
        return ScreenshotState::Failed;
    case Impl::Shot::None:
        break;
    }
    return ScreenshotState::NotTaken;
}

// One frame played by hand: the player's events, the frame, the picture.
bool Window::playFrame(Runtime& rt, long frame) {
    Input& in = input();
    double freq = double(SDL_GetPerformanceFrequency());
    SDL_Event e;
    bool quit = false;
    float wheel = 0;
    int winW = 0, winH = 0;
    SDL_GetWindowSize(impl_->win, &winW, &winH);
    Impl& m = *impl_;
    pointerInput().setWindowSize(float(winW), float(winH));
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit = true;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) m.toggleFullscreen();
        if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && !e.key.repeat)
            if (auto k = mapKey(e.key.keysym.sym)) {
                if (e.type == SDL_KEYDOWN)
                    in.keyDown(*k);
                else
                    in.keyUp(*k);
                m.held[size_t(*k)] = e.type == SDL_KEYDOWN;
            }
        m.pointerEvent(e, winW, winH);
        if (e.type == SDL_MOUSEWHEEL) wheel += float(e.wheel.y);
        m.padEvent(e);
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            in.releaseAll();
            std::fill(std::begin(m.held), std::end(m.held), false);
            pointerInput().cancelAll();
        }
        // Losing and regaining focus is the desktop's going to the background and back.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            appState().setBackground(true);
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            appState().setBackground(false);
    }
    if (quit) return false;
    auto h = [&](Key k) { return m.held[size_t(k)] ? 1.0f : 0.0f; };
    in.setAxis("Horizontal", clamp(h(Key::Right) + h(Key::D) - h(Key::Left) - h(Key::A), -1.0f, 1.0f));
    in.setAxis("Vertical", clamp(h(Key::Up) + h(Key::W) - h(Key::Down) - h(Key::S), -1.0f, 1.0f));
    // The view turns by dragging (PointerInput); only a script's cursor lock takes the pointer.
    in.setAxis("Mouse ScrollWheel", wheel * 0.1f);
    SDL_SetRelativeMouseMode(in.cursorLocked() ? SDL_TRUE : SDL_FALSE);

    Uint64 now = SDL_GetPerformanceCounter();
    double dt = opts_.fixedFrameTime > 0 ? opts_.fixedFrameTime
                : opts_.frames           ? 1.0 / 60.0
                                         : std::min(0.1, double(now - m.last) / freq);
    m.last = now;
    rt.frame(dt);

    int w = 0, hgt = 0;
    SDL_GL_GetDrawableSize(impl_->win, &w, &hgt);
    impl_->renderer.render(rt, w, hgt);
    impl_->ui.update(rt);
    // The layer is laid out in window points and drawn at the drawable's pixels.
    UiCanvas drawn = UiCanvas::forWindow(float(w), float(hgt));
    if (opts_.overlay) impl_->uiRenderer.draw(impl_->ui, drawn);
    if (!opts_.controlsReport.empty()) m.reportControls(rt, opts_.controlsReport, winW, winH);
    if (!opts_.screenshot.empty() && opts_.frames && frame == opts_.frames - 1)
        m.shot = saveScreenshot(opts_.screenshot) ? Impl::Shot::Written : Impl::Shot::Failed;
    SDL_GL_SwapWindow(impl_->win);
    m.pace();
    m.openRequestedUrls(rt);
    if (rt.quitRequested()) return false;
    // Played by hand with nothing pacing the swap: hold to the frame cap.
    if (!m.paced && opts_.frames == 0 && opts_.frameCap > 0) {
        double spent = double(SDL_GetPerformanceCounter() - now) / freq, budget = 1.0 / opts_.frameCap;
        if (spent < budget) SDL_Delay(Uint32((budget - spent) * 1000));
    }
    return true;
}

bool Window::watchFrame(Runtime& rt, double dt) {
    Impl& m = *impl_;
    // A still of the replay: its first frames run undrawn and unpaced, the last one asked
    // for is drawn and written, and the watching ends there.
    if (!opts_.screenshot.empty() && opts_.frames) {
        rt.frame(dt);
        if (++m.watchFrames < opts_.frames) return true;
        drawFrame(rt);
        m.shot = saveScreenshot(opts_.screenshot) ? Impl::Shot::Written : Impl::Shot::Failed;
        return false;
    }
    double freq = double(SDL_GetPerformanceFrequency());
    // Paused: keep the picture up and wait for a key.
    for (;;) {
        SDL_Event e;
        bool quit = false, step = false;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) quit = true;
            if (e.type != SDL_KEYDOWN || e.key.repeat) continue;
            switch (e.key.keysym.sym) {
            case SDLK_SPACE:
                m.watchPaused = !m.watchPaused;
                break;
            case SDLK_PERIOD:
            case SDLK_n:
                step = true;
                break;
            case SDLK_2:
                m.watchSpeed = m.watchSpeed == 1 ? 2 : 1;
                break;
            case SDLK_F11:
                m.toggleFullscreen();
                break;
            case SDLK_ESCAPE:
                quit = true;
                break;
            default:
                break;
            }
        }
        if (quit) return false;
        if (!m.watchPaused || step) break;
        drawFrame(rt);
        SDL_GL_SwapWindow(m.win);
        m.pace();
        SDL_Delay(16);
    }
    Uint64 begun = SDL_GetPerformanceCounter();
    rt.frame(dt);
    drawFrame(rt);
    SDL_GL_SwapWindow(m.win);
    m.pace();
    // Real speed (or twice it): the frame's own time on the wall clock.
    double spent = double(SDL_GetPerformanceCounter() - begun) / freq, budget = dt / m.watchSpeed;
    if (spent < budget) SDL_Delay(Uint32((budget - spent) * 1000));
    return true;
}

void Window::drawFrame(Runtime& rt) {
    Impl& m = *impl_;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m.win, &w, &h);
    m.renderer.render(rt, w, h);
    m.ui.update(rt);
    m.uiRenderer.draw(m.ui, UiCanvas::forWindow(float(w), float(h)));
}

bool Window::saveScreenshot(const std::string& path) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->win, &w, &h);
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    stbi_flip_vertically_on_write(1);
    // Written through our own file so that a short write (a full disk) counts as failure.
    struct Out {
        std::FILE* file;
        bool failed;
    } out{std::fopen(path.c_str(), "wb"), false};
    bool ok = out.file != nullptr;
    if (out.file) {
        auto put = [](void* ctx, void* data, int size) {
            auto* o = static_cast<Out*>(ctx);
            if (std::fwrite(data, 1, size_t(size), o->file) != size_t(size)) o->failed = true;
        };
        ok = stbi_write_png_to_func(put, &out, w, h, 4, px.data(), w * 4) != 0 && !out.failed;
        ok = std::fclose(out.file) == 0 && ok;
        if (!ok) std::remove(path.c_str()); // no half picture left behind
    }
    if (!ok) log::error("screenshot: cannot write " + path);
    return ok;
}

} // namespace hy
