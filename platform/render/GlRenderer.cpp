#include "platform/render/GlRenderer.h"

// Must come before the GL headers: glext.h declares the functions newer than GL 1.1 as callable
// prototypes only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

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

namespace {

// A shader that fails to compile is logged and its name still returned; the link that follows then
// fails too and logs a second message.
GLuint compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        // GL cuts a longer log to the buffer and ends it with a null, so buf is a valid C string.
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log::error(std::string("shader: ") + buf);
    }
    return s;
}

// Returns the program name even when linking fails, so a caller that tests for 0 does not link it
// again.
GLuint link(const char* vs, const char* fs) {
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here; GL frees it together with the program.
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

// The default look (a warm sun 45 degrees up, a cool sky fill, a warm ground bounce).
const Vec3 kSunColor{1.0f, 0.95f, 0.86f};
// The sky used when no sky material is set. kHorizon is also the clear colour, which stays visible
// when there is no live camera.
const Vec3 kZenith{0.29f, 0.525f, 0.784f};
const Vec3 kHorizon{0.847f, 0.902f, 0.941f};
const Vec3 kGround{0.54f, 0.48f, 0.35f};

Vec3 rgb(Color c) {
    return {c.r, c.g, c.b};
}

// How shiny a surface is, by what it is painted with.
void surfaceOf(const Material* m, float& specular, float& reflectivity) {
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

struct GpuMesh {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
    Vec3 centre;
    float radius = 0;
};

// Uniform locations of the programs that light things.
struct LitProgram {
    GLuint id = 0;
    GLint viewProj, lightViewProj, uvTransform, sunDir, sunColor, skyZenith, skyHorizon, groundColor,
        ambientSky, ambientGround, camPos, fogDensity, lightCount, lightPos, lightColor, lightDir, color,
        textured, tex, shadowMap, shadowTexel, shadowTaps, emissive, specular, reflectivity, camRight, camUp,
        camForward;
    void locate() {
        auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
        viewProj = u("viewProj"), lightViewProj = u("lightViewProj"), uvTransform = u("uvTransform");
        sunDir = u("sunDir"), sunColor = u("sunColor"), skyZenith = u("skyZenith"),
        skyHorizon = u("skyHorizon");
        groundColor = u("groundColor"), ambientSky = u("ambientSky"), ambientGround = u("ambientGround");
        camPos = u("camPos"), fogDensity = u("fogDensity"), lightCount = u("lightCount");
        lightPos = u("lightPos"), lightColor = u("lightColor"), lightDir = u("lightDir");
        color = u("color"), textured = u("textured"), tex = u("tex"), shadowMap = u("shadowMap");
        shadowTexel = u("shadowTexel"), shadowTaps = u("shadowTaps"), emissive = u("emissive");
        specular = u("specular"), reflectivity = u("reflectivity");
        camRight = u("camRight"), camUp = u("camUp"), camForward = u("camForward");
    }
};

// The buffers of one polyline, with the points and widths they were filled from, so drawRopes()
// can tell whether they are still current. count is in vertices, two per point.
struct Rope {
    GLuint vao = 0, vbo = 0;
    std::vector<Vec3> last;
    float widths[3] = {-1, -1, -1};
    GLsizei count = 0;
};

struct Instance {
    std::uint64_t key;
    Mat4 model;
};

// A batch key: transparent last, then mesh, material, mirrored; within a batch the
// instances the camera sees come first, so the view draws a prefix of what the sun does.
std::uint64_t batchKey(bool transparent, int mesh, std::uint32_t material, bool mirrored, bool inView) {
    return (std::uint64_t(transparent) << 63) | (std::uint64_t(mesh & 0xFF) << 52) |
           (std::uint64_t(material & 0xFFFFFFFF) << 2) | (std::uint64_t(mirrored) << 1) |
           std::uint64_t(!inView);
}
std::uint64_t batchOf(std::uint64_t key) {
    return key & ~std::uint64_t(1);
}

// A run of instances with one batch key: [first, viewEnd) is seen by the camera,
// [first, end) by the sun.
struct Batch {
    size_t first, viewEnd, end;
    std::uint64_t key;
};

} // namespace

// Both pointers may be null: without a sky material the default sky colours are used, without a
// sun the default direction and strength.
Lighting defaultLighting(const Material* sky, const Light* sun, Vec3 camPos) {
    Lighting l;
    l.zenith = kZenith, l.horizon = kHorizon;
    if (sky) {
        l.zenith = rgb(sky->color);
        // The horizon is the sky colour moved 65% of the way to a pale tone: a red of 0.2 becomes
        // 0.2 + 0.7 * 0.65 = 0.655.
        l.horizon = l.zenith + (Vec3{0.9f, 0.93f, 0.95f} - l.zenith) * 0.65f;
    }
    l.sunDir = Vec3{-0.45f, 0.72f, -0.53f}.normalized();
    l.sunColor = kSunColor * 0.85f;
    if (sun) {
        // sunDir points towards the sun, while the light's forward is the way its rays travel,
        // hence the sign.
        l.sunDir = -sun->transform().forward();
        l.sunColor =
            Vec3{kSunColor.x * sun->color.r, kSunColor.y * sun->color.g, kSunColor.z * sun->color.b} *
            (0.85f * sun->intensity);
    }
    l.camPos = camPos;
    return l;
}

// The program must be the one in use, since glUniform writes to the current program whatever name
// the locations came from. Local lights are set to none here; Impl::setLighting() writes its own
// count afterwards, so that order matters.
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

// Builds the sun's projection: a square box reaching ext to each side of a ground point ahead of
// the camera. The centre lies 0.55 * ext along the flattened view direction, so most of the box
// covers what is in front and some remains behind.
Mat4 sunShadowMatrix(Vec3 camPos, Vec3 fwd, Vec3 sunDir, float ext, int mapSize) {
    Vec3 flatFwd{fwd.x, 0, fwd.z};
    // Looking straight up or down leaves no horizontal direction to normalize; +Z then stands in.
    flatFwd = flatFwd.lengthSquared() > 1e-6f ? flatFwd.normalized() : Vec3{0, 0, 1};
    Vec3 focus = camPos + flatFwd * (ext * 0.55f);
    focus.y = 0;
    Vec3 lf = -sunDir;
    Vec3 lr = cross(Vec3{0, 1, 0}, lf);
    // A sun straight overhead is parallel to the up vector and the cross product vanishes, so a
    // fixed right axis is used.
    lr = lr.lengthSquared() > 1e-6f ? lr.normalized() : Vec3{1, 0, 0};
    Vec3 lu = cross(lf, lr);
    // The box moves in whole texels, or shadow edges would crawl as the camera moves. With ext 40
    // and a 2048 map a texel is 80 / 2048 = 0.0390625; an offset of 10.01 is 256.256 texels,
    // rounds to 256 and becomes 10.0. Steady matrices also let drawShadowMap() keep its map.
    float texel = 2 * ext / float(mapSize);
    float fr = std::round(dot(focus, lr) / texel) * texel, fu = std::round(dot(focus, lu) / texel) * texel;
    focus = focus + lr * (fr - dot(focus, lr)) + lu * (fu - dot(focus, lu));
    // The eye sits 200 units towards the sun from the focus, about the middle of the depth range 1
    // to 400. That range's length, 399, is repeated in setShadowUniforms() and must change with
    // it.
    return orthographic(ext, ext, 1, 400) * viewFromBasis(focus - lf * 200, lr, lu, lf);
}

struct GlRenderer::Impl {
    LitProgram mesh, sky, rope;
    GLuint shadowProg = 0;
    GLint shadowLvp = -1;
    std::vector<GpuMesh> meshes;
    std::vector<std::string> meshNames;
    std::map<std::string, GLuint, std::less<>> textures;
    GLuint instanceVbo = 0, emptyVao = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int fboW = 0, fboH = 0, fboSamples = -1;
    RenderStats stats;

    // The draw list, rebuilt when a scene's structure changes.
    struct Item {
        MeshRenderer* renderer;
        // The name mesh was looked up for; render() compares it with the renderer's current name
        // to notice a changed mesh.
        std::string meshName;
        int mesh;
    };
    // This list and the three after it hold pointers borrowed from the scenes. They hold good
    // while the structure versions match, so rebuildIfChanged() must run before they are used in a
    // frame.
    std::vector<Item> items;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<PolylineRenderer*> polylines;
    std::map<PolylineRenderer*, Rope> ropes;
    // Slot 0 is the active scene, which may be null, and slot 1 the persistent one; versions uses
    // the same slots.
    Scene* scenes[2] = {nullptr, nullptr};
    unsigned long versions[2] = {0, 0};
    std::vector<Instance> instances;
    // Numbers materials by first use since the last rebuild; the number is the index into
    // materialById. A null material gets a number too, so meshes without one also batch together.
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
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(MeshVertex)), d.vertices.data(),
                     GL_STATIC_DRAW);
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
        m.count = GLsizei(d.vertices.size());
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
        // Comes after level 0 is filled, since the smaller levels are computed from it; the
        // minifying filter below needs them.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        return id;
    }

    // Lists both scenes anew when either scene or its structure version differs from the last
    // frame, and otherwise returns at once. Changes that leave the version alone, such as another
    // mesh name, are picked up in render().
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
            // The renderer may already be freed, so its pointer is compared and not followed.
            if (std::find(polylines.begin(), polylines.end(), it->first) == polylines.end()) {
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteVertexArrays(1, &it->second.vao);
                it = ropes.erase(it);
            } else {
                ++it;
            }
        }
        // Drops pointers to materials that may be gone. No key still uses the old numbers, because
        // render() fills its instances after this.
        materialIds.clear();
        materialById.clear();
    }

    // Walks the tree downwards and sorts components into the lists; a destroyed object drops its
    // whole subtree. Whether a component is live is not tested here but in each frame, so
    // switching one off needs no rebuild.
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
        // emplace leaves a known material's number alone: materials A, B, A get 0, 1, 0.
        auto [it, added] = materialIds.emplace(m, std::uint32_t(materialById.size()));
        if (added) materialById.push_back(m);
        return it->second;
    }

    void ensureShadowMap(int size) {
        if (size == shadowSize) return;
        if (!shadowTex) {
            glGenTextures(1, &shadowTex);
            glGenFramebuffers(1, &shadowFbo);
        }
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        shadowSize = size;
    }

    // The off-screen target for multisampling or a reduced render scale; none (0) when the
    // view is drawn straight into the window.
    GLuint ensureSceneTarget(int w, int h, int samples) {
        if (w == fboW && h == fboH && samples == fboSamples) return sceneFbo;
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
        fboW = w, fboH = h, fboSamples = samples;
        return sceneFbo;
    }

    // Sets the sun and sky, then up to eight local lights, for the program in use. render() has
    // put the nearest first when there are more, so stopping at eight drops the farthest.
    void setLighting(const LitProgram& p, const Lighting& l, const std::vector<Light*>& local) {
        setLightingUniforms(p.id, l);
        // Four floats per light: position and range, colour and a spot flag, direction and the
        // cosine of the half cone.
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
            // A spot angle of 60 degrees gives cos 30 = 0.866. The clamp keeps the half angle
            // between 0.5 and 89.5 degrees, so the cosine stays above 0.
            dir[n * 4 + 3] = std::cos(clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
            ++n;
        }
        glUniform1i(p.lightCount, n);
        // The location is -1 in a program without local lights, and the array is then not sent.
        if (p.lightPos >= 0) glUniform4fv(p.lightPos, 8, pos);
        if (p.lightColor >= 0) glUniform4fv(p.lightColor, 8, col);
        if (p.lightDir >= 0) glUniform4fv(p.lightDir, 8, dir);
    }

    // Points the matrix columns at instance number first, so an ordinary instanced draw starts
    // there. With 64-byte matrices, instance 10 begins at byte 640. The pointers are stored in the
    // bound vertex array object, so bind the mesh's one before calling.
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
                std::vector<float> v;
                size_t n = pl->positions.size();
                v.reserve(n * 16);
                for (size_t i = 0; i < n; ++i) {
                    Vec3 p = pl->positions[i];
                    Vec3 a = pl->positions[std::min(i + 1, n - 1)] - pl->positions[i > 0 ? i - 1 : 0];
                    a = a.lengthSquared() > 1e-12f ? a.normalized() : Vec3{0, 1, 0};
                    float t = float(i) / float(n - 1);
                    float half =
                        0.5f * (pl->startWidth + (pl->endWidth - pl->startWidth) * t) * pl->widthMultiplier;
                    for (float side : {-1.0f, 1.0f})
                        v.insert(v.end(), {p.x, p.y, p.z, a.x, a.y, a.z, side, half});
                }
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
        if (offscreen) glBindFramebuffer(GL_FRAMEBUFFER, ensureSceneTarget(vw, vh, q.msaaSamples));
        glViewport(0, 0, vw, vh);
        glDepthMask(GL_TRUE);
        glClearColor(kHorizon.x, kHorizon.y, kHorizon.z, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!cam) {
            finish(offscreen, windowFbo, vw, vh, w, h);
            return;
        }
        Vec3 camPos = cam->transform().position();
        Quat camRot = cam->transform().rotation();
        Vec3 right = camRot * Vec3{1, 0, 0}, up = camRot * Vec3{0, 1, 0}, fwd = camRot * Vec3{0, 0, 1};
        float aspect = float(vw) / float(vh);
        Mat4 vp = perspective(cam->fieldOfView, aspect, cam->nearClip, cam->farClip) * viewOf(camPos, camRot);
        Frustum view(vp);

        // The sun: the first live directional light, else the default one.
        std::vector<Light*> local;
        const Light* sun = nullptr;
        for (Light* l : lights) {
            if (!l->live()) continue;
            if (l->kind == LightType::Directional) {
                if (!sun) sun = l;
            } else if (l->intensity > 0) {
                local.push_back(l);
            }
        }
        const Lighting lit = defaultLighting(renderSettings().sky, sun, camPos);
        // The nearest lights matter most when there are more than the shader takes.
        if (local.size() > 8)
            std::partial_sort(local.begin(), local.begin() + 8, local.end(), [&](Light* a, Light* b) {
                return (a->transform().position() - camPos).lengthSquared() <
                       (b->transform().position() - camPos).lengthSquared();
            });

        // The shadow box follows the view.
        Mat4 lvp = sunShadowMatrix(camPos, fwd, lit.sunDir, q.shadowExtent, q.shadowMapSize);
        Frustum sunBox(lvp);

        // The frame's instances, culled and grouped.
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
            bool inSun = !transparent && sunBox.sphereVisible(c, r);
            if (!inView) ++stats.culled;
            if (!inView && !inSun) continue;
            instances.push_back(
                {batchKey(transparent, it.mesh, materialId(m), sc.x * sc.y * sc.z < 0, inView), model});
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

        std::vector<Batch>& batches = batchScratch;
        batches.clear();
        for (size_t i = 0; i < instances.size();) {
            size_t j = i, v = i;
            std::uint64_t b = batchOf(instances[i].key);
            while (j < instances.size() && batchOf(instances[j].key) == b) {
                if (!(instances[j].key & 1)) v = j + 1;
                ++j;
            }
            batches.push_back({i, v, j, b});
            i = j;
        }

        // The sun's shadow map.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        ensureShadowMap(q.shadowMapSize);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(shadowProg);
        glUniformMatrix4fv(shadowLvp, 1, GL_FALSE, lvp.m.data());
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glDisable(GL_CULL_FACE); // thin parts (planes, glass) cast from both sides
        for (const Batch& b : batches) {
            if (b.key >> 63) continue;
            const GpuMesh& gm = meshes[size_t((b.key >> 52) & 0xFF)];
            glBindVertexArray(gm.vao);
            bindInstances(b.first);
            glDrawArraysInstanced(GL_TRIANGLES, 0, gm.count, GLsizei(b.end - b.first));
        }
        glDisable(GL_POLYGON_OFFSET_FILL);

        // The view.
        glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? sceneFbo : GLuint(windowFbo));
        glViewport(0, 0, vw, vh);
        // The sky behind everything, then the meshes.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glUseProgram(sky.id);
        setLighting(sky, lit, {});
        float ty = std::tan(cam->fieldOfView * kDeg2Rad * 0.5f), tx = ty * aspect;
        glUniform3f(sky.camRight, right.x * tx, right.y * tx, right.z * tx);
        glUniform3f(sky.camUp, up.x * ty, up.y * ty, up.z * ty);
        glUniform3f(sky.camForward, fwd.x, fwd.y, fwd.z);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);

        glUseProgram(mesh.id);
        setLighting(mesh, lit, local);
        glUniformMatrix4fv(mesh.viewProj, 1, GL_FALSE, vp.m.data());
        // Shadow-map coordinates: the light's clip space mapped to 0-1 in the shader.
        glUniformMatrix4fv(mesh.lightViewProj, 1, GL_FALSE, lvp.m.data());
        glUniform1f(mesh.shadowTexel, 1.0f / float(shadowSize));
        glUniform1i(mesh.shadowTaps, q.shadowTaps);
        glUniform1i(mesh.tex, 0);
        glUniform1i(mesh.shadowMap, 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        bool blending = false;
        for (const Batch& b : batches) {
            if (b.viewEnd == b.first) continue;
            bool transparent = b.key >> 63;
            if (transparent && !blending) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
                blending = true;
            }
            const GpuMesh& gm = meshes[size_t((b.key >> 52) & 0xFF)];
            const Material* m = materialById[size_t((b.key >> 2) & 0xFFFFFFFF)];
            // The view turns the left-handed world right-handed, so outward faces wind
            // clockwise on screen; a mirrored instance flips that again.
            glFrontFace((b.key >> 1) & 1 ? GL_CCW : GL_CW);
            Color col = m ? m->color : Color{0.8f, 0.8f, 0.8f, 1};
            glUniform4f(mesh.color, col.r, col.g, col.b, col.a);
            GLuint tex = 0;
            if (m && !m->texture.empty())
                if (auto ti = textures.find(m->texture); ti != textures.end()) tex = ti->second;
            glUniform1i(mesh.textured, tex ? 1 : 0);
            if (tex) {
                glBindTexture(GL_TEXTURE_2D, tex);
                glUniform4f(mesh.uvTransform, m->tiling.x, m->tiling.y, m->textureOffset.x,
                            m->textureOffset.y);
            }
            Color em{0, 0, 0, 1};
            if (m && m->emission()) {
                em = m->emissionColor;
                if (em.r + em.g + em.b <= 0) em = m->color;
            }
            glUniform3f(mesh.emissive, em.r, em.g, em.b);
            float shine = 0, refl = 0;
            surfaceOf(m, shine, refl);
            glUniform1f(mesh.specular, shine);
            glUniform1f(mesh.reflectivity, refl);
            glBindVertexArray(gm.vao);
            bindInstances(b.first);
            glDrawArraysInstanced(GL_TRIANGLES, 0, gm.count, GLsizei(b.viewEnd - b.first));
            ++stats.drawCalls;
            stats.instances += int(b.viewEnd - b.first);
        }
        if (blending) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }

        // Ropes and cables.
        glDisable(GL_CULL_FACE);
        glUseProgram(rope.id);
        setLighting(rope, lit, {});
        glUniformMatrix4fv(rope.viewProj, 1, GL_FALSE, vp.m.data());
        drawRopes(vp, camPos);
        glBindVertexArray(0);
        finish(offscreen, windowFbo, vw, vh, w, h);
    }

    void finish(bool offscreen, GLint windowFbo, int vw, int vh, int w, int h) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        if (!offscreen) return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(windowFbo));
        // One blit resolves the samples or scales the view (the presets never ask for both,
        // which one blit cannot do).
        glBlitFramebuffer(0, 0, vw, vh, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                          vw == w && vh == h ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(windowFbo));
        glViewport(0, 0, w, h);
    }

    // The instances' matrices for the current frame. Kept as a member, like batchScratch, to reuse
    // its memory; drawShadowMap() reads it too.
    std::vector<Mat4> scratch;
    std::vector<Batch> batchScratch;

    bool init() {
        mesh.id = link(shaders::kMeshVertex, shaders::kMeshFragment);
        mesh.locate();
        sky.id = link(shaders::kSkyVertex, shaders::kSkyFragment);
        sky.locate();
        rope.id = link(shaders::kRopeVertex, shaders::kRopeFragment);
        rope.locate();
        shadowProg = link(shaders::kShadowVertex, shaders::kShadowFragment);
        shadowLvp = glGetUniformLocation(shadowProg, "lightViewProj");
        glGenBuffers(1, &instanceVbo);
        glGenVertexArrays(1, &emptyVao);
        for (const std::string& n : builtInMeshNames()) {
            meshNames.push_back(n);
            upload(*builtInMesh(n));
        }
        for (const std::string& n : builtInTextureNames())
            textures[n] = uploadTexture(*builtInTexture(n));
        glBindVertexArray(0);
        return glGetError() == GL_NO_ERROR;
    }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the complete Impl to delete it.
GlRenderer::~GlRenderer() = default;
bool GlRenderer::init() {
    return impl_->init();
}
void GlRenderer::render(Runtime& rt, int w, int h) {
    impl_->render(rt, w, h);
}
// Refers to the live counters, which the next render() resets; copy them to keep a frame's values.
const RenderStats& GlRenderer::stats() const {
    return impl_->stats;
}

} // namespace hy
