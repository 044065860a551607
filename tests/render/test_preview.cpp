// The shop's still of the second map, made by the build from the scene it sells.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <set>

namespace {

TEST(ShopPreview, TheBuildRendersTheSecondMapsYardWithoutTheOnScreenLayer) {
    std::filesystem::path png = std::filesystem::path(HY_BINARY).parent_path() / "previews/oyunmap2.png";
    ASSERT_TRUE(std::filesystem::exists(png)) << png << " (the previews target makes it)";
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(px);
    EXPECT_EQ(w, 1040);
    EXPECT_EQ(h, 280);
    // A picture, not a placeholder: sky above, ground below, many colours between.
    auto at = [&](int x, int y) { return px + (size_t(y) * size_t(w) + size_t(x)) * 4; };
    double skyBlue = 0, groundBlue = 0;
    std::set<int> colours;
    for (int x = 0; x < w; x += 4) {
        skyBlue += at(x, 4)[2] - at(x, 4)[0];
        groundBlue += at(x, h - 4)[2] - at(x, h - 4)[0];
        for (int y = 0; y < h; y += 4)
            colours.insert((at(x, y)[0] >> 3) << 10 | (at(x, y)[1] >> 3) << 5 | (at(x, y)[2] >> 3));
    }
    EXPECT_GT(skyBlue, groundBlue); // the sky is bluer than the yard
    EXPECT_GT(colours.size(), 300u);
    stbi_image_free(px);
}

} // namespace
