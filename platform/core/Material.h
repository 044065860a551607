#pragma once
// A scene's named materials: what a surface looks like. Scenes own them (a scene file lists
// them by name), so they live beside the scene; the renderer reads them.

#include "platform/core/Math.h"

#include <string>

namespace hy {

// A named material, shared by everything in the scene that names it.
class Material {
  public:
    explicit Material(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    Color color{1, 1, 1, 1};
    std::string texture; // texture name, "" for none
    Vec2 textureOffset;  // main texture offset, in texture widths
    Vec2 tiling{1, 1};   // texture repeats across a mesh face (u, v)
    Color emissionColor{0, 0, 0, 1};
    // The "_EMISSION" keyword.
    bool emission() const { return emission_; }
    void enableKeyword(const std::string& k) {
        if (k == "_EMISSION") emission_ = true;
    }
    void disableKeyword(const std::string& k) {
        if (k == "_EMISSION") emission_ = false;
    }
    void setEmission(bool on) { emission_ = on; }

  private:
    std::string name_;
    bool emission_ = false;
};

} // namespace hy
