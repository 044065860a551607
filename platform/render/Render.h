#pragma once
// Rendering state that scripts see: cameras, lights, meshes, polylines, the
// sky and the quality level. The OpenGL back end draws what this state says.

#include "platform/core/Material.h"
#include "platform/core/Registry.h"

#include <string>
#include <vector>

namespace hy {

class Camera : public Component {
    HY_TYPE(Camera)
  public:
    float fieldOfView = 60; // vertical, degrees
    float nearClip = 0.3f, farClip = 1000;
    int depth = 0; // the highest live camera draws the view
    ~Camera() override;

  protected:
    void onLiveChanged(bool live) override;
};

// The live camera that draws the view: the highest depth, the latest to go live among
// equals; null when none is live. Kept as cameras come and go, so asking costs nothing.
Camera* viewCamera();

// Point: shines all round from the object; Spot: a cone along the object's forward
// (headlights); Directional: the sun, shining along the object's forward from far away.
enum class LightType { Point, Spot, Directional };

class Light : public Component {
    HY_TYPE(Light)
  public:
    LightType kind = LightType::Point; // "kind" in scene files ("type" names the component)
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;     // metres (point and spot)
    float spotAngle = 50; // degrees across the cone (spot)
};

class MeshRenderer : public Component {
    HY_TYPE(MeshRenderer)
  public:
    // A built-in mesh: "cube", "sphere", "cylinder", "capsule", "plane", "quad", "bevel_box",
    // "tube", "wheel", "wedge" (platform/render/MeshData.h), the machines' own shapes ("cab",
    // "boom_section", "track" ...: platform/render/MachineMeshes.h); any other draws a cube.
    std::string mesh = "cube";
    Material* material = nullptr;
};

class PolylineRenderer : public Component {
    HY_TYPE(PolylineRenderer)
  public:
    std::vector<Vec3> positions; // world space
    float startWidth = 0.1f, endWidth = 0.1f, widthMultiplier = 1;
    Material* material = nullptr;
    void setPositionCount(size_t n) { positions.resize(n); }
    void setPosition(size_t i, Vec3 p) {
        if (i >= positions.size()) positions.resize(i + 1);
        positions[i] = p;
    }
};

// Global render settings.

// What each graphics quality level draws with (the OpenGL back end reads it).
struct QualityPreset {
    int shadowMapSize;  // texels across each of the sun's shadow cascades; 0 for no shadows
    int shadowTaps;     // filtered compares per pixel: 1, 4 (2 x 2) or 9 (3 x 3)
    int msaaSamples;    // 0 (off), 2 or 4 (a driver may give more than asked)
    float renderScale;  // the 3D view's resolution against the window's
    float shadowExtent; // metres each way of the shadow box ahead of the view (the far cascade)
    // Metres each way of a second, sharper cascade nearer the camera; 0 for one cascade.
    float shadowNearExtent = 0;
};
// The preset of `level`, or the render settings' override when one is set.
QualityPreset qualityPreset(int level);

struct RenderSettings {
    Material* sky = nullptr;
    int quality = 2; // 0 to 2
    // Draw with this instead of the quality level's preset (tests and benchmarks that
    // compare one setting at a time).
    bool overridePreset = false;
    QualityPreset preset{};
};
RenderSettings& renderSettings();
int qualityLevel();
void setQualityLevel(int level); // clamped to 0 to 2

template <> struct ValueTraits<Material*> {
    static std::string kind() { return "a material name or null"; }
    static std::string read(const Json& j, Material*& v, const ResolveContext& ctx);
    static void write(const Material* v, Json& out);
};

} // namespace hy

HY_ENUM(hy::LightType, {"Point", hy::LightType::Point}, {"Spot", hy::LightType::Spot},
        {"Directional", hy::LightType::Directional})
