#include "platform/window/GlRenderer.h"

#include "platform/window/Gl.h"
#include "platform/window/GlParticles.h"

#include "platform/core/Log.h"
#include "platform/render/Mat4.h"
#include "platform/render/MeshData.h"
#include "platform/render/Render.h"
#include "platform/render/Shaders.h"
#include "platform/render/TextureData.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hy {

namespace gl {
namespace {
GLuint compile(GLenum type, const char* text) {
    GLuint s = glCreateShader(type);
    const std::string source = gl::glslSource(text);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log::error(std::string("shader: ") + buf);
    }
    return s;
}

} // namespace

GLuint linkProgram(const char* vs, const char* fs) {
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        log::error(std::string("shader program: ") + buf);
    }
    return p;
}

} // namespace gl

namespace {

// The default look (a warm sun 45 degrees up, a cool sky fill, a warm ground bounce).
const Vec3 kSunColor{1.0f, 0.95f, 0.86f};
const Vec3 kZenith{0.29f, 0.525f, 0.784f};
const Vec3 kHorizon{0.847f, 0.902f, 0.941f};
const Vec3 kGround{0.54f, 0.48f, 0.35f};

Vec3 rgb(Color c) {
    return {c.r, c.g, c.b};
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
    Vec3 centre;
    float radius = 0;
    bool open = false; // a surface with two sides (plane, quad), not a closed solid
    int caster = -1;   // the coarser mesh drawn into the shadow map instead, if any
};

// Uniform locations of the programs that light things.
struct LitProgram {
    GLuint id = 0;
    GLint viewProj, uvTransform, sunDir, sunColor, skyZenith, skyHorizon, groundColor, ambientSky,
        ambientGround, camPos, fogDensity, lightCount, lightPos, lightColor, lightDir, color, textured, tex,
        emissive, specular, reflectivity, camRight, camUp, camForward;
    void locate() {
        auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
        viewProj = u("viewProj"), uvTransform = u("uvTransform");
        sunDir = u("sunDir"), sunColor = u("sunColor"), skyZenith = u("skyZenith"),
        skyHorizon = u("skyHorizon");
        groundColor = u("groundColor"), ambientSky = u("ambientSky"), ambientGround = u("ambientGround");
        camPos = u("camPos"), fogDensity = u("fogDensity"), lightCount = u("lightCount");
        lightPos = u("lightPos"), lightColor = u("lightColor"), lightDir = u("lightDir");
        color = u("color"), textured = u("textured"), tex = u("tex"), emissive = u("emissive");
        specular = u("specular"), reflectivity = u("reflectivity");
        camRight = u("camRight"), camUp = u("camUp"), camForward = u("camForward");
    }
};

struct Rope {
    GLuint vao = 0, vbo = 0;
    std::vector<Vec3> last;
    float widths[3] = {-1, -1, -1};
    GLsizei count = 0;
};

// Where an instance is seen: by the camera, by the sun's near cascade, by its far one (a
// caster well inside the near cascade is left out of the far one: every pixel it shades
// reads the near one). Within a batch this order makes the camera's instances one run,
// the near cascade's another and the far cascade's two.
enum class Place : std::uint8_t { View, ViewFar, ViewNearFar, ViewNear, Near, NearFar, Far };

struct Instance {
    std::uint64_t key;
    float far; // depth along the view of the far side of its bounding sphere
    Mat4 model;
};

// A batch key: transparent last, then mesh, material, mirrored, and the instance's place.
std::uint64_t batchKey(bool transparent, int mesh, std::uint32_t material, bool mirrored, Place place) {
    return (std::uint64_t(transparent) << 63) | (std::uint64_t(mesh & 0xFF) << 52) |
           (std::uint64_t(material & 0xFFFFFFFF) << 4) | (std::uint64_t(mirrored) << 3) |
           std::uint64_t(place);
}
std::uint64_t batchOf(std::uint64_t key) {
    return key & ~std::uint64_t(7);
}
int meshOf(std::uint64_t key) {
    return int((key >> 52) & 0xFF);
}
bool mirroredOf(std::uint64_t key) {
    return (key >> 3) & 1;
}

// A run of instances with one batch key: [first, viewEnd) is seen by the camera,
// [nearBegin, nearEnd) by the sun's near cascade, [farBegin, farMid) and [farRest, end)
// by its far one.
struct Batch {
    size_t first, viewEnd, nearBegin, nearEnd, farBegin, farMid, farRest, end;
    std::uint64_t key;
    float order; // the nearest far side among its instances in view
};

} // namespace

Lighting defaultLighting(const Material* sky, const Light* sun, Vec3 camPos) {
    Lighting l;
    l.zenith = kZenith, l.horizon = kHorizon;
    if (sky) {
        l.zenith = rgb(sky->color);
        l.horizon = l.zenith + (Vec3{0.9f, 0.93f, 0.95f} - l.zenith) * 0.65f;
    }
    l.sunDir = Vec3{-0.45f, 0.72f, -0.53f}.normalized();
    l.sunColor = kSunColor * 0.85f;
    if (sun) {
        l.sunDir = -sun->transform().forward();
        l.sunColor =
            Vec3{kSunColor.x * sun->color.r, kSunColor.y * sun->color.g, kSunColor.z * sun->color.b} *
            (0.85f * sun->intensity);
    }
    l.camPos = camPos;
    return l;
}

void setLightingUniforms(unsigned program, const Lighting& l) {
    auto set = [&](const char* n, Vec3 v) { glUniform3f(glGetUniformLocation(program, n), v.x, v.y, v.z); };
    set("sunDir", l.sunDir);
    set("sunColor", l.sunColor);
    set("skyZenith", l.zenith);
    set("skyHorizon", l.horizon);
    set("groundColor", kGround);
    set("ambientSky", (l.zenith * 0.5f + l.horizon * 0.5f) * 0.5f);
    set("ambientGround", kGround * 0.32f);
    set("camPos", l.camPos);
    glUniform1f(glGetUniformLocation(program, "fogDensity"), 0.0035f);
    glUniform1i(glGetUniformLocation(program, "lightCount"), 0);
}

Mat4 sunShadowMatrix(Vec3 camPos, Vec3 fwd, Vec3 sunDir, float ext, int mapSize) {
    Vec3 flatFwd{fwd.x, 0, fwd.z};
    flatFwd = flatFwd.lengthSquared() > 1e-6f ? flatFwd.normalized() : Vec3{0, 0, 1};
    Vec3 focus = camPos + flatFwd * (ext * 0.55f);
    focus.y = 0;
    Vec3 lf = -sunDir;
    Vec3 lr = cross(Vec3{0, 1, 0}, lf);
    lr = lr.lengthSquared() > 1e-6f ? lr.normalized() : Vec3{1, 0, 0};
    Vec3 lu = cross(lf, lr);
    float texel = 2 * ext / float(mapSize);
    float fr = std::round(dot(focus, lr) / texel) * texel, fu = std::round(dot(focus, lu) / texel) * texel;
    focus = focus + lr * (fr - dot(focus, lr)) + lu * (fu - dot(focus, lu));
    return orthographic(ext, ext, 1, 400) * viewFromBasis(focus - lf * 200, lr, lu, lf);
}

SunShadow sunShadow(Vec3 camPos, Vec3 fwd, Vec3 sunDir, const QualityPreset& q) {
    SunShadow s;
    if (q.shadowMapSize <= 0 || q.shadowExtent <= 0) return s;
    s.mapSize = q.shadowMapSize;
    bool two = q.shadowNearExtent > 0 && q.shadowNearExtent < q.shadowExtent;
    s.cascades = two ? 2 : 1;
    s.extent[0] = two ? q.shadowNearExtent : q.shadowExtent;
    s.extent[1] = q.shadowExtent;
    for (int c = 0; c < 2; ++c)
        s.viewProj[c] = sunShadowMatrix(camPos, fwd, sunDir, s.extent[c], s.mapSize);
    return s;
}

void setShadowUniforms(unsigned program, const SunShadow& s, int taps) {
    auto u = [&](const char* n) { return glGetUniformLocation(program, n); };
    float m[32];
    std::copy(s.viewProj[0].m.begin(), s.viewProj[0].m.end(), m);
    std::copy(s.viewProj[1].m.begin(), s.viewProj[1].m.end(), m + 16);
    glUniformMatrix4fv(u("lightViewProj"), 2, GL_FALSE, m);
    float n = float(std::max(1, s.cascades)), size = float(std::max(1, s.mapSize));
    glUniform4f(u("shadowAtlas"), 1.0f / (size * n), 1.0f / size, float(s.cascades), 0);
    // A texel's width in the depth range of the shadow box (sunShadowMatrix: 399 m).
    glUniform2f(u("shadowDepth"), 2 * s.extent[0] / size / 399.0f, 2 * s.extent[1] / size / 399.0f);
    glUniform1i(u("shadowTaps"), taps);
    glUniform1i(u("shadowMap"), 1);
}

namespace {
// Whether a caster's bounding sphere lies well inside the near cascade: everything its
// shadow can fall on then reads the near cascade (the mesh program takes the near one
// 2.5 texels in from its edge), and the far cascade's filter, reaching 2 of its texels
// out, never reads it either, so the far cascade can leave it out.
bool insideNearCascade(const SunShadow& s, Vec3 centre, float radius) {
    if (s.cascades < 2) return false;
    Vec3 p = s.viewProj[0].transformPoint(centre);
    float size = float(std::max(1, s.mapSize));
    float inset = 2.5f * 2 * s.extent[0] / size + 3 * 2 * s.extent[1] / size;
    return std::max(std::fabs(p.x), std::fabs(p.y)) * s.extent[0] + radius + inset <= s.extent[0];
}
} // namespace

void materialShine(const Material* m, float& specular, float& reflectivity) {
    specular = 0.18f;
    reflectivity = 0;
    if (!m) return;
    const std::string& t = m->texture;
    if (t == "glass") {
        specular = 1.2f;
        reflectivity = 0.25f;
    } else if (t == "asphalt" || t == "asphalt_lanes" || t == "gravel" || t == "grass" || t == "concrete" ||
               t == "crate" || t == "pallet" || t == "tread") {
        specular = 0.06f;
    } else if (t == "container" || t == "hazard") {
        specular = 0.3f;
    }
}

Vec3 materialEmission(const Material* m) {
    if (!m || !m->emission()) return {};
    Color em = m->emissionColor;
    if (em.r + em.g + em.b <= 0) em = m->color;
    return rgb(em);
}

std::vector<float> ropeVertices(const PolylineRenderer& pl) {
    std::vector<float> v;
    size_t n = pl.positions.size();
    if (n < 2) return v;
    v.reserve(n * 16);
    for (size_t i = 0; i < n; ++i) {
        Vec3 p = pl.positions[i];
        Vec3 a = pl.positions[std::min(i + 1, n - 1)] - pl.positions[i > 0 ? i - 1 : 0];
        a = a.lengthSquared() > 1e-12f ? a.normalized() : Vec3{0, 1, 0};
        float t = float(i) / float(n - 1);
        float half = 0.5f * (pl.startWidth + (pl.endWidth - pl.startWidth) * t) * pl.widthMultiplier;
        for (float side : {-1.0f, 1.0f})
            v.insert(v.end(), {p.x, p.y, p.z, a.x, a.y, a.z, side, half});
    }
    return v;
}

struct GlRenderer::Impl {
    LitProgram sky, rope;
    std::map<int, LitProgram> meshPrograms; // by shadow taps and local lights

    LitProgram& meshProgram(int taps, bool localLights) {
        LitProgram& p = meshPrograms[taps * 2 + (localLights ? 1 : 0)];
        if (!p.id) {
            std::string fs = shaders::meshFragment(taps, localLights);
            p.id = gl::linkProgram(shaders::kMeshVertex, fs.c_str());
            p.locate();
        }
        return p;
    }
    GLuint shadowProg = 0;
    GLint shadowLvp = -1;
    std::vector<GpuMesh> meshes;
    std::vector<std::string> meshNames;
    std::map<std::string, GLuint, std::less<>> textures; // 0: no texture of that name
    // Made on first use: a start-up draws only what its first frames show.
    GLuint texture(const std::string& name) {
        auto it = textures.find(name);
        if (it != textures.end()) return it->second;
        auto img = builtInTexture(name);
        GLuint t = img ? uploadTexture(*img) : 0;
        textures.emplace(name, t);
        return t;
    }
    GLuint instanceVbo = 0, emptyVao = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0, shadowCascades = 0;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0, resolveFbo = 0, resolveColor = 0;
    int fboW = 0, fboH = 0, fboSamples = -1, fboSamplesGiven = 0;
    bool fboScaled = false;
    RenderStats stats;

    // The draw list, rebuilt when a scene's structure changes.
    struct Item {
        MeshRenderer* renderer;
        std::string meshName;
        int mesh;
    };
    std::vector<Item> items;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<PolylineRenderer*> polylines;
    std::map<PolylineRenderer*, Rope> ropes;
    Scene* scenes[2] = {nullptr, nullptr};
    unsigned long versions[2] = {0, 0};
    std::vector<Instance> instances;
    std::map<const Material*, std::uint32_t> materialIds;
    std::vector<const Material*> materialById;

    int meshIndex(const std::string& name) const {
        for (size_t i = 0; i < meshNames.size(); ++i)
            if (meshNames[i] == name) return int(i);
        return 0; // cube
    }

    void upload(const MeshData& d) {
        GpuMesh m;
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glBindVertexArray(m.vao);
        const IndexedMesh im = indexed(d);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(im.vertices.size() * sizeof(MeshVertex)), im.vertices.data(),
                     GL_STATIC_DRAW);
        GLuint ebo = 0;
        glGenBuffers(1, &ebo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(im.indices.size() * sizeof(std::uint32_t)),
                     im.indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(MeshVertex);
        auto attr = [&](GLuint loc, GLint n, size_t off) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(off));
        };
        attr(0, 3, offsetof(MeshVertex, position));
        attr(1, 3, offsetof(MeshVertex, normal));
        attr(2, 2, offsetof(MeshVertex, uv));
        attr(3, 4, offsetof(MeshVertex, tint));
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(4 + i);
            glVertexAttribDivisor(4 + i, 1);
        }
        m.count = GLsizei(im.indices.size());
        m.open = d.boundsMin.y == d.boundsMax.y || d.boundsMin.z == d.boundsMax.z ||
                 d.boundsMin.x == d.boundsMax.x;
        m.centre = (d.boundsMin + d.boundsMax) * 0.5f;
        m.radius = (d.boundsMax - d.boundsMin).length() * 0.5f;
        meshes.push_back(m);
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

    void rebuildIfChanged(Runtime& rt) {
        Scene* now[2] = {rt.activeScene(), &rt.persistentScene()};
        unsigned long v[2] = {now[0] ? now[0]->structureVersion() : 0, now[1]->structureVersion()};
        if (now[0] == scenes[0] && now[1] == scenes[1] && v[0] == versions[0] && v[1] == versions[1]) return;
        items.clear();
        cameras.clear();
        lights.clear();
        polylines.clear();
        for (int i = 0; i < 2; ++i) {
            scenes[i] = now[i];
            versions[i] = v[i];
            if (now[i])
                for (auto& r : now[i]->roots())
                    collect(*r);
        }
        // Ropes whose renderer is gone free their buffers.
        for (auto it = ropes.begin(); it != ropes.end();) {
            if (std::find(polylines.begin(), polylines.end(), it->first) == polylines.end()) {
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteVertexArrays(1, &it->second.vao);
                it = ropes.erase(it);
            } else {
                ++it;
            }
        }
        materialIds.clear();
        materialById.clear();
    }

    void collect(SceneObject& o) {
        if (o.destroyed()) return;
        for (auto& c : o.components()) {
            Component* p = c.get();
            // A destroyed component is freed at the end of its frame: it must not be listed.
            if (p->destroyed()) continue;
            if (auto* mr = dynamic_cast<MeshRenderer*>(p))
                items.push_back({mr, mr->mesh, meshIndex(mr->mesh)});
            else if (auto* cam = dynamic_cast<Camera*>(p))
                cameras.push_back(cam);
            else if (auto* l = dynamic_cast<Light*>(p))
                lights.push_back(l);
            else if (auto* pl = dynamic_cast<PolylineRenderer*>(p))
                polylines.push_back(pl);
        }
        for (auto& ch : o.children())
            collect(*ch);
    }

    std::uint32_t materialId(const Material* m) {
        auto [it, added] = materialIds.emplace(m, std::uint32_t(materialById.size()));
        if (added) materialById.push_back(m);
        return it->second;
    }

    // The sun's cascades side by side in one depth texture.
    void ensureShadowMap(int size, int cascades) {
        if (size == shadowSize && cascades == shadowCascades) return;
        if (!shadowTex) {
            glGenTextures(1, &shadowTex);
            glGenFramebuffers(1, &shadowFbo);
        }
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        // GL_UNSIGNED_INT: WebGL takes a 24-bit depth texture only with it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size * cascades, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        // Not left bound on unit 0, where an untextured mesh would sample it as its colour.
        glBindTexture(GL_TEXTURE_2D, 0);
        shadowSize = size;
        shadowCascades = cascades;
    }

    // The off-screen target for multisampling or a reduced render scale; none (0) when the
    // view is drawn straight into the window. A multisampled view drawn smaller is
    // resolved into a second target at its own size before it is scaled up.
    GLuint ensureSceneTarget(int w, int h, int samples, bool scaled) {
        if (w == fboW && h == fboH && samples == fboSamples && scaled == fboScaled) return sceneFbo;
        if (!sceneFbo) {
            glGenFramebuffers(1, &sceneFbo);
            glGenRenderbuffers(1, &sceneColor);
            glGenRenderbuffers(1, &sceneDepth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            log::error("render: the multisampled view cannot be made; drawing without it");
        glGetIntegerv(GL_SAMPLES, &fboSamplesGiven);
        if (resolveFbo) {
            glDeleteFramebuffers(1, &resolveFbo);
            glDeleteRenderbuffers(1, &resolveColor);
            resolveFbo = resolveColor = 0;
        }
        if (samples > 0 && scaled) {
            glGenFramebuffers(1, &resolveFbo);
            glGenRenderbuffers(1, &resolveColor);
            glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        fboW = w, fboH = h, fboSamples = samples, fboScaled = scaled;
        return sceneFbo;
    }

    void setLighting(const LitProgram& p, const Lighting& l, const std::vector<Light*>& local) {
        setLightingUniforms(p.id, l);
        float pos[32] = {}, col[32] = {}, dir[32] = {};
        int n = 0;
        for (Light* l : local) {
            if (n == 8) break;
            Vec3 lp = l->transform().position(), f = l->transform().forward();
            Vec3 c = rgb(l->color) * l->intensity;
            pos[n * 4 + 0] = lp.x, pos[n * 4 + 1] = lp.y, pos[n * 4 + 2] = lp.z,
                        pos[n * 4 + 3] = std::max(0.01f, l->range);
            col[n * 4 + 0] = c.x, col[n * 4 + 1] = c.y, col[n * 4 + 2] = c.z;
            col[n * 4 + 3] = l->kind == LightType::Spot ? 1.0f : 0.0f;
            dir[n * 4 + 0] = f.x, dir[n * 4 + 1] = f.y, dir[n * 4 + 2] = f.z;
            dir[n * 4 + 3] = std::cos(clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
            ++n;
        }
        glUniform1i(p.lightCount, n);
        if (p.lightPos >= 0) glUniform4fv(p.lightPos, 8, pos);
        if (p.lightColor >= 0) glUniform4fv(p.lightColor, 8, col);
        if (p.lightDir >= 0) glUniform4fv(p.lightDir, 8, dir);
    }

    void bindInstances(size_t first) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                                  reinterpret_cast<void*>(first * sizeof(Mat4) + i * 16));
    }

    void drawRopes(const Mat4& vp, Vec3 camPos) {
        for (PolylineRenderer* pl : polylines) {
            if (!pl->live() || pl->positions.size() < 2) continue;
            Rope& r = ropes[pl];
            if (!r.vao) {
                glGenVertexArrays(1, &r.vao);
                glGenBuffers(1, &r.vbo);
                glBindVertexArray(r.vao);
                glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
                for (GLuint i = 0; i < 3; ++i)
                    glEnableVertexAttribArray(i);
                glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
                glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
                glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
            }
            bool same = r.last == pl->positions && r.widths[0] == pl->startWidth &&
                        r.widths[1] == pl->endWidth && r.widths[2] == pl->widthMultiplier;
            if (!same) {
                // Unchanged ropes keep their buffer; a moving one is written once a frame.
                std::vector<float> v = ropeVertices(*pl);
                size_t n = pl->positions.size();
                glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(),
                             GL_DYNAMIC_DRAW);
                r.last = pl->positions;
                r.widths[0] = pl->startWidth, r.widths[1] = pl->endWidth, r.widths[2] = pl->widthMultiplier;
                r.count = GLsizei(n * 2);
                ++stats.ropeUploads;
            }
            Color c = pl->material ? pl->material->color : Color{0.1f, 0.1f, 0.1f, 1};
            glUniform4f(rope.color, c.r, c.g, c.b, c.a);
            glBindVertexArray(r.vao);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, r.count);
        }
        (void)vp;
        (void)camPos;
    }

    // What the frame's camera sees from where.
    struct View {
        Camera* cam = nullptr;
        Vec3 pos, right, up, fwd;
        float aspect = 1;
        Mat4 viewProj;
    };

    void render(Runtime& rt, int w, int h) {
        stats = {};
        rebuildIfChanged(rt);
        const QualityPreset q = qualityPreset(qualityLevel());
        Camera* cam = nullptr;
        for (Camera* k : cameras)
            if (k->live() && (!cam || k->depth >= cam->depth)) cam = k;
        int vw = std::max(1, int(std::lround(float(w) * q.renderScale)));
        int vh = std::max(1, int(std::lround(float(h) * q.renderScale)));
        bool offscreen = q.msaaSamples > 0 || vw != w || vh != h;
        GLint windowFbo = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &windowFbo);
        if (offscreen) ensureSceneTarget(vw, vh, q.msaaSamples, vw != w || vh != h);
        if (!cam) {
            clearView(offscreen, windowFbo, vw, vh);
            finish(offscreen, windowFbo, vw, vh, w, h);
            return;
        }
        View v;
        v.cam = cam;
        v.pos = cam->transform().position();
        Quat camRot = cam->transform().rotation();
        v.right = camRot * Vec3{1, 0, 0}, v.up = camRot * Vec3{0, 1, 0}, v.fwd = camRot * Vec3{0, 0, 1};
        v.aspect = float(vw) / float(vh);
        v.viewProj =
            perspective(cam->fieldOfView, v.aspect, cam->nearClip, cam->farClip) * viewOf(v.pos, camRot);
        Frustum view(v.viewProj);

        std::vector<Light*> local;
        const Lighting lit = pickLights(view, v.pos, local);
        // The sun's shadow box (or its two cascades) follows the view.
        const SunShadow shadow = sunShadow(v.pos, v.fwd, lit.sunDir, q);
        gatherInstances(view, shadow, v.pos, v.fwd);
        std::vector<Batch>& batches = makeBatches();

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        if (shadow.cascades > 0) drawShadowMap(shadow, batches);

        // The view: opaque meshes, the sky where they left the far plane, translucent meshes,
        // ropes.
        clearView(offscreen, windowFbo, vw, vh);
        drawMeshes(v, lit, local, shadow, q, batches);
        drawRopePass(v, lit);
        stats.drawCalls += particlePass.draw(rt.time().delta(), v.viewProj, v.right, v.up, lit);
        stats.particles = particlePass.drawn();
        stats.samples = offscreen ? fboSamplesGiven : 0;
        finish(offscreen, windowFbo, vw, vh, w, h);
    }

    // The sun (the first live directional light, else the default one) and the local lights
    // whose reach is in view, nearest first when there are more than the shader takes.
    Lighting pickLights(const Frustum& view, Vec3 camPos, std::vector<Light*>& local) {
        const Light* sun = nullptr;
        for (Light* l : lights) {
            if (!l->live()) continue;
            if (l->kind == LightType::Directional) {
                if (!sun) sun = l;
            } else if (l->intensity > 0 &&
                       view.sphereVisible(l->transform().position(), std::max(0.01f, l->range))) {
                // Only lights whose reach is in view: with none the program leaves them out.
                local.push_back(l);
            }
        }
        Lighting lit = defaultLighting(renderSettings().sky, sun, camPos);
        // The nearest lights matter most when there are more than the shader takes.
        if (local.size() > 8)
            std::partial_sort(local.begin(), local.begin() + 8, local.end(), [&](Light* a, Light* b) {
                return (a->transform().position() - camPos).lengthSquared() <
                       (b->transform().position() - camPos).lengthSquared();
            });

        return lit;
    }

    // The frame's instances, culled against the view and the sun's boxes, keyed by batch and
    // uploaded as one buffer of matrices.
    void gatherInstances(const Frustum& view, const SunShadow& shadow, Vec3 camPos, Vec3 fwd) {
        Frustum sunBox(shadow.viewProj[1]), nearBox(shadow.viewProj[0]);
        instances.clear();
        for (Item& it : items) {
            MeshRenderer* mr = it.renderer;
            if (!mr->live()) continue;
            if (mr->mesh != it.meshName) {
                it.meshName = mr->mesh;
                it.mesh = meshIndex(mr->mesh);
            }
            Transform& t = mr->transform();
            Vec3 sc = t.lossyScale();
            Mat4 model = trs(t.position(), t.rotation(), sc);
            const GpuMesh& gm = meshes[size_t(it.mesh)];
            Vec3 c = model.transformPoint(gm.centre);
            float r = gm.radius * std::max({std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)});
            bool inView = view.sphereVisible(c, r);
            const Material* m = mr->material;
            bool transparent = m && m->color.a < 0.99f;
            bool inSun = shadow.cascades > 0 && !transparent && sunBox.sphereVisible(c, r);
            bool inNear = inSun && shadow.cascades > 1 && nearBox.sphereVisible(c, r);
            bool nearOnly = inNear && insideNearCascade(shadow, c, r);
            if (!inView) ++stats.culled;
            if (!inView && !inSun) continue;
            Place place = inView ? (nearOnly ? Place::ViewNear
                                    : inNear ? Place::ViewNearFar
                                    : inSun  ? Place::ViewFar
                                             : Place::View)
                                 : (nearOnly ? Place::Near
                                    : inNear ? Place::NearFar
                                             : Place::Far);
            instances.push_back({batchKey(transparent, it.mesh, materialId(m), sc.x * sc.y * sc.z < 0, place),
                                 dot(c - camPos, fwd) + r, model});
        }
        std::sort(instances.begin(), instances.end(),
                  [](const Instance& a, const Instance& b) { return a.key < b.key; });
        std::vector<Mat4>& mats = scratch;
        mats.resize(instances.size());
        for (size_t i = 0; i < instances.size(); ++i)
            mats[i] = instances[i].model;
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mats.size() * sizeof(Mat4)), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(mats.size() * sizeof(Mat4)), mats.data());
    }

    // Runs of instances that draw in one call, opaque ones nearest first and translucent
    // ones farthest first.
    std::vector<Batch>& makeBatches() {
        std::vector<Batch>& batches = batchScratch;
        batches.clear();
        for (size_t i = 0; i < instances.size();) {
            Batch b{i, i, i, i, i, i, i, i, batchOf(instances[i].key), 1e30f};
            size_t j = i;
            for (; j < instances.size() && batchOf(instances[j].key) == b.key; ++j) {
                auto p = Place(instances[j].key & 7);
                if (p <= Place::ViewNear) b.viewEnd = j + 1, b.order = std::min(b.order, instances[j].far);
                if (p < Place::ViewNearFar) b.nearBegin = j + 1;
                if (p <= Place::NearFar) b.nearEnd = j + 1;
                if (p < Place::ViewFar) b.farBegin = j + 1;
                if (p <= Place::ViewNearFar) b.farMid = j + 1;
                if (p < Place::NearFar) b.farRest = j + 1;
            }
            b.nearBegin = std::min(b.nearBegin, b.nearEnd);
            b.farBegin = std::min(b.farBegin, b.farMid);
            b.end = j;
            batches.push_back(b);
            i = j;
        }
        // Opaque batches nearest first, so the depth test spares the pixels behind them
        // (a batch counts as far as its nearest instance's far side: the ground goes last);
        // translucent ones farthest first.
        std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
            bool ta = a.key >> 63, tb = b.key >> 63;
            if (ta != tb) return tb;
            return ta ? a.order > b.order : a.order < b.order;
        });

        return batches;
    }

    // The meshes of the view in batch order, with the sky drawn before the first
    // translucent batch (or after all of them).
    void drawMeshes(const View& v, const Lighting& lit, const std::vector<Light*>& local,
                    const SunShadow& shadow, const QualityPreset& q, const std::vector<Batch>& batches) {
        LitProgram& mesh = meshProgram(shadow.cascades > 0 ? q.shadowTaps : 0, !local.empty());
        glUseProgram(mesh.id);
        setLighting(mesh, lit, local);
        glUniformMatrix4fv(mesh.viewProj, 1, GL_FALSE, v.viewProj.m.data());
        setShadowUniforms(mesh.id, shadow, q.shadowTaps);
        glUniform1i(mesh.tex, 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0); // matches boundTex below
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        bool skyDrawn = false;
        GLuint boundTex = 0;
        for (const Batch& b : batches) {
            bool transparent = b.key >> 63;
            if (transparent && !skyDrawn) {
                drawSky(lit, v.right, v.up, v.fwd, v.cam->fieldOfView, v.aspect);
                skyDrawn = true;
                glUseProgram(mesh.id);
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            }
            if (b.viewEnd == b.first) continue;
            const GpuMesh& gm = meshes[size_t(meshOf(b.key))];
            const Material* m = materialById[size_t((b.key >> 4) & 0xFFFFFFFF)];
            // The view turns the left-handed world right-handed, so outward faces wind
            // clockwise on screen; a mirrored instance flips that again.
            glFrontFace(mirroredOf(b.key) ? GL_CCW : GL_CW);
            Color col = m ? m->color : Color{0.8f, 0.8f, 0.8f, 1};
            glUniform4f(mesh.color, col.r, col.g, col.b, col.a);
            GLuint tex = 0;
            if (m && !m->texture.empty()) tex = texture(m->texture);
            glUniform1i(mesh.textured, tex ? 1 : 0);
            if (tex) {
                if (tex != boundTex) glBindTexture(GL_TEXTURE_2D, tex);
                boundTex = tex;
                glUniform4f(mesh.uvTransform, m->tiling.x, m->tiling.y, m->textureOffset.x,
                            m->textureOffset.y);
            }
            Vec3 em = materialEmission(m);
            glUniform3f(mesh.emissive, em.x, em.y, em.z);
            float shine = 0, refl = 0;
            materialShine(m, shine, refl);
            glUniform1f(mesh.specular, shine);
            glUniform1f(mesh.reflectivity, refl);
            glBindVertexArray(gm.vao);
            bindInstances(b.first);
            glDrawElementsInstanced(GL_TRIANGLES, gm.count, GL_UNSIGNED_INT, nullptr,
                                    GLsizei(b.viewEnd - b.first));
            ++stats.drawCalls;
            stats.instances += int(b.viewEnd - b.first);
        }
        if (!skyDrawn) drawSky(lit, v.right, v.up, v.fwd, v.cam->fieldOfView, v.aspect);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }

    // Ropes and cables.
    void drawRopePass(const View& v, const Lighting& lit) {
        glDisable(GL_CULL_FACE);
        glUseProgram(rope.id);
        setLighting(rope, lit, {});
        glUniformMatrix4fv(rope.viewProj, 1, GL_FALSE, v.viewProj.m.data());
        drawRopes(v.viewProj, v.pos);
        glBindVertexArray(0);
    }

    // What each cascade was drawn from: its matrix and size, then per caster batch its
    // mesh, instance count and their matrices.
    std::vector<float> shadowSource[2], shadowSourceNow;

    // A caster's instance runs in a cascade (the far one has two).
    static int casterRuns(const Batch& b, int cascade, size_t from[2], size_t to[2]) {
        if (cascade == 0) {
            from[0] = b.nearBegin, to[0] = b.nearEnd;
            return 1;
        }
        from[0] = b.farBegin, to[0] = b.farMid, from[1] = b.farRest, to[1] = b.end;
        return 2;
    }

    // Depth of every caster from the sun, each cascade from the casters in its box. A
    // cascade is kept from an earlier frame when it would be drawn from the same casters
    // with the same matrices (the boxes snap to texels, so a camera that moves a little
    // keeps them): a hook swinging near the camera redraws only the near cascade, and
    // llvmpipe must finish what was redrawn before the view can sample it, a wait that
    // costs more than the drawing on a busy machine.
    void drawShadowMap(const SunShadow& shadow, const std::vector<Batch>& batches) {
        bool sameMap = shadowSize == shadow.mapSize && shadowCascades == shadow.cascades;
        ensureShadowMap(shadow.mapSize, shadow.cascades);
        bool bound = false;
        for (int c = shadow.cascades > 1 ? 0 : 1; c < 2; ++c) {
            std::vector<float>& src = shadowSourceNow;
            src.clear();
            src.insert(src.end(), shadow.viewProj[c].m.begin(), shadow.viewProj[c].m.end());
            src.push_back(float(shadow.mapSize));
            src.push_back(float(shadow.cascades));
            for (const Batch& b : batches) {
                if (b.key >> 63) continue;
                size_t from[2], to[2];
                for (int k = 0, n = casterRuns(b, c, from, to); k < n; ++k) {
                    if (to[k] <= from[k]) continue;
                    src.insert(src.end(), {float(meshOf(b.key)), float(to[k] - from[k])});
                    for (size_t i = from[k]; i < to[k]; ++i)
                        src.insert(src.end(), scratch[i].m.begin(), scratch[i].m.end());
                }
            }
            if (sameMap && src == shadowSource[c]) continue;
            std::swap(shadowSource[c], shadowSourceNow);
            if (!bound) {
                bound = true;
                glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
                glDepthMask(GL_TRUE);
                glUseProgram(shadowProg);
                glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(1.5f, 3.0f);
                glEnable(GL_SCISSOR_TEST);
                // Closed meshes cast from their faces turned away from the sun (half the
                // triangles to set up, and lit faces never shadow themselves); open ones
                // (planes, quads) from both sides.
                glCullFace(GL_FRONT);
            }
            int x = shadow.cascades > 1 ? c * shadowSize : 0;
            glViewport(x, 0, shadowSize, shadowSize);
            glScissor(x, 0, shadowSize, shadowSize);
            glClear(GL_DEPTH_BUFFER_BIT);
            ++stats.cascadesDrawn;
            glUniformMatrix4fv(shadowLvp, 1, GL_FALSE, shadow.viewProj[c].m.data());
            for (const Batch& b : batches) {
                if (b.key >> 63) continue;
                size_t from[2], to[2];
                for (int k = 0, n = casterRuns(b, c, from, to); k < n; ++k) {
                    if (to[k] <= from[k]) continue;
                    const GpuMesh& named = meshes[size_t(meshOf(b.key))];
                    const GpuMesh& gm = named.caster >= 0 ? meshes[size_t(named.caster)] : named;
                    if (gm.open) {
                        glDisable(GL_CULL_FACE);
                    } else {
                        glEnable(GL_CULL_FACE);
                        glFrontFace(mirroredOf(b.key) ? GL_CCW : GL_CW);
                    }
                    glBindVertexArray(gm.vao);
                    bindInstances(from[k]);
                    glDrawElementsInstanced(GL_TRIANGLES, gm.count, GL_UNSIGNED_INT, nullptr,
                                            GLsizei(to[k] - from[k]));
                    stats.casters += int(to[k] - from[k]);
                }
            }
        }
        if (!bound) {
            stats.shadowKept = true;
            return;
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glCullFace(GL_BACK);
    }

    // Cleared just before the view is drawn, after the shadow map: llvmpipe then starts
    // the view's tiles cleared instead of running the clear on its own and reading the
    // cleared pixels back.
    void clearView(bool offscreen, GLint windowFbo, int vw, int vh) {
        glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? sceneFbo : GLuint(windowFbo));
        glViewport(0, 0, vw, vh);
        glDepthMask(GL_TRUE);
        glClearColor(kHorizon.x, kHorizon.y, kHorizon.z, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The sky on the pixels no mesh covered (it lies on the far plane).
    void drawSky(const Lighting& lit, Vec3 right, Vec3 up, Vec3 fwd, float fov, float aspect) {
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glUseProgram(sky.id);
        setLighting(sky, lit, {});
        float ty = std::tan(fov * kDeg2Rad * 0.5f), tx = ty * aspect;
        glUniform3f(sky.camRight, right.x * tx, right.y * tx, right.z * tx);
        glUniform3f(sky.camUp, up.x * ty, up.y * ty, up.z * ty);
        glUniform3f(sky.camForward, fwd.x, fwd.y, fwd.z);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glEnable(GL_CULL_FACE);
    }

    void finish(bool offscreen, GLint windowFbo, int vw, int vh, int w, int h) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        if (!offscreen) return;
        bool scaled = vw != w || vh != h;
        GLuint from = sceneFbo;
        if (scaled && fboSamples > 0 && resolveFbo) {
            // A blit cannot resolve samples and scale at once: resolve at the view's size first.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
            glBlitFramebuffer(0, 0, vw, vh, 0, 0, vw, vh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            from = resolveFbo;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(windowFbo));
        glBlitFramebuffer(0, 0, vw, vh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(windowFbo));
        glViewport(0, 0, w, h);
    }

    std::vector<Mat4> scratch;
    std::vector<Batch> batchScratch;
    GlParticles particlePass;

    bool init() {
        for (bool lights : {false, true})
            meshProgram(qualityPreset(qualityLevel()).shadowTaps, lights);
        sky.id = gl::linkProgram(shaders::kSkyVertex, shaders::kSkyFragment);
        sky.locate();
        rope.id = gl::linkProgram(shaders::kRopeVertex, shaders::kRopeFragment);
        rope.locate();
        shadowProg = gl::linkProgram(shaders::kShadowVertex, shaders::kShadowFragment);
        shadowLvp = glGetUniformLocation(shadowProg, "lightViewProj");
        if (!particlePass.init()) log::error("renderer: the particle program did not link");
        glGenBuffers(1, &instanceVbo);
        glGenVertexArrays(1, &emptyVao);
        for (const std::string& n : builtInMeshNames()) {
            meshNames.push_back(n);
            upload(*builtInMesh(n));
        }
        // Shadow stand-ins after the named meshes, so no name finds them.
        for (size_t i = 0; i < meshNames.size(); ++i)
            if (auto c = shadowCasterMesh(meshNames[i])) {
                meshes[i].caster = int(meshes.size());
                upload(*c);
            }
        glBindVertexArray(0);
        return glGetError() == GL_NO_ERROR;
    }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;
bool GlRenderer::init() {
    return impl_->init();
}
void GlRenderer::render(Runtime& rt, int w, int h) {
    impl_->render(rt, w, h);
}
const RenderStats& GlRenderer::stats() const {
    return impl_->stats;
}

} // namespace hy
