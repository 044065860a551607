#pragma once
// Textures the game paints at start-up (no image files): ground, yard surfaces, wood,
// containers, tyre tread, hazard stripes, cab glass, machine paint with panel lines,
// wear and numbers, brushed steel and track links. Made on the CPU so tests can
// check them without a GL context; the GL back end uploads them with mipmaps.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hy {

struct TextureImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // rows from the top, 4 bytes a pixel
    // Average colour, 0 to 1, for tests and for distant mip levels.
    void average(float out[4]) const;
};

// "asphalt", "asphalt_lanes", "gravel", "grass", "concrete", "crate", "pallet",
// "container", "tread", "hazard", "glass", "grid", "paint", "paint_number", "brushed",
// "track_links"; nullopt for any other name.
std::optional<TextureImage> builtInTexture(std::string_view name);
const std::vector<std::string>& builtInTextureNames();

} // namespace hy
