// The windowed game against an independent bare OpenGL program drawing the same scene at
// the same size, quality preset and rendering threads, side by side in one run: frame
// time, peak memory and start to first frame, each program a whole process.
//
//   build/bench_frame_floor                 # every quality, oyun, 1280 x 720, 2 llvmpipe threads
//   build/bench_frame_floor --scene oyun --size 1280x720 --threads 2 --runs 3 --cpus 4-6
//   build/bench_frame_floor --window --quality 1 --frames 120   # the bare program alone
//
// The bare program (`--window`) is what a user of SDL and OpenGL alone would write to draw
// the scene file: its own shaders (a sun with a hemisphere fill, 1 or 4 filtered shadow taps
// from one or two cascades as the preset says, fog, a texture, emission), its own culling
// (bounding spheres against the view and each cascade's box), batches by mesh and material
// drawn nearest first with instancing, the sky once behind everything, the preset's render
// scale and multisampling resolved to the window, one quad per on-screen element (the
// layer's element count: rounded translucent quads, blended), a swap and at most one frame
// in flight. Shadow cascades are redrawn only in a frame in which a caster or the camera
// moved. It takes the scene's objects, meshes and textures from the game's scene loader and
// mesh and texture makers (data, not drawing) and makes a texture only when a batch uses it.
// It does not run the game's updates, ropes and cables, point or spot lights, glyphs (an
// element is one quad, not its text's letters), or the layer's glancing reflections; those
// are part of what the ratio measures.
//
// Frame time is (T(121 frames) - T(1 frame)) / 120 of whole runs (medians), so it holds
// what a frame costs each program: updates, drawing, the swap; frame_cpu_ms is the same of
// the processes' CPU time (every thread, llvmpipe's too), which a loaded machine inflates
// less than wall time. "Start" is the whole run of
// one frame, start-up and exit. Memory is the largest resident set of the 121-frame run.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <stb_image_write.h>

#include "platform/core/Scene.h"
#include "platform/render/Mat4.h"
#include "platform/render/MeshData.h"
#include "platform/render/Render.h"
#include "platform/render/TextureData.h"
#include "platform/scene_io/SceneLibrary.h"
#include "platform/ui/UiLayout.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aTint;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProj;
uniform vec4 uUv;
out vec3 vPos;
out vec3 vNrm;
out vec2 vUv;
out vec4 vTint;
void main() {
    vec4 w = aModel * vec4(aPos, 1.0);
    vPos = w.xyz;
    vNrm = mat3(aModel) * aNrm;
    vUv = aUv * uUv.xy + uUv.zw;
    vTint = aTint;
    gl_Position = uViewProj * w;
}
)";

// TAPS and CASCADES are defined ahead of this text.
const char* kMeshFs = R"(
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform bool uTextured;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uCam;
uniform float uFog;
uniform sampler2DShadow uShadow;
uniform mat4 uLight[2];
uniform float uTexel[2];
in vec3 vPos;
in vec3 vNrm;
in vec2 vUv;
in vec4 vTint;
out vec4 frag;
float lit(vec3 p) {
#if CASCADES == 0
    return 1.0;
#else
    int c = CASCADES - 1;
    vec3 s = (uLight[0] * vec4(p, 1.0)).xyz;
#if CASCADES == 2
    if (all(lessThan(abs(s.xy), vec2(0.95)))) c = 0;
    else s = (uLight[1] * vec4(p, 1.0)).xyz;
#endif
    s = s * 0.5 + 0.5;
    float half_ = 1.0 / float(CASCADES);
    vec2 uv = vec2((s.x + float(c)) * half_, s.y);
#if TAPS == 1
    return texture(uShadow, vec3(uv, s.z));
#else
    vec2 d = vec2(uTexel[c] * half_, uTexel[c]);
    float sum = texture(uShadow, vec3(uv + vec2(-0.5, -0.5) * d, s.z)) +
                texture(uShadow, vec3(uv + vec2(0.5, -0.5) * d, s.z)) +
                texture(uShadow, vec3(uv + vec2(-0.5, 0.5) * d, s.z)) +
                texture(uShadow, vec3(uv + vec2(0.5, 0.5) * d, s.z));
    return sum * 0.25;
#endif
#endif
}
void main() {
    vec3 n = normalize(vNrm);
    vec4 base = uColor;
    if (uTextured) base *= texture(uTex, vUv);
    base = mix(vTint, base, vTint.a);
    float sun = max(dot(n, uSunDir), 0.0) * lit(vPos);
    vec3 fill = mix(uGround, uZenith, n.y * 0.5 + 0.5) * 0.5;
    vec3 c = base.rgb * (fill + uSunColor * sun) + uEmission;
    float f = 1.0 - exp(-uFog * length(vPos - uCam));
    frag = vec4(mix(c, uHorizon, f), base.a);
}
)";

const char* kSkyVs = R"(#version 330 core
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uFwd;
out vec3 vRay;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vRay = uFwd + p.x * uRight + p.y * uUp;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";
const char* kSkyFs = R"(#version 330 core
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
in vec3 vRay;
out vec4 frag;
void main() {
    vec3 r = normalize(vRay);
    vec3 c = mix(uHorizon, uZenith, clamp(r.y * 2.0, 0.0, 1.0));
    float s = max(dot(r, uSunDir), 0.0);
    frag = vec4(c + vec3(1.0, 0.9, 0.7) * (pow(s, 800.0) * 4.0 + pow(s, 12.0) * 0.2), 1.0);
}
)";

const char* kShadowVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 aModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * aModel * vec4(aPos, 1.0); }
)";
const char* kShadowFs = R"(#version 330 core
void main() {}
)";

const char* kQuadVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vLocal;
out vec4 vColor;
void main() {
    vLocal = aLocal;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
}
)";
const char* kQuadFs = R"(#version 330 core
in vec2 vLocal;
in vec4 vColor;
out vec4 frag;
void main() {
    vec2 q = max(abs(vLocal) - vec2(0.8), 0.0) / 0.2;
    frag = vec4(vColor.rgb, vColor.a * clamp(1.0 - length(q), 0.0, 1.0));
}
)";

GLuint program(const std::string& vs, const std::string& fs) {
    auto sh = [](GLenum t, const std::string& src) {
        GLuint s = glCreateShader(t);
        const char* p = src.c_str();
        glShaderSource(s, 1, &p, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048];
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            std::fprintf(stderr, "floor shader: %s\n", log);
        }
        return s;
    };
    GLuint p = glCreateProgram();
    GLuint v = sh(GL_VERTEX_SHADER, vs), f = sh(GL_FRAGMENT_SHADER, fs);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

struct Options {
    std::string scene = "oyun";
    int width = 1280, height = 720;
    int quality = 1;
    long frames = 1;
    std::string screenshot; // PNG of the last frame, to check the picture by eye
};

struct Floor {
    struct Mesh {
        GLuint vao = 0;
        GLsizei count = 0;
        hy::Vec3 centre;
        float radius = 0;
    };
    struct Inst {
        int mesh;
        const hy::Material* mat;
        bool mirrored;
        hy::Mat4 model;
        hy::Vec3 centre;
        float radius;
    };
    struct Batch {
        int mesh;
        const hy::Material* mat;
        bool mirrored;
        size_t first, count;
        float near;
    };
    Options o;
    hy::QualityPreset q{};
    int vw = 0, vh = 0, cascades = 0;
    GLuint meshProg = 0, skyProg = 0, shadowProg = 0, quadProg = 0;
    GLuint instVbo = 0, emptyVao = 0, quadVao = 0, quadVbo = 0;
    GLuint fbo = 0, colorRb = 0, depthRb = 0, resolveFbo = 0, resolveRb = 0, shadowFbo = 0, shadowTex = 0;
    std::map<std::string, int> meshIndex;
    std::vector<Mesh> meshes;
    std::map<std::string, GLuint> textures;
    std::vector<Inst> insts;
    std::vector<Batch> batches;
    std::vector<hy::Mat4> mats;
    hy::Mat4 light[2];
    unsigned long lastCasterHash = 0;
    GLsync inFlight = nullptr;

    int mesh(const std::string& name) {
        auto it = meshIndex.find(name);
        if (it != meshIndex.end()) return it->second;
        auto data = hy::builtInMesh(name);
        if (!data) return name == "cube" ? -1 : mesh("cube");
        hy::IndexedMesh d = hy::indexed(*data);
        Mesh m;
        GLuint vbo = 0, ebo = 0;
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ebo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(hy::MeshVertex)),
                     d.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * 4), d.indices.data(),
                     GL_STATIC_DRAW);
        const GLsizei st = sizeof(hy::MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, st, (void*)offsetof(hy::MeshVertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, st, (void*)offsetof(hy::MeshVertex, normal));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, st, (void*)offsetof(hy::MeshVertex, uv));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, st, (void*)offsetof(hy::MeshVertex, tint));
        glBindBuffer(GL_ARRAY_BUFFER, instVbo);
        for (GLuint i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(4 + i);
            glVertexAttribDivisor(4 + i, 1);
        }
        glBindVertexArray(0);
        m.count = GLsizei(d.indices.size());
        m.centre = (data->boundsMin + data->boundsMax) * 0.5f;
        m.radius = (data->boundsMax - data->boundsMin).length() * 0.5f;
        meshes.push_back(m);
        return meshIndex[name] = int(meshes.size() - 1);
    }

    GLuint texture(const std::string& name) {
        if (name.empty()) return 0;
        auto it = textures.find(name);
        if (it != textures.end()) return it->second;
        GLuint id = 0;
        if (auto t = hy::builtInTexture(name)) {
            glGenTextures(1, &id);
            glBindTexture(GL_TEXTURE_2D, id);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         t->rgba.data());
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        }
        return textures[name] = id;
    }

    bool init(const Options& opt) {
        o = opt;
        hy::setQualityLevel(o.quality);
        q = hy::qualityPreset(o.quality);
        vw = std::max(1, int(std::lround(float(o.width) * q.renderScale)));
        vh = std::max(1, int(std::lround(float(o.height) * q.renderScale)));
        cascades = q.shadowMapSize <= 0 ? 0 : q.shadowNearExtent > 0 ? 2 : 1;
        std::string head = "#version 330 core\n#define TAPS " + std::to_string(q.shadowTaps > 1 ? 4 : 1) +
                           "\n#define CASCADES " + std::to_string(cascades) + "\n";
        meshProg = program(kMeshVs, head + kMeshFs);
        skyProg = program(kSkyVs, kSkyFs);
        quadProg = program(kQuadVs, kQuadFs);
        glGenBuffers(1, &instVbo);
        glGenVertexArrays(1, &emptyVao);
        if (cascades) {
            shadowProg = program(kShadowVs, kShadowFs);
            glGenTextures(1, &shadowTex);
            glBindTexture(GL_TEXTURE_2D, shadowTex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, q.shadowMapSize * cascades, q.shadowMapSize,
                         0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            glGenFramebuffers(1, &shadowFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
            glDrawBuffer(GL_NONE);
            glReadBuffer(GL_NONE);
        }
        if (q.msaaSamples > 0 || vw != o.width) {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &colorRb);
            glGenRenderbuffers(1, &depthRb);
            glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, q.msaaSamples, GL_RGBA8, vw, vh);
            glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, q.msaaSamples, GL_DEPTH_COMPONENT24, vw, vh);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
            if (q.msaaSamples > 0 && vw != o.width) {
                glGenFramebuffers(1, &resolveFbo);
                glGenRenderbuffers(1, &resolveRb);
                glBindRenderbuffer(GL_RENDERBUFFER, resolveRb);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, vw, vh);
                glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRb);
            }
        }
        glGenVertexArrays(1, &quadVao);
        glGenBuffers(1, &quadVbo);
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        for (GLuint i = 0; i < 3; ++i)
            glEnableVertexAttribArray(i);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 32, (void*)8);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, (void*)16);
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return glGetError() == GL_NO_ERROR;
    }

    // The scene's live meshes, camera and sun, walked each frame as a bare program would.
    void collect(hy::Scene& s, hy::Camera*& cam, hy::Light*& sun) {
        std::vector<hy::SceneObject*> stack;
        for (auto& r : s.roots())
            stack.push_back(r.get());
        while (!stack.empty()) {
            hy::SceneObject* ob = stack.back();
            stack.pop_back();
            if (!ob->activeInHierarchy()) continue;
            if (auto* c = ob->get<hy::Camera>(); c && c->live() && (!cam || c->depth >= cam->depth)) cam = c;
            if (auto* l = ob->get<hy::Light>();
                l && l->live() && l->kind == hy::LightType::Directional && !sun)
                sun = l;
            if (auto* mr = ob->get<hy::MeshRenderer>(); mr && mr->live()) {
                int mi = mesh(mr->mesh);
                hy::Transform& t = mr->transform();
                hy::Vec3 sc = t.lossyScale();
                hy::Mat4 m = hy::trs(t.position(), t.rotation(), sc);
                const Mesh& me = meshes[size_t(mi)];
                hy::Vec3 c = t.pointToWorld(me.centre);
                float r = me.radius * std::max({std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)});
                insts.push_back({mi, mr->material, sc.x * sc.y * sc.z < 0, m, c, r});
            }
            for (auto& ch : ob->children())
                stack.push_back(ch.get());
        }
    }

    // Instances that pass `keep`, batched by mesh and material, into `mats` from `first`.
    template <class Keep> void batch(Keep keep, hy::Vec3 eye, hy::Vec3 fwd) {
        std::vector<const Inst*> in;
        for (const Inst& i : insts)
            if (keep(i)) in.push_back(&i);
        std::sort(in.begin(), in.end(), [](const Inst* a, const Inst* b) {
            return a->mesh != b->mesh ? a->mesh < b->mesh
                   : a->mat != b->mat ? a->mat < b->mat
                                      : a->mirrored < b->mirrored;
        });
        for (const Inst* i : in) {
            Batch* last = batches.empty() ? nullptr : &batches.back();
            if (!last || last->first + last->count != mats.size() || last->mesh != i->mesh ||
                last->mat != i->mat || last->mirrored != i->mirrored)
                batches.push_back({i->mesh, i->mat, i->mirrored, mats.size(), 0, 1e30f});
            batches.back().near = std::min(batches.back().near, hy::dot(i->centre - eye, fwd) - i->radius);
            mats.push_back(i->model);
            ++batches.back().count;
        }
    }

    void draw(const Batch& b) {
        const Mesh& m = meshes[size_t(b.mesh)];
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instVbo);
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, 64, (void*)(b.first * 64 + i * 16));
        glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
    }

    void frame(hy::Runtime& rt, const hy::UiList& ui) {
        hy::Camera* cam = nullptr;
        hy::Light* sun = nullptr;
        insts.clear();
        for (hy::Scene* s : {rt.activeScene(), &rt.persistentScene()})
            if (s) collect(*s, cam, sun);
        GLint winFbo = 0;
        batches.clear();
        mats.clear();
        hy::Vec3 sunDir = sun ? -sun->transform().forward() : hy::Vec3{0.3f, 0.7f, 0.4f}.normalized();
        hy::Vec3 zen{0.29f, 0.525f, 0.784f}, hor{0.847f, 0.902f, 0.941f}, gnd{0.45f, 0.4f, 0.33f};
        glBindFramebuffer(GL_FRAMEBUFFER, fbo ? fbo : GLuint(winFbo));
        glViewport(0, 0, vw, vh);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT); // the sky covers every pixel the meshes leave
        size_t viewBatches = 0;
        if (cam) {
            hy::Transform& ct = cam->transform();
            hy::Vec3 eye = ct.position(), fwd = ct.forward(), right = ct.right(), up = ct.up();
            float aspect = float(vw) / float(vh);
            hy::Mat4 vp = hy::perspective(cam->fieldOfView, aspect, cam->nearClip, cam->farClip) *
                          hy::viewOf(eye, ct.rotation());
            hy::Frustum fr(vp);
            batch([&](const Inst& i) { return fr.sphereVisible(i.centre, i.radius); }, eye, fwd);
            viewBatches = batches.size();
            // Opaque nearest first, then translucent farthest first.
            auto translucent = [](const Batch& b) { return b.mat && b.mat->color.a < 0.99f; };
            std::stable_sort(batches.begin(), batches.end(), [&](const Batch& a, const Batch& b) {
                bool ta = translucent(a), tb = translucent(b);
                return ta != tb ? tb : ta ? a.near > b.near : a.near < b.near;
            });
            // Cascades: boxes ahead of the camera, seen from the sun.
            size_t casterFirst[2] = {0, 0}, casterEnd[2] = {0, 0};
            float ext[2] = {cascades == 2 ? q.shadowNearExtent : q.shadowExtent, q.shadowExtent};
            unsigned long hash = 1469598103934665603ul;
            for (int c = 0; c < cascades; ++c) {
                hy::Vec3 centre = eye + fwd * (ext[c] * 0.6f);
                float texel = 2 * ext[c] / float(q.shadowMapSize);
                hy::Vec3 lf = -sunDir, lr = hy::cross(hy::Vec3{0, 1, 0}, lf).normalized(),
                         lu = hy::cross(lf, lr);
                // Snapped to texels so a moving camera does not make shadow edges crawl.
                float sx = std::round(hy::dot(centre, lr) / texel) * texel,
                      sy = std::round(hy::dot(centre, lu) / texel) * texel, sz = hy::dot(centre, lf);
                hy::Vec3 snapped = lr * sx + lu * sy + lf * sz;
                light[c] = hy::orthographic(ext[c], ext[c], 1, 400) *
                           hy::viewFromBasis(snapped - lf * 200, lr, lu, lf);
                hy::Frustum box(light[c]);
                casterFirst[c] = batches.size();
                batch(
                    [&](const Inst& i) {
                        return !(i.mat && i.mat->color.a < 0.99f) && box.sphereVisible(i.centre, i.radius);
                    },
                    eye, fwd);
                casterEnd[c] = batches.size();
                for (int k = 0; k < 16; ++k)
                    hash = (hash ^ std::hash<float>()(light[c].m[size_t(k)])) * 1099511628211ul;
            }
            for (size_t i = viewBatches; i < mats.size(); ++i)
                for (float v : mats[i].m)
                    hash = (hash ^ std::hash<float>()(v)) * 1099511628211ul;
            glBindBuffer(GL_ARRAY_BUFFER, instVbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mats.size() * sizeof(hy::Mat4)), mats.data(),
                         GL_STREAM_DRAW);
            if (cascades && hash != lastCasterHash) {
                lastCasterHash = hash;
                glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
                glUseProgram(shadowProg);
                glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(1.5f, 3.0f);
                glDisable(GL_CULL_FACE);
                glClear(GL_DEPTH_BUFFER_BIT);
                for (int c = 0; c < cascades; ++c) {
                    glViewport(c * q.shadowMapSize, 0, q.shadowMapSize, q.shadowMapSize);
                    glUniformMatrix4fv(glGetUniformLocation(shadowProg, "uLightViewProj"), 1, GL_FALSE,
                                       light[c].m.data());
                    for (size_t b = casterFirst[c]; b < casterEnd[c]; ++b)
                        draw(batches[b]);
                }
                glDisable(GL_POLYGON_OFFSET_FILL);
                glBindFramebuffer(GL_FRAMEBUFFER, fbo ? fbo : GLuint(winFbo));
                glViewport(0, 0, vw, vh);
            }
            glUseProgram(meshProg);
            auto u = [&](const char* n) { return glGetUniformLocation(meshProg, n); };
            glUniformMatrix4fv(u("uViewProj"), 1, GL_FALSE, vp.m.data());
            glUniform3f(u("uSunDir"), sunDir.x, sunDir.y, sunDir.z);
            glUniform3f(u("uSunColor"), 1.0f, 0.95f, 0.86f);
            glUniform3f(u("uZenith"), zen.x, zen.y, zen.z);
            glUniform3f(u("uHorizon"), hor.x, hor.y, hor.z);
            glUniform3f(u("uGround"), gnd.x, gnd.y, gnd.z);
            glUniform3f(u("uCam"), eye.x, eye.y, eye.z);
            glUniform1f(u("uFog"), 0.002f);
            glUniform1i(u("uTex"), 0);
            glUniform1i(u("uShadow"), 1);
            if (cascades) {
                glUniformMatrix4fv(u("uLight"), cascades, GL_FALSE, light[0].m.data());
                float texel[2] = {1.0f / float(q.shadowMapSize), 1.0f / float(q.shadowMapSize)};
                glUniform1fv(u("uTexel"), 2, texel);
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, shadowTex);
                glActiveTexture(GL_TEXTURE0);
            }
            GLint uColor = u("uColor"), uTextured = u("uTextured"), uUv = u("uUv"), uEm = u("uEmission");
            glEnable(GL_CULL_FACE);
            glDepthFunc(GL_LEQUAL);
            bool skyDone = false;
            auto drawSky = [&] {
                glDepthMask(GL_FALSE);
                glDisable(GL_CULL_FACE);
                glUseProgram(skyProg);
                float ty = std::tan(cam->fieldOfView * hy::kDeg2Rad * 0.5f), tx = ty * aspect;
                glUniform3f(glGetUniformLocation(skyProg, "uRight"), right.x * tx, right.y * tx,
                            right.z * tx);
                glUniform3f(glGetUniformLocation(skyProg, "uUp"), up.x * ty, up.y * ty, up.z * ty);
                glUniform3f(glGetUniformLocation(skyProg, "uFwd"), fwd.x, fwd.y, fwd.z);
                glUniform3f(glGetUniformLocation(skyProg, "uZenith"), zen.x, zen.y, zen.z);
                glUniform3f(glGetUniformLocation(skyProg, "uHorizon"), hor.x, hor.y, hor.z);
                glUniform3f(glGetUniformLocation(skyProg, "uSunDir"), sunDir.x, sunDir.y, sunDir.z);
                glBindVertexArray(emptyVao);
                glDrawArrays(GL_TRIANGLES, 0, 3);
                glUseProgram(meshProg);
                glEnable(GL_CULL_FACE);
                skyDone = true;
            };
            for (size_t i = 0; i < viewBatches; ++i) {
                const Batch& b = batches[i];
                bool translucent = b.mat && b.mat->color.a < 0.99f;
                if (translucent && !skyDone) {
                    drawSky();
                    glEnable(GL_BLEND);
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                }
                glFrontFace(b.mirrored ? GL_CCW : GL_CW);
                hy::Color col = b.mat ? b.mat->color : hy::Color{0.8f, 0.8f, 0.8f, 1};
                glUniform4f(uColor, col.r, col.g, col.b, col.a);
                GLuint tex = b.mat ? texture(b.mat->texture) : 0;
                glUniform1i(uTextured, tex ? 1 : 0);
                if (tex) {
                    glBindTexture(GL_TEXTURE_2D, tex);
                    glUniform4f(uUv, b.mat->tiling.x, b.mat->tiling.y, b.mat->textureOffset.x,
                                b.mat->textureOffset.y);
                }
                hy::Color em = b.mat && b.mat->emission() ? b.mat->emissionColor : hy::Color{0, 0, 0, 1};
                glUniform3f(uEm, em.r, em.g, em.b);
                draw(b);
            }
            if (!skyDone) drawSky();
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        } else {
            glClearColor(hor.x, hor.y, hor.z, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        if (fbo) {
            GLuint from = fbo;
            if (resolveFbo) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
                glBlitFramebuffer(0, 0, vw, vh, 0, 0, vw, vh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
                from = resolveFbo;
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(winFbo));
            glBlitFramebuffer(0, 0, vw, vh, 0, 0, o.width, o.height, GL_COLOR_BUFFER_BIT,
                              vw == o.width ? GL_NEAREST : GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, GLuint(winFbo));
        }
        // The on-screen layer: one rounded translucent quad per visible element.
        glViewport(0, 0, o.width, o.height);
        hy::UiCanvas canvas = hy::UiCanvas::forWindow(float(o.width), float(o.height));
        std::vector<float> v;
        for (const hy::UiElement& e : ui.elements()) {
            if (!hy::UiList::visible(e)) continue;
            hy::UiRect r = hy::UiList::rectOf(e, canvas);
            float c[4] = {0.1f, 0.1f, 0.1f, 0.6f};
            float corner[6][4] = {{r.x0, r.y0, -1, -1}, {r.x1, r.y0, 1, -1}, {r.x1, r.y1, 1, 1},
                                  {r.x0, r.y0, -1, -1}, {r.x1, r.y1, 1, 1},  {r.x0, r.y1, -1, 1}};
            for (auto& k : corner) {
                v.insert(v.end(), k, k + 4);
                v.insert(v.end(), c, c + 4);
            }
        }
        if (!v.empty()) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glUseProgram(quadProg);
            glUniform2f(glGetUniformLocation(quadProg, "uScreen"), float(o.width), float(o.height));
            glBindVertexArray(quadVao);
            glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * 4), v.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size() / 8));
            glDisable(GL_BLEND);
        }
        glBindVertexArray(0);
    }

    // After the swap: at most one frame queued, as the game's window keeps it.
    void paced() {
        if (inFlight) {
            glClientWaitSync(inFlight, GL_SYNC_FLUSH_COMMANDS_BIT, ~GLuint64(0));
            glDeleteSync(inFlight);
        }
        inFlight = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
};

int runWindow(const Options& o) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* win = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, o.width,
                                       o.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!win) return 1;
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) return 1;
    SDL_GL_SetSwapInterval(0);
    hy::Runtime rt;
    hy::SceneLibrary lib;
    if (std::string builtIn = hy::SceneLibrary::builtInFolder(); !builtIn.empty())
        lib.addFolder(builtIn, false);
    lib.registerWith(rt);
    if (!rt.loadSceneNow(o.scene)) {
        std::fprintf(stderr, "floor: no scene %s\n", o.scene.c_str());
        return 1;
    }
    rt.frame(1.0 / 60); // components come alive in the scene's first frame
    Floor f;
    if (!f.init(o)) std::fprintf(stderr, "floor: a GL error while setting up\n");
    hy::UiList ui;
    ui.update(rt);
    for (long i = 0; i < o.frames; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        f.frame(rt, ui);
        if (i + 1 == o.frames && !o.screenshot.empty()) {
            std::vector<unsigned char> px(size_t(o.width) * size_t(o.height) * 4);
            glReadPixels(0, 0, o.width, o.height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            stbi_flip_vertically_on_write(1);
            stbi_write_png(o.screenshot.c_str(), o.width, o.height, 4, px.data(), o.width * 4);
        }
        SDL_GL_SwapWindow(win);
        f.paced();
    }
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}

struct Run {
    double seconds = 0;
    double cpu = 0; // user and system seconds of all its threads
    long peakKb = 0;
};

// One whole process: its wall time and largest resident set.
Run spawn(const std::vector<std::string>& args, const std::string& threads, const std::string& cpus) {
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", threads.c_str(), 1);
        if (!cpus.empty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            int a = std::atoi(cpus.c_str()), b = a;
            if (auto dash = cpus.find('-'); dash != std::string::npos) b = std::atoi(cpus.c_str() + dash + 1);
            for (int c = a; c <= b; ++c)
                CPU_SET(c, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        int null = open("/dev/null", 1);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (auto& s : args)
            argv.push_back(const_cast<char*>(s.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peakKb = ru.ru_maxrss;
    r.cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
            double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) r.seconds = -1;
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string selfPath() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

int compare(const Options& base, const std::string& threads, const std::string& cpus, int runs,
            const std::vector<int>& qualities) {
    std::string self = selfPath();
    std::string game = self.substr(0, self.rfind('/') + 1) + "heavyyard";
    std::string size = std::to_string(base.width) + "x" + std::to_string(base.height);
    std::printf("scene %s, %s, %s llvmpipe threads%s%s, medians of %d runs each, the two in turn\n",
                base.scene.c_str(), size.c_str(), threads.c_str(), cpus.empty() ? "" : ", cpus ",
                cpus.c_str(), runs);
    std::printf("%-8s %-12s %10s %10s %8s\n", "quality", "measure", "floor", "heavyyard", "ratio");
    for (int qv : qualities) {
        auto args = [&](bool layer, long frames) {
            std::vector<std::string> a;
            if (layer)
                a = {game, "--scene", base.scene, "--mute", "--size", size};
            else
                a = {self, "--window", "--scene", base.scene, "--size", size};
            a.insert(a.end(), {"--quality", std::to_string(qv), "--frames", std::to_string(frames)});
            return a;
        };
        std::vector<double> t1[2], tn[2], mem[2], c1[2], cn[2];
        const long n = 121;
        for (int r = 0; r < runs; ++r)
            for (int side = 0; side < 2; ++side) {
                Run one = spawn(args(side == 1, 1), threads, cpus);
                Run many = spawn(args(side == 1, n), threads, cpus);
                if (one.seconds < 0 || many.seconds < 0) {
                    std::fprintf(stderr, "a run failed (quality %d, %s)\n", qv, side ? "heavyyard" : "floor");
                    return 1;
                }
                t1[side].push_back(one.seconds);
                c1[side].push_back(one.cpu);
                cn[side].push_back(many.cpu);
                tn[side].push_back(many.seconds);
                mem[side].push_back(double(many.peakKb) / 1024);
            }
        double frame[2], start[2], peak[2], work[2];
        for (int s = 0; s < 2; ++s) {
            work[s] = (median(cn[s]) - median(c1[s])) / double(n - 1) * 1e3;
            frame[s] = (median(tn[s]) - median(t1[s])) / double(n - 1) * 1e3;
            start[s] = median(t1[s]) * 1e3;
            peak[s] = median(mem[s]);
        }
        std::printf("%-8d %-12s %10.2f %10.2f %8.2f\n", qv, "frame_ms", frame[0], frame[1],
                    frame[1] / frame[0]);
        std::printf("%-8d %-12s %10.2f %10.2f %8.2f\n", qv, "frame_cpu_ms", work[0], work[1],
                    work[1] / work[0]);
        std::printf("%-8d %-12s %10.0f %10.0f %8.2f\n", qv, "memory_mb", peak[0], peak[1], peak[1] / peak[0]);
        std::printf("%-8d %-12s %10.0f %10.0f %8.2f\n", qv, "start_ms", start[0], start[1],
                    start[1] / start[0]);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    bool window = false;
    std::string threads = "2", cpus;
    int runs = 3;
    std::vector<int> qualities{0, 1, 2};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--window")
            window = true;
        else if (a == "--scene")
            o.scene = next();
        else if (a == "--quality") {
            o.quality = std::atoi(next().c_str());
            qualities = {o.quality};
        } else if (a == "--frames")
            o.frames = std::atol(next().c_str());
        else if (a == "--size") {
            std::string s = next();
            std::sscanf(s.c_str(), "%dx%d", &o.width, &o.height);
        } else if (a == "--screenshot")
            o.screenshot = next();
        else if (a == "--threads")
            threads = next();
        else if (a == "--cpus")
            cpus = next();
        else if (a == "--runs")
            runs = std::max(1, std::atoi(next().c_str()));
        else if (a.rfind("--benchmark", 0) == 0)
            continue; // scripts/bench passes the benchmark library's options to every binary
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    return window ? runWindow(o) : compare(o, threads, cpus, runs, qualities);
}
