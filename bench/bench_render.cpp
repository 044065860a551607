// The 3D view of the truck-and-crane scene "oyun" drawn offscreen at 1280 x 720 with a
// glFinish per frame, by the game's renderer and by a bare OpenGL program that draws the
// same meshes with the same programs, shading and shadows from a list made once, in the
// same run. Quality 0, 1 and 2, and the scene with 1000 extra crates.
//
// BM_Render_Layer/Q/CRATES/MOVING: GlRenderer::render (draw list, transforms, culling, batching,
// instance upload, shadow map, sky, meshes, ropes) and glFinish.
// BM_Render_Bare/Q/CRATES/MOVING: the same frame from matrices, batches and rope buffers computed
// once, uploaded once, drawn without culling.
// BM_Render_Preset/...: quality 1's preset with one choice changed at a time.
//
// Threads: llvmpipe's rendering threads follow LP_NUM_THREADS (default: the machine's).

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include "platform/core/Scene.h"
#include "platform/render/Mat4.h"
#include "platform/render/MeshData.h"
#include "platform/render/Particles.h"
#include "platform/render/Render.h"
#include "platform/render/Shaders.h"
#include "platform/render/TextureData.h"
#include "platform/scene_io/SceneLibrary.h"
#include "platform/window/GlRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace {

// The window's size, and the size a scaled frame is stretched back to; Bare::frame also compares
// its own width with kW to tell whether it is drawing at a reduced scale.
constexpr int kW = 1280, kH = 720;

// The one window and context shared by all the benchmarks here. A failed step returns early and
// leaves ok false, which the benchmarks turn into a skipped run.
struct Gl {
    SDL_Window* win = nullptr;
    SDL_GLContext ctx = nullptr;
    bool ok = false;
    Gl() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        // SDL reads these attributes when the window and context are made, so they come before
        // both. Core 3.3 brings per-instance attributes (glVertexAttribDivisor) and demands a
        // bound vertex array for every draw.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        // The window needs depth of its own: without multisampling or scaling, Bare::frame draws
        // straight into it.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        win = SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
        if (!win) return;
        ctx = SDL_GL_CreateContext(win);
        ok = ctx != nullptr;
        // No waiting for the display's refresh, which would otherwise be counted as drawing time.
        SDL_GL_SetSwapInterval(0);
    }
};
// Made at the first call, so registering the benchmarks before main opens no window.
Gl& gl() {
    static Gl g;
    return g;
}

// The scene, loaded once and settled, optionally with a field of extra crates.
struct Yard {
    hy::Runtime rt;
    hy::SceneLibrary lib;
    bool ok = false;
    // No field has been set up yet. Being -1 and not 0, it lets the first crates(0) run through to
    // its frame instead of returning early.
    int extra = -1;
    Yard() {
        if (std::string builtIn = hy::SceneLibrary::builtInFolder(); !builtIn.empty())
            lib.addFolder(builtIn, false);
        // Registered before the load below, which asks for the scene by name.
        lib.registerWith(rt);
        ok = rt.loadSceneNow("oyun");
        // Half a second of scene time in 30 steps of 1/60 s; skipped when the load failed.
        for (int i = 0; ok && i < 30; ++i)
            rt.frame(1.0 / 60);
    }
    // Brings the field to n crates and leaves it alone if it already has n, so neighbouring runs
    // of one setting see the same scene. Needs a loaded scene, so callers check ok first.
    void crates(int n) {
        if (n == extra) return;
        hy::Scene& s = *rt.activeScene();
        // The old field goes and the removal is flushed before a new root of the same name is
        // made.
        if (hy::SceneObject* old = s.find("ExtraCrates")) hy::destroy(*old);
        rt.flushDestroyed();
        if (n > 0) {
            // One material for all the crates. With the same mesh and no mirroring either, Bare
            // gathers them into a single instanced draw.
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
                // Crate 0 stands at (-50, 0.5, -20). Crate 999 is column 999 % 40 = 39, row 999 /
                // 40 = 24, so it stands at (47.5, 0.5, 40).
                o.transform().setPosition({float(i % 40) * 2.5f - 50, 0.5f, float(i / 40) * 2.5f - 20});
            }
        }
        extra = n;
        // The scene runs one frame with the new field before any measuring starts.
        rt.frame(1.0 / 60);
    }
};
Yard& yard() {
    static std::unique_ptr<Yard> y(new Yard);
    return *y;
}

// The bare program: the same programs, meshes, textures, shading (each material's
// colour, texture, emission and shine), shadow cascades and ropes, driven directly from
// batches and matrices made once, without culling.
struct Bare {
    struct Mesh {
        GLuint vao = 0;
        GLsizei count = 0;
        bool open = false; // a flat surface: casts from both sides
    };
    // One instanced draw: the count matrices that start at index first in the shared instance
    // buffer, all with the same mesh, material and winding.
    struct Batch {
        int mesh;
        GLuint tex;
        hy::Color color;
        // Tiling in the first two, offset in the last two; {1, 1, 0, 0} leaves the coordinates as
        // they are.
        float uv[4];
        hy::Vec3 emission;
        float specular, reflectivity;
        bool mirrored;
        size_t first, count;
    };
    // Owns its vertex array and buffer, which the next snapshot deletes before it builds new
    // ropes.
    struct Rope {
        GLuint vao = 0, vbo = 0;
        GLsizei count = 0;
        hy::Color color;
    };
    GLuint meshProg = 0, skyProg = 0, shadowProg = 0, ropeProg = 0, instances = 0, emptyVao = 0;
    // fbo is the multisampled or scaled target with color and depth; resolveFbo holds a
    // single-sampled copy for when the frame must be both resolved and stretched.
    GLuint shadowFbo = 0, shadowTex = 0, fbo = 0, color = 0, depth = 0, resolveFbo = 0, resolveColor = 0;
    std::vector<Mesh> meshes;
    std::vector<std::string> meshNames;
    std::vector<int> casterOf; // per mesh, its coarser shadow caster or -1
    std::map<std::string, GLuint> textures;
    // Kept across snapshots, so going back to an earlier tap count does not compile again.
    std::map<int, GLuint> meshProgs; // by shadow taps
    std::vector<Batch> batches;
    std::vector<Rope> ropes;
    hy::Mat4 vp;
    hy::SunShadow shadow;
    hy::Lighting light;
    hy::Vec3 camRight, camUp, camFwd;
    // The tangent of half the vertical field of view, with which sky() scales the camera's axes to
    // the edges of the picture.
    float tanY = 0;
    // shadowW and shadowH are the size the shadow texture was last allocated at, vw and vh the
    // size the frame is drawn at.
    int shadowW = 0, shadowH = 0, vw = 0, vh = 0;
    // Cleared by snapshot, set by frame. While it is false the next frame draws every cascade.
    bool shadowDrawn = false;
    hy::QualityPreset preset{};

    static GLuint program(const char* vs, const char* fs) {
        auto sh = [](GLenum t, const char* src) {
            GLuint s = glCreateShader(t);
            // The null length array makes GL read the source up to its terminating zero, so a
            // literal and a string's c_str() both work.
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

    // Makes what does not depend on quality or scene; snapshot must follow before the first frame.
    // A context must be current, so the benchmark calls ready() first.
    Bare() {
        skyProg = program(hy::shaders::kSkyVertex, hy::shaders::kSkyFragment);
        shadowProg = program(hy::shaders::kShadowVertex, hy::shaders::kShadowFragment);
        ropeProg = program(hy::shaders::kRopeVertex, hy::shaders::kRopeFragment);
        glGenBuffers(1, &instances);
        glGenVertexArrays(1, &emptyVao);
        auto uploadMesh = [&](const hy::MeshData& data) {
            hy::IndexedMesh d = hy::indexed(data);
            Mesh m;
            GLuint vbo = 0, ebo = 0;
            glGenVertexArrays(1, &m.vao);
            glGenBuffers(1, &vbo);
            glGenBuffers(1, &ebo);
            // The vertex array is bound first because it records the index buffer binding and the
            // attribute layout that follow.
            glBindVertexArray(m.vao);
            glBindBuffer(GL_ARRAY_BUFFER, vbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(hy::MeshVertex)),
                         d.vertices.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(std::uint32_t)),
                         d.indices.data(), GL_STATIC_DRAW);
            const GLsizei st = sizeof(hy::MeshVertex);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, st, (void*)offsetof(hy::MeshVertex, position));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, st, (void*)offsetof(hy::MeshVertex, normal));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, st, (void*)offsetof(hy::MeshVertex, uv));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, st, (void*)offsetof(hy::MeshVertex, tint));
            // Attributes 4 to 7 are the four columns of the instance's matrix and advance once per
            // instance, not per vertex. Their pointers are left to instanced(), since they differ
            // from batch to batch.
            for (GLuint i = 0; i < 4; ++i) {
                glEnableVertexAttribArray(4 + i);
                glVertexAttribDivisor(4 + i, 1);
            }
            m.count = GLsizei(d.indices.size());
            // No thickness along some axis means a flat surface. With bounds from (-1, 0, -1) to
            // (1, 0, 1), y is equal on both sides and the mesh counts as open.
            m.open = data.boundsMin.x == data.boundsMax.x || data.boundsMin.y == data.boundsMax.y ||
                     data.boundsMin.z == data.boundsMax.z;
            meshes.push_back(m);
        };
        // Mesh and name are added together, so an index into meshNames is also an index into
        // meshes.
        for (const std::string& n : hy::builtInMeshNames()) {
            uploadMesh(*hy::builtInMesh(n));
            meshNames.push_back(n);
        }
        // The same coarser shadow casters as the layer's.
        casterOf.assign(meshes.size(), -1);
        // Runs over the names, not over meshes, which grows inside the loop. The casters land
        // after all the named meshes and so do not shift the indices.
        for (size_t i = 0; i < meshNames.size(); ++i)
            if (auto c = hy::shadowCasterMesh(meshNames[i])) {
                // The index is taken before the upload appends the mesh: with 5 meshes so far, the
                // caster becomes number 5.
                casterOf[i] = int(meshes.size());
                uploadMesh(*c);
            }
        for (const std::string& n : hy::builtInTextureNames()) {
            hy::TextureImage t = *hy::builtInTexture(n);
            GLuint id = 0;
            glGenTextures(1, &id);
            glBindTexture(GL_TEXTURE_2D, id);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         t.rgba.data());
            // The mipmapped filter below needs the full chain of levels; without it the texture
            // would be incomplete and could not be sampled properly.
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            textures[n] = id;
        }
        // Only names here. Their storage depends on the preset's sizes and sample count, so
        // snapshot allocates it.
        glGenTextures(1, &shadowTex);
        glGenFramebuffers(1, &shadowFbo);
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
        glGenFramebuffers(1, &resolveFbo);
        glGenRenderbuffers(1, &resolveColor);
    }

    // Everything the frame needs, read from the scene once.
    void snapshot(hy::Runtime& rt) {
        // Read from the current quality level, so ready() must have set the level before this
        // call.
        preset = hy::qualityPreset(hy::qualityLevel());
        // A render scale of 0.75 gives 960 x 540, and 1 gives the window's own 1280 x 720.
        vw = int(std::lround(float(kW) * preset.renderScale)),
        vh = int(std::lround(float(kH) * preset.renderScale));
        struct Item {
            int mesh;
            const hy::Material* m;
            bool mirrored;
            hy::Mat4 model;
        };
        std::vector<Item> items;
        hy::Camera* cam = nullptr;
        hy::Light* sun = nullptr;
        std::vector<hy::PolylineRenderer*> lines;
        // An explicit stack instead of recursion over the scene tree.
        std::vector<hy::SceneObject*> stack;
        for (auto& r : rt.activeScene()->roots())
            stack.push_back(r.get());
        while (!stack.empty()) {
            hy::SceneObject* o = stack.back();
            stack.pop_back();
            // Skips the whole subtree too, as its children are not pushed.
            if (!o->activeInHierarchy()) continue;
            // The live camera with the greatest depth wins; at equal depth the one visited later
            // does.
            if (auto* c = o->get<hy::Camera>(); c && c->live() && (!cam || c->depth >= cam->depth)) cam = c;
            if (auto* l = o->get<hy::Light>(); l && l->live() && l->kind == hy::LightType::Directional)
                sun = l;
            if (auto* mr = o->get<hy::MeshRenderer>(); mr && mr->live()) {
                int mi = int(std::find(meshNames.begin(), meshNames.end(), mr->mesh) - meshNames.begin());
                // A mesh name that is not built in falls back to the first built-in mesh.
                if (mi >= int(meshNames.size())) mi = 0;
                hy::Transform& t = mr->transform();
                hy::Vec3 sc = t.lossyScale();
                // An odd number of negative scales turns the triangles' winding round: (-1, 1, 1)
                // has product -1 and is mirrored, while (-1, -1, 1) has product 1 and is just a
                // rotation.
                items.push_back(
                    {mi, mr->material, sc.x * sc.y * sc.z < 0, hy::trs(t.position(), t.rotation(), sc)});
            }
            // A line needs at least two points to have any length to draw.
            if (auto* pl = o->get<hy::PolylineRenderer>(); pl && pl->live() && pl->positions.size() >= 2)
                lines.push_back(pl);
            for (auto& ch : o->children())
                stack.push_back(ch.get());
        }
        // Puts items that can share a draw next to each other. Materials are compared by address,
        // which serves for grouping and says nothing about their look.
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            return a.mesh != b.mesh ? a.mesh < b.mesh : a.m != b.m ? a.m < b.m : a.mirrored < b.mirrored;
        });
        hy::Transform& ct = cam->transform();
        camRight = ct.right(), camUp = ct.up(), camFwd = ct.forward();
        // Batches nearest first, by their nearest instance's origin, as a hand-written
        // program would order them once.
        std::vector<hy::Mat4> mats;
        // The nearest depth of each batch, index for index with batches.
        std::vector<float> order;
        batches.clear();
        for (const Item& it : items) {
            const Batch* last = batches.empty() ? nullptr : &batches.back();
            // mats holds one matrix per item already handled, so its size is the current item's
            // index and size - 1 the item before. The test for an empty list comes first and
            // guards the first item.
            if (!last || last->mesh != it.mesh || items[mats.size() - 1].m != it.m ||
                last->mirrored != it.mirrored) {
                GLuint tex = 0;
                // A name outside the built-in textures leaves tex at 0, and frame then draws the
                // batch in plain colour.
                if (it.m && textures.count(it.m->texture)) tex = textures[it.m->texture];
                // Starts empty at the next free matrix, in light grey if the item has no material;
                // the loop below counts its instances up.
                Batch b{it.mesh,
                        tex,
                        it.m ? it.m->color : hy::Color{0.8f, 0.8f, 0.8f, 1},
                        {1, 1, 0, 0},
                        hy::materialEmission(it.m),
                        0,
                        0,
                        it.mirrored,
                        mats.size(),
                        0};
                hy::materialShine(it.m, b.specular, b.reflectivity);
                if (it.m) {
                    b.uv[0] = it.m->tiling.x, b.uv[1] = it.m->tiling.y;
                    b.uv[2] = it.m->textureOffset.x, b.uv[3] = it.m->textureOffset.y;
                }
                batches.push_back(b);
                // Farther than any instance, so the first one replaces it in the minimum.
                order.push_back(1e30f);
            }
            // The fourth column of the model matrix is the object's position.
            hy::Vec3 at{it.model.at(0, 3), it.model.at(1, 3), it.model.at(2, 3)};
            // Depth along the view direction, not straight distance: looking down z from the
            // origin, an instance at (3, 0, 4) counts as 4, not 5.
            order.back() = std::min(order.back(), hy::dot(at - ct.position(), camFwd));
            mats.push_back(it.model);
            ++batches.back().count;
        }
        std::vector<size_t> idx(batches.size());
        for (size_t i = 0; i < idx.size(); ++i)
            idx[i] = i;
        // Opaque batches come before translucent ones, and each group runs from near to far.
        // Alphas 1, 0.5, 1 at depths 9, 2, 4 give the depths 4, 9, 2. frame relies on this split
        // to place the sky, and near opaque surfaces let the depth test reject what lies behind
        // them.
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
            bool ta = batches[a].color.a < 0.99f, tb = batches[b].color.a < 0.99f;
            return ta != tb ? tb : order[a] < order[b];
        });
        std::vector<Batch> sorted;
        for (size_t i : idx)
            sorted.push_back(batches[i]);
        // The batches alone are reordered. The matrices stay where they were, so each batch's
        // first still points at its own run.
        batches = sorted;
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mats.size() * sizeof(hy::Mat4)), mats.data(),
                     GL_STATIC_DRAW);
        // A snapshot is taken for every run of the benchmark, so the previous one's ropes are
        // released here.
        for (Rope& r : ropes) {
            glDeleteVertexArrays(1, &r.vao);
            glDeleteBuffers(1, &r.vbo);
        }
        ropes.clear();
        for (hy::PolylineRenderer* pl : lines) {
            std::vector<float> v = hy::ropeVertices(*pl);
            Rope r;
            GLuint& vbo = r.vbo;
            glGenVertexArrays(1, &r.vao);
            glGenBuffers(1, &vbo);
            glBindVertexArray(r.vao);
            glBindBuffer(GL_ARRAY_BUFFER, vbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
            for (GLuint i = 0; i < 3; ++i)
                glEnableVertexAttribArray(i);
            // Eight floats per vertex, 32 bytes: three at byte 0, three at byte 12 and two at byte
            // 24.
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, (void*)12);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, (void*)24);
            // Floats to vertices: 160 floats make 20 vertices.
            r.count = GLsizei(v.size() / 8);
            r.color = pl->material ? pl->material->color : hy::Color{0.1f, 0.1f, 0.1f, 1};
            ropes.push_back(r);
        }
        glBindVertexArray(0);
        // The projection stands on the left, so a point goes through the view first. The aspect
        // comes from the drawn size, which rounding can move slightly off the window's.
        vp = hy::perspective(cam->fieldOfView, float(vw) / float(vh), cam->nearClip, cam->farClip) *
             hy::viewOf(ct.position(), ct.rotation());
        tanY = std::tan(cam->fieldOfView * hy::kDeg2Rad * 0.5f);
        light = hy::defaultLighting(hy::renderSettings().sky, sun, ct.position());
        shadow = hy::sunShadow(ct.position(), camFwd, light.sunDir, preset);
        // Camera, sun, preset or scene may have changed, so what the shadow map holds no longer
        // counts.
        shadowDrawn = false;
        // The scene has no point or spot lights: the program without them, as the layer's.
        int taps = shadow.cascades > 0 ? preset.shadowTaps : 0;
        // A tap count not seen before gets a zero entry, which means not built yet. As prog is a
        // reference, the new program is stored in the map at once.
        GLuint& prog = meshProgs[taps];
        if (!prog) prog = program(hy::shaders::kMeshVertex, hy::shaders::meshFragment(taps, false).c_str());
        meshProg = prog;
        // The cascades lie side by side in one texture: two of 1024 make it 2048 x 1024.
        int sw = shadow.mapSize * shadow.cascades, sh = shadow.mapSize;
        // Allocated again only when the size changes, and left alone when the preset has no
        // shadows.
        if (shadow.cascades > 0 && (sw != shadowW || sh != shadowH)) {
            shadowW = sw, shadowH = sh;
            glBindTexture(GL_TEXTURE_2D, shadowTex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, sw, sh, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                         nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // Sampling compares a reference depth with the stored one instead of returning it, and
            // together with the linear filter GL may blend neighbouring results.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
            // This framebuffer has depth and no colour, and in GL 3.3 it would be incomplete while
            // a draw buffer names a missing attachment. The setting belongs to the framebuffer, so
            // once is enough.
            glDrawBuffer(GL_NONE);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        // Colour and depth must have the same sample count for a complete framebuffer. Zero
        // samples gives ordinary single-sampled storage.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, preset.msaaSamples, GL_RGBA8, vw, vh);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, preset.msaaSamples, GL_DEPTH_COMPONENT24, vw, vh);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, vw, vh);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Draws one batch; the caller sets program, winding and uniforms. In the shadow pass a mesh
    // with a coarser caster is swapped for it, with the same matrices.
    void instanced(const Batch& b, bool caster = false) {
        size_t mi =
            caster && casterOf[size_t(b.mesh)] >= 0 ? size_t(casterOf[size_t(b.mesh)]) : size_t(b.mesh);
        glBindVertexArray(meshes[mi].vao);
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        // GL 3.3 has no first-instance argument for draws, so the pointers are moved to the
        // batch's first matrix instead. With first = 10, column 2 starts at byte 10 * 64 + 2 * 16
        // = 672. They are stored in the mesh's vertex array, so they are set anew for each draw.
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, 64, (void*)(b.first * 64 + i * 16));
        glDrawElementsInstanced(GL_TRIANGLES, meshes[mi].count, GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
    }

    // Called by frame either just before the first translucent batch or after the last batch. It
    // puts back culling and the mesh program so that the batch loop can go on, but leaves depth
    // writes off.
    void sky() {
        // The sky must not write depth. Translucent batches drawn after it do not write any
        // either, until frame turns the mask on again.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glUseProgram(skyProg);
        hy::setLightingUniforms(skyProg, light);
        // The horizontal half extent: at 1280 x 720 it is tanY times 16/9.
        float tx = tanY * float(vw) / float(vh);
        glUniform3f(glGetUniformLocation(skyProg, "camRight"), camRight.x * tx, camRight.y * tx,
                    camRight.z * tx);
        glUniform3f(glGetUniformLocation(skyProg, "camUp"), camUp.x * tanY, camUp.y * tanY, camUp.z * tanY);
        glUniform3f(glGetUniformLocation(skyProg, "camForward"), camFwd.x, camFwd.y, camFwd.z);
        // The triangle's three vertices use no buffers, but a core context still wants a vertex
        // array bound.
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glEnable(GL_CULL_FACE);
        glUseProgram(meshProg);
    }

    // A still scene draws the shadow map once, as the layer keeps it while nothing moves.
    // In the moving one only the hook moves, and it stays well inside the near cascade:
    // a program written for this scene redraws that cascade every frame and the far one
    // once, as the layer does when it finds the far cascade's casters unchanged.
    void frame(bool moving) {
        // With multisampling or a reduced scale the frame goes to its own target and is copied to
        // the window at the end; otherwise it is drawn into the window directly.
        bool off = preset.msaaSamples > 0 || vw != kW;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // glClear obeys the depth mask, so it has to be on before the clears below.
        glDepthMask(GL_TRUE);
        if (shadow.cascades > 0 && (moving || !shadowDrawn)) {
            // Every cascade is drawn the first time after a snapshot. After that a moving scene
            // with two cascades redraws just the near one.
            bool all = !shadowDrawn || shadow.cascades < 2;
            shadowDrawn = true;
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
            glUseProgram(shadowProg);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.5f, 3.0f);
            // Closed meshes cast from their faces turned away from the sun, as the layer's.
            glCullFace(GL_FRONT);
            glEnable(GL_SCISSOR_TEST);
            // With two cascades c runs over 0 and 1, or over 0 alone when the far one is kept.
            // With a single cascade it takes just the value 1, so that matrix 1 is used, at x = 0.
            for (int c = shadow.cascades > 1 ? 0 : 1; c < (all ? 2 : 1); ++c) {
                int x = shadow.cascades > 1 ? c * shadow.mapSize : 0;
                glViewport(x, 0, shadow.mapSize, shadow.mapSize);
                // The viewport does not limit glClear but the scissor does; without it, clearing
                // the near cascade would wipe the far one kept beside it.
                glScissor(x, 0, shadow.mapSize, shadow.mapSize);
                glClear(GL_DEPTH_BUFFER_BIT);
                glUniformMatrix4fv(glGetUniformLocation(shadowProg, "lightViewProj"), 1, GL_FALSE,
                                   shadow.viewProj[c].m.data());
                for (const Batch& b : batches) {
                    // Translucent batches cast no shadow; the limit is the same one that sorts
                    // them last.
                    if (b.color.a < 0.99f) continue;
                    if (meshes[size_t(b.mesh)].open) {
                        glDisable(GL_CULL_FACE);
                    } else {
                        glEnable(GL_CULL_FACE);
                        // Clockwise is the front for these meshes, and a mirrored batch has its
                        // winding turned round.
                        glFrontFace(b.mirrored ? GL_CCW : GL_CW);
                    }
                    instanced(b, true);
                }
            }
            glDisable(GL_SCISSOR_TEST);
            glDisable(GL_POLYGON_OFFSET_FILL);
            // Back to culling rear faces for the visible pass.
            glCullFace(GL_BACK);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, off ? fbo : 0);
        glViewport(0, 0, vw, vh);
        glClearColor(0.847f, 0.902f, 0.941f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Uniform calls act on the program in use, so it is bound before the lighting and shadow
        // values are set.
        glUseProgram(meshProg);
        hy::setLightingUniforms(meshProg, light);
        auto u = [&](const char* n) { return glGetUniformLocation(meshProg, n); };
        glUniformMatrix4fv(u("viewProj"), 1, GL_FALSE, vp.m.data());
        hy::setShadowUniforms(meshProg, shadow, preset.shadowTaps);
        // The shadow map stays on unit 1 for the whole pass; unit 0 is made active again for the
        // textures the batches bind.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glActiveTexture(GL_TEXTURE0);
        // Culling may be off here, from an open caster in the shadow pass or from the end of the
        // last frame.
        glEnable(GL_CULL_FACE);
        GLint uColor = u("color"), uTex = u("textured"), uUv = u("uvTransform"), uEm = u("emissive"),
              uSpec = u("specular"), uRefl = u("reflectivity");
        bool skyDrawn = false;
        for (const Batch& b : batches) {
            // The first translucent batch: the opaque ones are done, so the sky fills what they
            // left open, and the translucent surfaces then blend over it.
            if (b.color.a < 0.99f && !skyDrawn) {
                sky();
                skyDrawn = true;
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
            glFrontFace(b.mirrored ? GL_CCW : GL_CW);
            glUniform4f(uColor, b.color.r, b.color.g, b.color.b, b.color.a);
            glUniform1i(uTex, b.tex ? 1 : 0);
            if (b.tex) {
                glBindTexture(GL_TEXTURE_2D, b.tex);
                glUniform4f(uUv, b.uv[0], b.uv[1], b.uv[2], b.uv[3]);
            }
            glUniform3f(uEm, b.emission.x, b.emission.y, b.emission.z);
            glUniform1f(uSpec, b.specular);
            glUniform1f(uRefl, b.reflectivity);
            instanced(b);
        }
        // With no translucent batch the loop has not drawn the sky.
        if (!skyDrawn) sky();
        glDisable(GL_BLEND);
        // sky() left depth writes off; the ropes need them, and so does the next frame's clear.
        glDepthMask(GL_TRUE);
        // The rope strips are drawn from both sides.
        glDisable(GL_CULL_FACE);
        glUseProgram(ropeProg);
        hy::setLightingUniforms(ropeProg, light);
        glUniformMatrix4fv(glGetUniformLocation(ropeProg, "viewProj"), 1, GL_FALSE, vp.m.data());
        GLint uRope = glGetUniformLocation(ropeProg, "color");
        for (const Rope& r : ropes) {
            glUniform4f(uRope, r.color.r, r.color.g, r.color.b, r.color.a);
            glBindVertexArray(r.vao);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, r.count);
        }
        glDisable(GL_DEPTH_TEST);
        if (off) {
            GLuint from = fbo;
            // GL does not allow a multisampled blit to change size, so this case takes two steps:
            // at scale 0.75, 960 x 540 is resolved to 960 x 540 and then stretched to 1280 x 720.
            // Multisampling alone resolves straight into the window.
            if (preset.msaaSamples > 0 && vw != kW) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
                glBlitFramebuffer(0, 0, vw, vh, 0, 0, vw, vh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
                from = resolveFbo;
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // Filtering is needed only when the picture is stretched.
            glBlitFramebuffer(0, 0, vw, vh, 0, 0, kW, kH, GL_COLOR_BUFFER_BIT,
                              vw == kW ? GL_NEAREST : GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }
};

// The whole process's CPU time (the calling thread and llvmpipe's rendering threads), in
// seconds: the work a frame costs, which a busy machine does not inflate the way it
// inflates wall time.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Times the loop, counting the work of all threads per frame as well.
template <class Frame> void timeFrames(benchmark::State& st, Frame frame) {
    // Three frames before the clock starts. The first of them draws the bare program's whole
    // shadow map, so the timed frames see the kept one.
    for (int i = 0; i < 3; ++i)
        frame();
    // Finishes the warm-up's drawing, so that it is not counted in the first timed frame.
    glFinish();
    double cpu0 = processCpuSeconds();
    for (auto _ : st) {
        frame();
        // Waits until the frame is really drawn; otherwise the loop would time little more than
        // issuing the commands.
        glFinish();
    }
    // At least 1, so a run without iterations does not divide by zero.
    double frames = double(std::max<benchmark::IterationCount>(1, st.iterations()));
    // CPU seconds to milliseconds per frame: 0.5 s over 100 frames is 5 ms. With several threads
    // at work this can exceed the frame's wall time.
    st.counters["work_ms"] = (processCpuSeconds() - cpu0) * 1e3 / frames;
}

// Sets up quality (argument 0) and extra crates (argument 1) for a run. On false the run is
// already marked as skipped and the caller must return at once. The context is checked before the
// scene is loaded.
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

// In a moving scene the hook turns a degree a frame, so the layer must redraw the
// shadow map each frame as in play.
void turnHook(bool moving) {
    // The still scenes call this too and return here, so both kinds of run share one loop.
    if (!moving) return;
    // A degree about the hook's own y axis is added to its present rotation, so the turn goes on
    // from run to run. Without an object of that name nothing moves.
    if (hy::SceneObject* hook = yard().rt.activeScene()->find("Hook"))
        hook->transform().setRotation(hook->transform().rotation() * hy::Quat::euler({0, 1, 0}));
}

// One renderer for BM_Render_Layer and BM_Render_Preset, made at the first call and kept until the
// process ends. init() runs here, so the callers check for a context first.
hy::GlRenderer& layer() {
    static hy::GlRenderer* r = [] {
        auto* g = new hy::GlRenderer;
        g->init();
        return g;
    }();
    return *r;
}

void BM_Render_Layer(benchmark::State& st) {
    if (!ready(st)) return;
    static hy::GlRenderer* r = &layer();
    const bool moving = st.range(2) != 0;
    timeFrames(st, [&] {
        turnHook(moving);
        r->render(yard().rt, kW, kH);
    });
    // The counters are read from the renderer once, after the loop, and not averaged over the
    // frames.
    st.counters["shadow_kept"] = r->stats().shadowKept;
    st.counters["cascades_drawn"] = r->stats().cascadesDrawn;
    st.counters["draws"] = r->stats().drawCalls;
    st.counters["instances"] = r->stats().instances;
    st.counters["culled"] = r->stats().culled;
    st.counters["casters"] = r->stats().casters;
    st.counters["samples"] = r->stats().samples;
}

// The layer with the quality's whole particle budget live in view (smoke and dust round
// the truck and the crane), against the same bare program: what the particle pass costs.
void fillParticles() {
    hy::ParticleSystem& ps = hy::particles();
    ps.clear();
    hy::Vec3 at;
    if (hy::SceneObject* t = yard().rt.activeScene()->find("Truck")) at = t->transform().position();
    const hy::ParticleBudget b = hy::particleBudget(hy::qualityLevel());
    std::uint32_t state = 7; // the random sequence's start value
    auto rnd = [&] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    while (int(ps.alive()) < b.maxAlive) {
        hy::Particle p;
        p.position = at + hy::Vec3{rnd() * 16 - 8, 1 + rnd() * 5, rnd() * 16 - 8};
        p.velocity = {};
        p.drag = 0, p.gravity = 0;
        p.life = 1e9f, p.age = 1e8f; // mid-life: fully grown, well seen
        p.size0 = 0.3f, p.size1 = 2.5f;
        p.color = {0.3f, 0.3f, 0.31f, 0.6f};
        if (!ps.spawn(p)) ps.step(0); // the next frame's budget
    }
}

void BM_Render_Particles(benchmark::State& st) {
    if (!ready(st)) return;
    static hy::GlRenderer* r = &layer();
    fillParticles();
    const bool moving = st.range(2) != 0;
    timeFrames(st, [&] {
        turnHook(moving);
        r->render(yard().rt, kW, kH);
    });
    st.counters["particles"] = r->stats().particles;
    hy::particles().clear();
}

void BM_Render_Bare(benchmark::State& st) {
    if (!ready(st)) return;
    // Built in the first run and kept, so programs, meshes and textures are not made again for
    // every setting.
    static Bare* b = new Bare;
    // Done before the timing starts: walking the scene, sorting and uploading are the work this
    // side leaves out of its frames.
    b->snapshot(yard().rt);
    const bool moving = st.range(2) != 0;
    // The scene itself stands still here; moving just makes frame redraw the near cascade.
    timeFrames(st, [&] { b->frame(moving); });
    st.counters["batches"] = double(b->batches.size());
}

// One setting of a preset at a time against quality 1's (shadow map size, filter taps,
// multisampling, render scale in percent), the layer on the moving scene without extra
// crates: what each choice costs.
void BM_Render_Preset(benchmark::State& st) {
    if (!gl().ok || !yard().ok) {
        st.SkipWithError("no offscreen OpenGL or scene here");
        return;
    }
    yard().crates(0);
    hy::RenderSettings& rs = hy::renderSettings();
    // Switched off while quality 1's values are read, so that they are the starting point and not
    // an override left on.
    rs.overridePreset = false;
    hy::QualityPreset p = hy::qualityPreset(1);
    p.shadowMapSize = int(st.range(0));
    p.shadowTaps = int(st.range(1));
    p.msaaSamples = int(st.range(2));
    // Benchmark arguments are whole numbers, so the scale comes in percent: 85 becomes 0.85.
    p.renderScale = float(st.range(3)) / 100;
    rs.overridePreset = true;
    rs.preset = p;
    // Static, so the lambda below can use it without capturing it.
    static hy::GlRenderer* r = &layer();
    timeFrames(st, [] {
        turnHook(true);
        r->render(yard().rt, kW, kH);
    });
    // The settings are shared by the whole process; left on, the override would carry over into
    // later runs.
    rs.overridePreset = false;
}

// Each setting's layer and bare runs are registered side by side, so each ratio comes from
// neighbouring runs on a machine whose load moves.
const bool registered = [] {
    for (int crates : {0, 1000})
        for (int q : {0, 1, 2})
            for (int moving : {0, 1})
                for (auto [name, fn] : {std::pair{"BM_Render_Layer", &BM_Render_Layer},
                                        std::pair{"BM_Render_Particles", &BM_Render_Particles},
                                        std::pair{"BM_Render_Bare", &BM_Render_Bare}})
                    benchmark::RegisterBenchmark(name, fn)
                        ->Args({q, crates, moving})
                        ->ArgNames({"quality", "crates", "moving"})
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime();
    hy::QualityPreset q1 = hy::qualityPreset(1);
    const long size = q1.shadowMapSize, taps = q1.shadowTaps, msaa = q1.msaaSamples,
               scale = std::lround(q1.renderScale * 100);
    auto* preset = benchmark::RegisterBenchmark("BM_Render_Preset", BM_Render_Preset)
                       ->ArgNames({"shadow", "taps", "msaa", "scale"})
                       ->Unit(benchmark::kMillisecond)
                       ->UseRealTime();
    preset->Args({size, taps, msaa, scale});
    for (long v : {0L, 1024L, 2048L})
        if (v != size) preset->Args({v, taps, msaa, scale});
    for (long v : {1L, 4L, 9L})
        if (v != taps) preset->Args({size, v, msaa, scale});
    for (long v : {0L, 4L})
        if (v != msaa) preset->Args({size, taps, v, scale});
    for (long v : {75L, 80L, 85L, 90L, 100L})
        if (v != scale) preset->Args({size, taps, msaa, v});
    return true;
}();

} // namespace

BENCHMARK_MAIN();
