#include "platform/render/Window.h"

#include "platform/scene_io/AppState.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <stb_image_write.h>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/render/MeshData.h"
#include "platform/render/Render.h"
#include "platform/render/TextureData.h"
#include "platform/render/UiRenderer.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiPointers.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <map>
#include <vector>

namespace hy {

namespace {

// Column-major 4x4 matrix, as GL takes it.
struct Mat4 {
    std::array<float, 16> m{};
    static Mat4 identity() {
        Mat4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
        return r;
    }
    float& at(int row, int col) { return m[size_t(col * 4 + row)]; }
    float at(int row, int col) const { return m[size_t(col * 4 + row)]; }
};

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.at(i, k) * b.at(k, j);
            r.at(i, j) = s;
        }
    return r;
}

Mat4 trs(Vec3 p, Quat q, Vec3 s) {
    Vec3 x = q * Vec3{s.x, 0, 0}, y = q * Vec3{0, s.y, 0}, z = q * Vec3{0, 0, s.z};
    Mat4 r = Mat4::identity();
    r.at(0, 0) = x.x, r.at(1, 0) = x.y, r.at(2, 0) = x.z;
    r.at(0, 1) = y.x, r.at(1, 1) = y.y, r.at(2, 1) = y.z;
    r.at(0, 2) = z.x, r.at(1, 2) = z.y, r.at(2, 2) = z.z;
    r.at(0, 3) = p.x, r.at(1, 3) = p.y, r.at(2, 3) = p.z;
    return r;
}

// View of a camera at `p` turned by `q`, looking along its +z, in GL's eye space (-z ahead).
Mat4 viewOf(Vec3 p, Quat q) {
    Quat inv = q.inverse();
    Vec3 x = inv * Vec3{1, 0, 0}, y = inv * Vec3{0, 1, 0}, z = inv * Vec3{0, 0, 1};
    Vec3 t = inv * (-p);
    Mat4 v = Mat4::identity();
    v.at(0, 0) = x.x, v.at(1, 0) = x.y, v.at(2, 0) = -x.z;
    v.at(0, 1) = y.x, v.at(1, 1) = y.y, v.at(2, 1) = -y.z;
    v.at(0, 2) = z.x, v.at(1, 2) = z.y, v.at(2, 2) = -z.z;
    v.at(0, 3) = t.x, v.at(1, 3) = t.y, v.at(2, 3) = -t.z;
    return v;
}

Mat4 perspective(float fovDeg, float aspect, float n, float f) {
    float t = 1.0f / std::tan(fovDeg * kDeg2Rad * 0.5f);
    Mat4 r;
    r.at(0, 0) = t / aspect;
    r.at(1, 1) = t;
    r.at(2, 2) = (f + n) / (n - f);
    r.at(2, 3) = 2 * f * n / (n - f);
    r.at(3, 2) = -1;
    return r;
}

struct Mesh {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
};

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 nrm;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 tint;
uniform mat4 mvp;
uniform mat4 model;
uniform vec4 uvTransform; // tiling xy, offset zw
out vec3 wn;
out vec2 tuv;
out vec4 vtint;
void main() {
    wn = mat3(model) * nrm;
    tuv = uv * uvTransform.xy + uvTransform.zw;
    vtint = tint;
    gl_Position = mvp * vec4(pos, 1.0);
})";

const char* kFragment = R"(#version 330 core
in vec3 wn;
in vec2 tuv;
in vec4 vtint;
uniform vec4 color;
uniform int lit;
uniform int textured;
uniform vec3 emissive;
uniform sampler2D tex;
out vec4 frag;
void main() {
    vec4 albedo = color;
    if (textured == 1) albedo *= texture(tex, tuv);
    albedo.rgb = mix(vtint.rgb, albedo.rgb, vtint.a);
    vec3 l = normalize(vec3(0.4, 0.8, -0.3));
    float d = lit == 1 ? 0.35 + 0.65 * max(dot(normalize(wn), l), 0.0) : 1.0;
    frag = vec4(albedo.rgb * d + emissive, albedo.a);
})";

GLuint compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log::error(std::string("shader: ") + buf);
    }
    return s;
}

// The range tests need the matching Key values to be contiguous and in SDL's order: SDLK_c becomes
// Key::A plus 2. Keypad 0 is handled in the switch because SDL numbers it after keypad 9. Unmapped
// keys give nullopt and the caller ignores them.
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

template <class F> void forEachLive(Scene* s, F&& f) {
    if (!s) return;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components())
            if (c->live()) f(*c);
        for (auto& ch : o.children())
            walk(*ch);
    };
    for (auto& r : s->roots())
        walk(*r);
}

} // namespace

struct Window::Impl {
    SDL_Window* win = nullptr;
    SDL_GLContext gl = nullptr;
    GLuint prog = 0, lineVao = 0, lineVbo = 0;
    GLint uMvp = -1, uModel = -1, uColor = -1, uLit = -1, uTextured = -1, uUv = -1, uEmissive = -1;
    std::map<std::string, Mesh, std::less<>> meshes;
    std::map<std::string, GLuint, std::less<>> textures;
    bool imgui = false;
    UiList ui;
    UiPointers pointers;
    UiRenderer uiRenderer;
    UiCanvas canvas;

    static void vertexLayout() {
        const GLsizei stride = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, tint)));
    }

    Mesh upload(const MeshData& d) {
        Mesh m;
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(MeshVertex)), d.vertices.data(),
                     GL_STATIC_DRAW);
        vertexLayout();
        m.count = GLsizei(d.vertices.size());
        return m;
    }

    GLuint uploadTexture(const TextureImage& t) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t.rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        return id;
    }

    void initGl() {
        GLuint vs = compile(GL_VERTEX_SHADER, kVertex), fs = compile(GL_FRAGMENT_SHADER, kFragment);
        prog = glCreateProgram();
        glAttachShader(prog, vs);
        glAttachShader(prog, fs);
        glLinkProgram(prog);
        glDeleteShader(vs);
        glDeleteShader(fs);
        uMvp = glGetUniformLocation(prog, "mvp");
        uModel = glGetUniformLocation(prog, "model");
        uColor = glGetUniformLocation(prog, "color");
        uLit = glGetUniformLocation(prog, "lit");
        uTextured = glGetUniformLocation(prog, "textured");
        uUv = glGetUniformLocation(prog, "uvTransform");
        uEmissive = glGetUniformLocation(prog, "emissive");
        for (const std::string& n : builtInMeshNames())
            meshes[n] = upload(*builtInMesh(n));
        for (const std::string& n : builtInTextureNames())
            textures[n] = uploadTexture(*builtInTexture(n));
        glGenVertexArrays(1, &lineVao);
        glGenBuffers(1, &lineVbo);
    }

    void drawScene(Runtime& rt, int w, int h) {
        Color sky{0.55f, 0.72f, 0.9f, 1};
        if (renderSettings().sky) sky = renderSettings().sky->color;
        glViewport(0, 0, w, h);
        glClearColor(sky.r, sky.g, sky.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Camera* cam = nullptr;
        Scene* scenes[2] = {rt.activeScene(), &rt.persistentScene()};
        for (Scene* s : scenes)
            forEachLive(s, [&](Component& c) {
                if (auto* k = dynamic_cast<Camera*>(&c))
                    if (!cam || k->depth >= cam->depth) cam = k;
            });
        if (!cam) return;
        Mat4 vp =
            perspective(cam->fieldOfView, float(w) / float(std::max(h, 1)), cam->nearClip, cam->farClip) *
            viewOf(cam->transform().position(), cam->transform().rotation());
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        // The view turns the game's left-handed world into GL's right-handed eye space, so
        // triangles wound counter-clockwise from outside appear clockwise.
        glFrontFace(GL_CW);
        glUseProgram(prog);
        glUniform1i(uLit, 1);
        for (Scene* s : scenes)
            forEachLive(s, [&](Component& c) {
                auto* mr = dynamic_cast<MeshRenderer*>(&c);
                if (!mr) return;
                auto it = meshes.find(mr->mesh);
                if (it == meshes.end()) it = meshes.find("cube");
                Transform& t = mr->transform();
                Mat4 model = trs(t.position(), t.rotation(), t.lossyScale());
                Mat4 mvp = vp * model;
                Color col = mr->material ? mr->material->color : Color{0.8f, 0.8f, 0.8f, 1};
                GLuint tex = 0;
                if (mr->material && !mr->material->texture.empty())
                    if (auto ti = textures.find(mr->material->texture); ti != textures.end())
                        tex = ti->second;
                glUniform1i(uTextured, tex ? 1 : 0);
                Color em{0, 0, 0, 1};
                if (mr->material && mr->material->emission()) {
                    em = mr->material->emissionColor;
                    if (em.r + em.g + em.b <= 0) em = col;
                }
                glUniform3f(uEmissive, em.r, em.g, em.b);
                if (tex) {
                    glBindTexture(GL_TEXTURE_2D, tex);
                    const Material& m = *mr->material;
                    glUniform4f(uUv, m.tiling.x, m.tiling.y, m.textureOffset.x, m.textureOffset.y);
                }
                Vec3 sc = t.lossyScale();
                glFrontFace(sc.x * sc.y * sc.z < 0 ? GL_CCW : GL_CW);
                glUniformMatrix4fv(uMvp, 1, GL_FALSE, mvp.m.data());
                glUniformMatrix4fv(uModel, 1, GL_FALSE, model.m.data());
                glUniform4f(uColor, col.r, col.g, col.b, col.a);
                glBindVertexArray(it->second.vao);
                glDrawArrays(GL_TRIANGLES, 0, it->second.count);
            });
        // Polylines (ropes, cables) as lines.
        glUniform1i(uLit, 0);
        glUniform1i(uTextured, 0);
        glUniform3f(uEmissive, 0, 0, 0);
        glDisable(GL_CULL_FACE);
        Mat4 id = Mat4::identity();
        glUniformMatrix4fv(uMvp, 1, GL_FALSE, vp.m.data());
        glUniformMatrix4fv(uModel, 1, GL_FALSE, id.m.data());
        for (Scene* s : scenes)
            forEachLive(s, [&](Component& c) {
                auto* pl = dynamic_cast<PolylineRenderer*>(&c);
                if (!pl || pl->positions.size() < 2) return;
                std::vector<MeshVertex> v;
                for (Vec3 p : pl->positions)
                    v.push_back({p, {0, 1, 0}, {}, {1, 1, 1, 1}});
                Color col = pl->material ? pl->material->color : Color{0.1f, 0.1f, 0.1f, 1};
                glUniform4f(uColor, col.r, col.g, col.b, col.a);
                glBindVertexArray(lineVao);
                glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(MeshVertex)), v.data(),
                             GL_STREAM_DRAW);
                vertexLayout();
                glDrawArrays(GL_LINE_STRIP, 0, GLsizei(pl->positions.size()));
            });
        glBindVertexArray(0);
    }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() {
    if (impl_->imgui) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
    }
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
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    impl_->win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                  o.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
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
    SDL_GL_SetSwapInterval(1);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui_ImplOpenGL3_Init("#version 330 core");
    impl_->imgui = true;
    impl_->uiRenderer.init();
    // Touches are handled as touches (several at once), not as a synthetic mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    impl_->initGl();
    return true;
}

int Window::run(Runtime& rt) {
    Input& in = input();
    Uint64 last = SDL_GetPerformanceCounter();
    double freq = double(SDL_GetPerformanceFrequency());
    bool held[size_t(Key::Count)] = {};
    for (long frame = 0; opts_.frames == 0 || frame < opts_.frames; ++frame) {
        SDL_Event e;
        bool quit = false;
        float wheel = 0;
        Vec2 mouse;
        int winW = 0, winH = 0;
        SDL_GetWindowSize(impl_->win, &winW, &winH);
        Impl& m = *impl_;
        m.ui.update(rt);
        m.canvas = UiCanvas::forWindow(float(winW), float(winH));
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) quit = true;
            if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && !e.key.repeat)
                if (auto k = mapKey(e.key.keysym.sym)) {
                    if (e.type == SDL_KEYDOWN)
                        in.keyDown(*k);
                    else
                        in.keyUp(*k);
                    held[size_t(*k)] = e.type == SDL_KEYDOWN;
                }
            bool fromTouch = (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) &&
                             e.button.which == SDL_TOUCH_MOUSEID;
            if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT && !fromTouch)
                m.pointers.down(-1, {float(e.button.x), float(e.button.y)}, m.ui, m.canvas);
            if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && !fromTouch)
                m.pointers.up(-1, {float(e.button.x), float(e.button.y)}, m.ui, m.canvas);
            if (e.type == SDL_MOUSEMOTION && e.motion.which != SDL_TOUCH_MOUSEID) {
                mouse = mouse + Vec2{float(e.motion.xrel), float(-e.motion.yrel)};
                m.pointers.move(-1, {float(e.motion.x), float(e.motion.y)}, m.ui, m.canvas);
            }
            if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP || e.type == SDL_FINGERMOTION) {
                long id = long(e.tfinger.fingerId & 0x3FFFFFFF);
                Vec2 p{e.tfinger.x * float(winW), e.tfinger.y * float(winH)};
                if (e.type == SDL_FINGERDOWN)
                    m.pointers.down(id, p, m.ui, m.canvas);
                else if (e.type == SDL_FINGERUP)
                    m.pointers.up(id, p, m.ui, m.canvas);
                else
                    m.pointers.move(id, p, m.ui, m.canvas);
            }
            if (e.type == SDL_MOUSEWHEEL) wheel += float(e.wheel.y);
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                in.releaseAll();
                std::fill(std::begin(held), std::end(held), false);
                m.pointers.cancelAll();
            }
            // Losing and regaining focus is the desktop's going to the background and back.
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                appState().setBackground(true);
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                appState().setBackground(false);
        }
        if (quit) break;
        auto h = [&](Key k) { return held[size_t(k)] ? 1.0f : 0.0f; };
        in.setAxis("Horizontal", clamp(h(Key::Right) + h(Key::D) - h(Key::Left) - h(Key::A), -1.0f, 1.0f));
        in.setAxis("Vertical", clamp(h(Key::Up) + h(Key::W) - h(Key::Down) - h(Key::S), -1.0f, 1.0f));
        // Mouse look only while the right button is held, so the on-screen controls stay usable.
        bool look = ((SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(SDL_BUTTON_RIGHT)) &&
                     !impl_->pointers.holds(-1)) ||
                    in.cursorLocked();
        in.setAxis("Mouse X", look ? mouse.x * 0.1f : 0.0f);
        in.setAxis("Mouse Y", look ? mouse.y * 0.1f : 0.0f);
        in.setAxis("Mouse ScrollWheel", wheel * 0.1f);
        SDL_SetRelativeMouseMode(in.cursorLocked() ? SDL_TRUE : SDL_FALSE);
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        in.setPointer({float(mx), float(my)});

        Uint64 now = SDL_GetPerformanceCounter();
        double dt = opts_.frames ? 1.0 / 60.0 : std::min(0.1, double(now - last) / freq);
        last = now;
        rt.frame(dt);

        int w = 0, hgt = 0;
        SDL_GL_GetDrawableSize(impl_->win, &w, &hgt);
        impl_->drawScene(rt, w, hgt);
        impl_->ui.update(rt);
        // The layer is laid out in window points and drawn at the drawable's pixels.
        UiCanvas drawn = UiCanvas::forWindow(float(w), float(hgt));
        impl_->uiRenderer.draw(impl_->ui, drawn);
        if (!opts_.screenshot.empty() && opts_.frames && frame == opts_.frames - 1)
            saveScreenshot(opts_.screenshot);
        SDL_GL_SwapWindow(impl_->win);
        if (rt.quitRequested()) break;
    }
    return 0;
}

bool Window::saveScreenshot(const std::string& path) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->win, &w, &h);
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    stbi_flip_vertically_on_write(1);
    bool ok = stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4) != 0;
    if (!ok) log::error("screenshot: cannot write " + path);
    return ok;
}

} // namespace hy
