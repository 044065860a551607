#include "platform/render/Render.h"

#include "platform/core/Scene.h"

#include <nlohmann/json.hpp>

namespace hy {

RenderSettings& renderSettings() {
    static RenderSettings s;
    return s;
}
int qualityLevel() {
    return renderSettings().quality;
}
void setQualityLevel(int level) {
    renderSettings().quality = clamp(level, 0, 2);
}

// A set override wins before `level` is looked at. Other levels are clamped, so 7 gives the level
// 2 preset. Level 0 leaves out shadowNearExtent, which stays 0.
QualityPreset qualityPreset(int level) {
    if (renderSettings().overridePreset) return renderSettings().preset;
    switch (clamp(level, 0, 2)) {
    case 0:
        return {1024, 1, 0, 0.75f, 30};
    case 1:
        return {1024, 4, 2, 0.75f, 45, 15};
    default:
        return {2048, 4, 4, 1.0f, 60, 18};
    }
}

void ValueTraits<Material*>::write(const Material* v, Json& out) {
    out = v ? Json(v->name()) : Json(nullptr);
}

// An empty return means success; on failure `v` keeps its old value.
std::string ValueTraits<Material*>::read(const Json& j, Material*& v, const ResolveContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return {};
    }
    if (!j.is_string()) return "expected a material name, found " + describeJson(j);
    Scene* s = ctx.scene ? ctx.scene : (Runtime::exists() ? Runtime::current().activeScene() : nullptr);
    if (!s) return "expected a material name, found " + describeJson(j) + " with no scene";
    Material* m = s->findMaterial(j.get<std::string>());
    if (!m) return "expected a material name, found " + describeJson(j) + " which names no material";
    v = m;
    return {};
}

namespace {
std::vector<Camera*> g_cameras; // live, in the order they went live
}

// Without this, viewCamera could return a destroyed camera.
Camera::~Camera() {
    std::erase(g_cameras, this);
}

void Camera::onLiveChanged(bool live) {
    // Erasing first keeps a camera in the list once and moves it to the back, where it wins ties
    // in viewCamera: depths 0, 5, 5 pick the third.
    std::erase(g_cameras, this);
    if (live) g_cameras.push_back(this);
}

Camera* viewCamera() {
    Camera* best = nullptr;
    for (Camera* c : g_cameras)
        if (!best || c->depth >= best->depth) best = c;
    return best;
}

HY_REGISTER(Camera) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("depth", &Camera::depth);
}
HY_REGISTER(Light) {
    t.field("kind", &Light::kind)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle);
}
HY_REGISTER(MeshRenderer) {
    t.field("mesh", &MeshRenderer::mesh).field("material", &MeshRenderer::material);
}
HY_REGISTER(PolylineRenderer) {
    t.property<std::vector<Vec3>>("positions", [](const PolylineRenderer& p) { return p.positions; })
        .field("startWidth", &PolylineRenderer::startWidth)
        .field("endWidth", &PolylineRenderer::endWidth)
        .field("widthMultiplier", &PolylineRenderer::widthMultiplier)
        .field("material", &PolylineRenderer::material);
}

} // namespace hy
