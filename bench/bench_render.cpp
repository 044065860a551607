// The 3D view of the truck-and-crane scene "oyun" drawn offscreen at 1280 x 720 with a
// glFinish per frame, by the game's renderer and by a bare OpenGL program that draws the
// same meshes with the same programs, shading and shadows from a list made once, in the
// same run. Quality 0, 1 and 2, and the scene with 1000 extra crates.
//
// BM_Render_Layer/Q/CRATES: GlRenderer::render (draw list, transforms, culling, batching,
// instance upload, shadow map, sky, meshes, ropes) and glFinish.
// BM_Render_Bare/Q/CRATES: the same frame from matrices and batches computed once,
// uploaded once, drawn without culling.
//
// Threads: llvmpipe's rendering threads follow LP_NUM_THREADS (default: the machine's).

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include "platform/core/Scene.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Mat4.h"
#include "platform/render/MeshData.h"
#include "platform/render/Render.h"
#include "platform/render/Shaders.h"
#include "platform/render/TextureData.h"
#include "platform/scene_io/SceneLibrary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kW = 1280, kH = 720;

struct Gl {
    SDL_Window* win = nullptr;
    SDL_GLContext ctx = nullptr;
    bool ok = false;
    Gl() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        win = SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
        if (!win) return;
        ctx = SDL_GL_CreateContext(win);
        ok = ctx != nullptr;
        SDL_GL_SetSwapInterval(0);
    }
};
Gl& gl() {
    static Gl g;
    return g;
}

// The scene, loaded once and settled, optionally with a field of extra crates.
struct Yard {
    hy::Runtime rt;
    hy::SceneLibrary lib;
    bool ok = false;
    int extra = -1;
    Yard() {
        if (std::string builtIn = hy::SceneLibrary::builtInFolder(); !builtIn.empty())
            lib.addFolder(builtIn, false);
        lib.registerWith(rt);
        ok = rt.loadSceneNow("oyun");
        for (int i = 0; ok && i < 30; ++i)
            rt.frame(1.0 / 60);
    }
    void crates(int n) {
        if (n == extra) return;
        hy::Scene& s = *rt.activeScene();
        if (hy::SceneObject* old = s.find("ExtraCrates")) hy::destroy(*old);
        rt.flushDestroyed();
        if (n > 0) {
            hy::Material& m = s.material("BenchCrate");
            m.color = {1, 1, 1, 1};
            m.texture = "crate";
            auto& root = s.createObject("ExtraCrates");
            // A 40 x 25 grid of 1 m crates across the yard, some out of view.
            for (int i = 0; i < n; ++i) {
                auto& o = s.createObject("C" + std::to_string(i), &root);
                auto& mr = o.add<hy::MeshRenderer>();
                mr.mesh = "bevel_box";
                mr.material = &m;
                o.transform().setPosition({float(i % 40) * 2.5f - 50, 0.5f, float(i / 40) * 2.5f - 20});
            }
        }
        extra = n;
        rt.frame(1.0 / 60);
    }
};
Yard& yard() {
    static std::unique_ptr<Yard> y(new Yard);
    return *y;
}

// The bare program: the same programs, meshes and textures, driven directly.
struct Bare {
    struct Mesh {
        GLuint vao = 0;
        GLsizei count = 0;
    };
    struct Batch {
        int mesh;
        GLuint tex;
        hy::Color color;
        float uv[4];
        size_t first, count;
    };
    GLuint meshProg = 0, skyProg = 0, shadowProg = 0, instances = 0, emptyVao = 0;
    GLuint shadowFbo = 0, shadowTex = 0, fbo = 0, color = 0, depth = 0;
    std::vector<Mesh> meshes;
    std::vector<std::string> meshNames;
    std::map<std::string, GLuint> textures;
    std::vector<Batch> batches;
    hy::Mat4 vp, lvp;
    hy::Lighting light;
    hy::Vec3 camRight, camUp, camFwd;
    float tanY = 0;
    int shadowSize = 0, samples = -1, vw = 0, vh = 0;
    hy::QualityPreset preset{};

    static GLuint program(const char* vs, const char* fs) {
        auto sh = [](GLenum t, const char* src) {
            GLuint s = glCreateShader(t);
            glShaderSource(s, 1, &src, nullptr);
            glCompileShader(s);
            return s;
        };
        GLuint p = glCreateProgram();
        glAttachShader(p, sh(GL_VERTEX_SHADER, vs));
        glAttachShader(p, sh(GL_FRAGMENT_SHADER, fs));
        glLinkProgram(p);
        return p;
    }

    Bare() {
        meshProg = program(hy::shaders::kMeshVertex, hy::shaders::kMeshFragment);
        skyProg = program(hy::shaders::kSkyVertex, hy::shaders::kSkyFragment);
        shadowProg = program(hy::shaders::kShadowVertex, hy::shaders::kShadowFragment);
        glGenBuffers(1, &instances);
        glGenVertexArrays(1, &emptyVao);
        for (const std::string& n : hy::builtInMeshNames()) {
            hy::MeshData d = *hy::builtInMesh(n);
            Mesh m;
            GLuint vbo = 0;
            glGenVertexArrays(1, &m.vao);
            glGenBuffers(1, &vbo);
            glBindVertexArray(m.vao);
            glBindBuffer(GL_ARRAY_BUFFER, vbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(hy::MeshVertex)),
                         d.vertices.data(), GL_STATIC_DRAW);
            const GLsizei st = sizeof(hy::MeshVertex);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, st, (void*)offsetof(hy::MeshVertex, position));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, st, (void*)offsetof(hy::MeshVertex, normal));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, st, (void*)offsetof(hy::MeshVertex, uv));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, st, (void*)offsetof(hy::MeshVertex, tint));
            for (GLuint i = 0; i < 4; ++i) {
                glEnableVertexAttribArray(4 + i);
                glVertexAttribDivisor(4 + i, 1);
            }
            m.count = GLsizei(d.vertices.size());
            meshes.push_back(m);
            meshNames.push_back(n);
        }
        for (const std::string& n : hy::builtInTextureNames()) {
            hy::TextureImage t = *hy::builtInTexture(n);
            GLuint id = 0;
            glGenTextures(1, &id);
            glBindTexture(GL_TEXTURE_2D, id);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         t.rgba.data());
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            textures[n] = id;
        }
        glGenTextures(1, &shadowTex);
        glGenFramebuffers(1, &shadowFbo);
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
    }

    // Everything the frame needs, read from the scene once.
    void snapshot(hy::Runtime& rt) {
        preset = hy::qualityPreset(hy::qualityLevel());
        vw = int(float(kW) * preset.renderScale), vh = int(float(kH) * preset.renderScale);
        struct Item {
            int mesh;
            const hy::Material* m;
            hy::Mat4 model;
        };
        std::vector<Item> items;
        hy::Camera* cam = nullptr;
        hy::Light* sun = nullptr;
        std::vector<hy::SceneObject*> stack;
        for (auto& r : rt.activeScene()->roots())
            stack.push_back(r.get());
        while (!stack.empty()) {
            hy::SceneObject* o = stack.back();
            stack.pop_back();
            if (!o->activeInHierarchy()) continue;
            if (auto* c = o->get<hy::Camera>(); c && c->live() && (!cam || c->depth >= cam->depth)) cam = c;
            if (auto* l = o->get<hy::Light>(); l && l->live() && l->kind == hy::LightType::Directional)
                sun = l;
            if (auto* mr = o->get<hy::MeshRenderer>(); mr && mr->live()) {
                int mi = int(std::find(meshNames.begin(), meshNames.end(), mr->mesh) - meshNames.begin());
                if (mi >= int(meshNames.size())) mi = 0;
                hy::Transform& t = mr->transform();
                items.push_back({mi, mr->material, hy::trs(t.position(), t.rotation(), t.lossyScale())});
            }
            for (auto& ch : o->children())
                stack.push_back(ch.get());
        }
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            return a.mesh != b.mesh ? a.mesh < b.mesh : a.m < b.m;
        });
        std::vector<hy::Mat4> mats;
        batches.clear();
        const hy::Material* prev = nullptr;
        for (const Item& it : items) {
            if (batches.empty() || batches.back().mesh != it.mesh || it.m != prev) {
                GLuint tex = 0;
                if (it.m && textures.count(it.m->texture)) tex = textures[it.m->texture];
                Batch b{it.mesh,      tex,         it.m ? it.m->color : hy::Color{0.8f, 0.8f, 0.8f, 1},
                        {1, 1, 0, 0}, mats.size(), 0};
                if (it.m) {
                    b.uv[0] = it.m->tiling.x, b.uv[1] = it.m->tiling.y;
                    b.uv[2] = it.m->textureOffset.x, b.uv[3] = it.m->textureOffset.y;
                }
                batches.push_back(b);
                prev = it.m;
            }
            mats.push_back(it.model);
            ++batches.back().count;
        }
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mats.size() * sizeof(hy::Mat4)), mats.data(),
                     GL_STATIC_DRAW);
        hy::Transform& ct = cam->transform();
        vp = hy::perspective(cam->fieldOfView, float(vw) / float(vh), cam->nearClip, cam->farClip) *
             hy::viewOf(ct.position(), ct.rotation());
        camRight = ct.right(), camUp = ct.up(), camFwd = ct.forward();
        tanY = std::tan(cam->fieldOfView * hy::kDeg2Rad * 0.5f);
        light = hy::defaultLighting(hy::renderSettings().sky, sun, ct.position());
        lvp = hy::sunShadowMatrix(ct.position(), camFwd, light.sunDir, preset.shadowExtent,
                                  preset.shadowMapSize);
        if (shadowSize != preset.shadowMapSize) {
            shadowSize = preset.shadowMapSize;
            glBindTexture(GL_TEXTURE_2D, shadowTex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0,
                         GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
            glDrawBuffer(GL_NONE);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, preset.msaaSamples, GL_RGBA8, vw, vh);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, preset.msaaSamples, GL_DEPTH_COMPONENT24, vw, vh);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void instanced(const Batch& b) {
        glBindVertexArray(meshes[size_t(b.mesh)].vao);
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, 64, (void*)(b.first * 64 + i * 16));
        glDrawArraysInstanced(GL_TRIANGLES, 0, meshes[size_t(b.mesh)].count, GLsizei(b.count));
    }

    void frame() {
        bool off = preset.msaaSamples > 0 || vw != kW;
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(shadowProg);
        glUniformMatrix4fv(glGetUniformLocation(shadowProg, "lightViewProj"), 1, GL_FALSE, lvp.m.data());
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glDisable(GL_CULL_FACE);
        for (const Batch& b : batches)
            instanced(b);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, off ? fbo : 0);
        glViewport(0, 0, vw, vh);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(skyProg);
        hy::setLightingUniforms(skyProg, light);
        float tx = tanY * float(vw) / float(vh);
        glUniform3f(glGetUniformLocation(skyProg, "camRight"), camRight.x * tx, camRight.y * tx,
                    camRight.z * tx);
        glUniform3f(glGetUniformLocation(skyProg, "camUp"), camUp.x * tanY, camUp.y * tanY, camUp.z * tanY);
        glUniform3f(glGetUniformLocation(skyProg, "camForward"), camFwd.x, camFwd.y, camFwd.z);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glEnable(GL_DEPTH_TEST);
        glUseProgram(meshProg);
        hy::setLightingUniforms(meshProg, light);
        auto u = [&](const char* n) { return glGetUniformLocation(meshProg, n); };
        glUniformMatrix4fv(u("viewProj"), 1, GL_FALSE, vp.m.data());
        glUniformMatrix4fv(u("lightViewProj"), 1, GL_FALSE, lvp.m.data());
        glUniform1f(u("shadowTexel"), 1.0f / float(shadowSize));
        glUniform1i(u("shadowTaps"), preset.shadowTaps);
        glUniform1i(u("shadowMap"), 1);
        glUniform1f(u("specular"), 0.18f);
        glUniform1f(u("reflectivity"), 0);
        glUniform3f(u("emissive"), 0, 0, 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        GLint uColor = u("color"), uTex = u("textured"), uUv = u("uvTransform");
        for (const Batch& b : batches) {
            glUniform4f(uColor, b.color.r, b.color.g, b.color.b, b.color.a);
            glUniform1i(uTex, b.tex ? 1 : 0);
            if (b.tex) {
                glBindTexture(GL_TEXTURE_2D, b.tex);
                glUniform4f(uUv, b.uv[0], b.uv[1], b.uv[2], b.uv[3]);
            }
            instanced(b);
        }
        glDisable(GL_CULL_FACE);
        if (off) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, vw, vh, 0, 0, kW, kH, GL_COLOR_BUFFER_BIT,
                              vw == kW ? GL_NEAREST : GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }
};

bool ready(benchmark::State& st) {
    if (!gl().ok) {
        st.SkipWithError("no offscreen OpenGL here");
        return false;
    }
    if (!yard().ok) {
        st.SkipWithError("the scene oyun did not load");
        return false;
    }
    hy::setQualityLevel(int(st.range(0)));
    yard().crates(int(st.range(1)));
    return true;
}

void BM_Render_Layer(benchmark::State& st) {
    if (!ready(st)) return;
    static hy::GlRenderer* r = [] {
        auto* g = new hy::GlRenderer;
        g->init();
        return g;
    }();
    for (int i = 0; i < 3; ++i)
        r->render(yard().rt, kW, kH);
    glFinish();
    for (auto _ : st) {
        r->render(yard().rt, kW, kH);
        glFinish();
    }
    st.counters["draws"] = r->stats().drawCalls;
    st.counters["instances"] = r->stats().instances;
    st.counters["culled"] = r->stats().culled;
}

void BM_Render_Bare(benchmark::State& st) {
    if (!ready(st)) return;
    static Bare* b = new Bare;
    b->snapshot(yard().rt);
    for (int i = 0; i < 3; ++i)
        b->frame();
    glFinish();
    for (auto _ : st) {
        b->frame();
        glFinish();
    }
    st.counters["batches"] = double(b->batches.size());
}

// Each setting's layer and bare runs are registered side by side, so each ratio comes from
// neighbouring runs on a machine whose load moves.
const bool registered = [] {
    for (int crates : {0, 1000})
        for (int q : {0, 1, 2})
            for (auto [name, fn] : {std::pair{"BM_Render_Layer", &BM_Render_Layer},
                                    std::pair{"BM_Render_Bare", &BM_Render_Bare}})
                benchmark::RegisterBenchmark(name, fn)
                    ->Args({q, crates})
                    ->ArgNames({"quality", "crates"})
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
    return true;
}();

} // namespace

BENCHMARK_MAIN();
