// The built-in meshes and textures, checked on the CPU.

#include "platform/render/MachineMeshes.h"
#include "platform/render/MeshData.h"
#include "platform/render/TextureData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace hy;

namespace {

// Builds meshes and textures by name and judges them by arithmetic on their vertex and pixel
// arrays, with no renderer involved. A mesh arrives as a flat triangle list, three consecutive
// vertices to a triangle, so the geometry loops step by three. Bounds, winding and signed volume
// are measured on that list, and the shadow caster and the indexed form are then held against the
// mesh they stand in for. Each test fetches its own copies, so the tests can run in any order.
struct MeshCase {
    const char* name;
    Vec3 min, max;
};

TEST(MeshData, BuiltInMeshesFillTheirUnitBoundsAndFaceOutwards) {
    const MeshCase cases[] = {
        {"cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"bevel_box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"wedge", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"tube", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"wheel", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"plane", {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
    };
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = builtInMesh(c.name);
        ASSERT_TRUE(m);
        // The loop below reads i + 1 and i + 2, so a stray vertex would send it past the end;
        // hence ASSERT, which stops the test here.
        ASSERT_EQ(m->vertices.size() % 3, 0u);
        // A pointer to member walks the three axes with one pair of checks. At 0.02 tolerance a
        // side reaching 0.485 instead of 0.5 passes and one at 0.47 fails.
        for (float Vec3::*ax : {&Vec3::x, &Vec3::y, &Vec3::z}) {
            EXPECT_NEAR(m->boundsMin.*ax, c.min.*ax, 0.02f);
            EXPECT_NEAR(m->boundsMax.*ax, c.max.*ax, 0.02f);
        }
        // Every triangle is wound so that its face normal agrees with its vertex normals:
        // back-face culling then keeps exactly the outside.
        int wrong = 0;
        for (size_t i = 0; i < m->vertices.size(); i += 3) {
            const MeshVertex &a = m->vertices[i], &b = m->vertices[i + 1], &cc = m->vertices[i + 2];
            Vec3 face = cross(b.position - a.position, cc.position - a.position);
            // Only the sign matters, so neither vector is normalised. Zero counts as wrong too,
            // which catches a degenerate triangle: two corners in one place give a zero cross
            // product.
            if (dot(face, a.normal + b.normal + cc.normal) <= 0) ++wrong;
            EXPECT_NEAR(a.normal.length(), 1, 1e-3f);
        }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_FALSE(builtInMesh("teapot"));
}

TEST(MeshData, SolidMeshesAreClosedSoNoSideShowsThrough) {
    // Closed: the signed volume (divergence theorem) matches the shape's own.
    auto volume = [](const MeshData& m) {
        // Each triangle spans a tetrahedron with the origin, worth dot(p0, p1 x p2) / 6; corners
        // (1,0,0), (0,1,0), (0,0,1) give 1/6. Faces turned towards the origin subtract, so the sum
        // is the enclosed volume only when the surface is closed and wound outwards.
        double v = 0;
        for (size_t i = 0; i < m.vertices.size(); i += 3)
            v += dot(m.vertices[i].position, cross(m.vertices[i + 1].position, m.vertices[i + 2].position)) /
                 6.0;
        return v;
    };
    EXPECT_NEAR(volume(*builtInMesh("cube")), 1.0, 1e-4);
    EXPECT_NEAR(volume(*builtInMesh("wedge")), 0.5, 1e-4);
    // Radius 0.5 and length 2 give about 1.571. Flat facets inscribed in the circle enclose a
    // little less, hence the wider tolerance than for the cube.
    EXPECT_NEAR(volume(*builtInMesh("cylinder")), kPi * 0.25 * 2, 0.03);
    // The bore has radius 0.4, so the expected volume is about 0.565. Its wall faces the axis and
    // takes its share away from the outer cylinder's.
    EXPECT_NEAR(volume(*builtInMesh("tube")), kPi * (0.25 - 0.16) * 2, 0.02);
    double bevel = volume(*builtInMesh("bevel_box"));
    EXPECT_LT(bevel, 1.0);
    EXPECT_GT(bevel, 0.97);
}

TEST(MeshData, WheelHasAGreyRimInsideThePaintedTyre) {
    auto w = builtInMesh("wheel");
    ASSERT_TRUE(w);
    int rim = 0, tyre = 0;
    for (const MeshVertex& v : w->vertices) {
        // The wheel's axle runs along y, so the distance from it uses x and z alone.
        float r = std::hypot(v.position.x, v.position.z);
        if (v.tint.a == 0) {
            ++rim;
            EXPECT_LT(r, 0.33f);
            EXPECT_GT(v.tint.r, 0.3f);
        } else {
            ++tyre;
        }
    }
    // Without these counts a wheel lacking rim vertices would pass, since the checks in the loop
    // would never run.
    EXPECT_GT(rim, 0);
    EXPECT_GT(tyre, 0);
}

TEST(MeshData, TheWheelsShadowCasterIsAClosedSolidOfItsOutlineWithFarFewerTriangles) {
    auto w = builtInMesh("wheel"), c = shadowCasterMesh("wheel");
    ASSERT_TRUE(w && c);
    for (float Vec3::*ax : {&Vec3::x, &Vec3::y, &Vec3::z}) {
        EXPECT_NEAR(c->boundsMin.*ax, w->boundsMin.*ax, 0.01f);
        EXPECT_NEAR(c->boundsMax.*ax, w->boundsMax.*ax, 0.01f);
    }
    // Multiplying keeps integer division from rounding the ratio: a caster of 600 vertices needs a
    // wheel of more than 3000.
    EXPECT_LT(c->vertices.size() * 5, w->vertices.size());
    // Closed and wound outwards (the shadow pass culls by winding): a positive volume
    // near the tyre's own, a 0.5 m cylinder 2 m long with its shoulders rounded off.
    double v = 0;
    for (size_t i = 0; i < c->vertices.size(); i += 3)
        v += dot(c->vertices[i].position, cross(c->vertices[i + 1].position, c->vertices[i + 2].position)) /
             6.0;
    // The accepted range is about 1.414 to 1.571. A caster wound inside out gives a negative sum
    // and fails here.
    EXPECT_GT(v, 0.9 * kPi * 0.25 * 2);
    EXPECT_LT(v, kPi * 0.25 * 2);
    EXPECT_FALSE(shadowCasterMesh("cube"));
}

TEST(MeshData, IndexedMeshesDrawTheSameTrianglesOverFewerVertices) {
    for (const std::string& n : builtInMeshNames()) {
        SCOPED_TRACE(n);
        MeshData m = *builtInMesh(n);
        IndexedMesh im = indexed(m);
        ASSERT_EQ(im.indices.size(), m.vertices.size());
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            ASSERT_LT(im.indices[i], im.vertices.size());
            const MeshVertex &a = m.vertices[i], &b = im.vertices[im.indices[i]];
            // The comparison is by bytes, so merged corners must match in every attribute bit for
            // bit; even 0.0 and -0.0 count as different.
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "corner " << i;
        }
        // Every mesh shares corners between its triangles (a face's two triangles at least).
        EXPECT_LT(im.vertices.size(), m.vertices.size());
    }
    EXPECT_LT(indexed(*builtInMesh("wheel")).vertices.size() * 3, builtInMesh("wheel")->vertices.size());
}

TEST(TextureData, EveryNamedTextureIsMadeAndLooksLikeItsName) {
    for (const std::string& n : builtInTextureNames()) {
        SCOPED_TRACE(n);
        auto t = builtInTexture(n);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width, 256);
        // Four bytes a pixel with no row padding: a 256 x 256 texture needs 262144 bytes.
        EXPECT_EQ(t->rgba.size(), size_t(t->width) * size_t(t->height) * 4);
    }
    EXPECT_FALSE(builtInTexture("marble"));
    float grass[4], asphalt[4], hazard[4];
    builtInTexture("grass")->average(grass);
    builtInTexture("asphalt")->average(asphalt);
    builtInTexture("hazard")->average(hazard);
    EXPECT_GT(grass[1], grass[0]); // green
    EXPECT_GT(grass[1], grass[2]);
    EXPECT_LT(asphalt[0], 0.4f); // dark grey
    EXPECT_NEAR(asphalt[0], asphalt[2], 0.05f);
    EXPECT_GT(hazard[0], hazard[2] + 0.2f); // yellow and black
}

} // namespace

namespace {

double signedVolume(const MeshData& m) {
    double v = 0;
    for (size_t i = 0; i < m.vertices.size(); i += 3)
        v += dot(m.vertices[i].position, cross(m.vertices[i + 1].position, m.vertices[i + 2].position)) / 6.0;
    return v;
}

TEST(MachineMeshes, ProfilesAndSectionsAreClosedSolidsOfTheirOwnVolume) {
    const std::vector<Vec2> square{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    EXPECT_NEAR(signedVolume(extrudeProfile(square, 0)), 1.0, 1e-4);
    // Chamfering cuts four 45-degree edges of 0.1: 4 x 0.5 x 0.1^2 x (1 - ...) a little.
    double cut = signedVolume(extrudeProfile(square, 0.1f));
    EXPECT_LT(cut, 1.0);
    EXPECT_GT(cut, 0.9);
    // A straight hollow box with walls 0.1 thick: 1 - 0.8^2 of its length.
    EXPECT_NEAR(signedVolume(hollowSection(1, 0.1f, 0)), 0.36, 1e-4);
    // Tapered to half at the front: outer frustum minus inner one.
    auto frustum = [](double a) { return a * a * (1 + 0.5 + 0.25) / 3; };
    EXPECT_NEAR(signedVolume(hollowSection(0.5f, 0.1f, 0)), frustum(1) - frustum(0.8), 1e-3);
}

TEST(MachineMeshes, EveryMachineMeshIsNamedFacesOutwardAndHasItsSize) {
    for (const std::string& n : machineMeshNames()) {
        SCOPED_TRACE(n);
        auto m = builtInMesh(n);
        ASSERT_TRUE(m);
        int wrong = 0;
        for (size_t i = 0; i < m->vertices.size(); i += 3) {
            const MeshVertex &a = m->vertices[i], &b = m->vertices[i + 1], &c = m->vertices[i + 2];
            if (dot(cross(b.position - a.position, c.position - a.position),
                    a.normal + b.normal + c.normal) <= 0)
                ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        if (n == "cab_glass") continue; // panes, not a solid
        EXPECT_GT(signedVolume(*m), 0);
    }
    // The track is in metres: 3.6 m on the loop, 1 m high, 0.6 m wide.
    auto t = builtInMesh("track");
    EXPECT_NEAR(t->boundsMax.z - t->boundsMin.z, 3.6f, 0.01f);
    EXPECT_NEAR(t->boundsMax.y - t->boundsMin.y, 1.0f, 0.01f);
    EXPECT_NEAR(t->boundsMax.x - t->boundsMin.x, 0.6f, 0.01f);
}

} // namespace
