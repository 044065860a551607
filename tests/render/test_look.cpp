// Tests that look: a small yard rendered offscreen, checked for what the picture must show
// (a shadow, the sky's gradient, a lit lamp, a label's text, softened edges, icons inside
// their buttons, a panel over what it covers) rather than for exact pixels.

#include "platform/core/Scene.h"
#include "platform/render/Mat4.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"
#include "platform/window/Icons.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

using namespace hy;

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    struct Rgb {
        int r, g, b;
        int sum() const { return r + g + b; }
    };
    Rgb at(int x, int y) const {
        x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
        const unsigned char* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
        return {p[0], p[1], p[2]};
    }
};

struct LookTest : ::testing::Test {
    Runtime rt;
    Scene& s = rt.scene();
    Camera* cam = nullptr;
    static constexpr int kW = 320, kH = 180;

    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        renderSettings() = {};
        auto& c = s.createObject("Camera");
        cam = &c.add<Camera>();
        c.transform().setPosition({0, 7, -9});
        c.transform().lookAt({0, 0, 1});
        auto& sun = s.createObject("Sun");
        sun.add<Light>().kind = LightType::Directional;
        sun.transform().setEuler({50, 0, 0}); // shining down and along +z
    }
    void TearDown() override { renderSettings() = {}; }

    MeshRenderer& box(const std::string& name, const std::string& material, Color c, Vec3 pos, Vec3 scale,
                      const std::string& mesh = "cube") {
        Material& m = s.material(material);
        m.color = c;
        auto& o = s.createObject(name);
        auto& mr = o.add<MeshRenderer>();
        mr.mesh = mesh;
        mr.material = &m;
        o.transform().setPosition(pos);
        o.transform().setLocalScale(scale);
        return mr;
    }
    void ground() { box("Ground", "Ground", {0.7f, 0.7f, 0.7f, 1}, {0, 0, 0}, {60, 1, 60}, "plane"); }

    Picture shoot(int frames = 2) {
        Window w;
        WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.frames = frames;
        o.screenshot =
            (std::filesystem::temp_directory_path() /
             ("hy-look-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
              ".png"))
                .string();
        if (!w.open(o)) return {};
        w.run(rt);
        Picture p;
        int n = 0;
        unsigned char* data = stbi_load(o.screenshot.c_str(), &p.w, &p.h, &n, 3);
        if (data) {
            p.px.assign(data, data + size_t(p.w) * size_t(p.h) * 3);
            stbi_image_free(data);
        }
        return p;
    }
    // The pixel where a world point shows (the picture's rows run from the top).
    void project(Vec3 world, int& x, int& y) const {
        Transform& t = cam->transform();
        Mat4 vp = perspective(cam->fieldOfView, float(kW) / kH, cam->nearClip, cam->farClip) *
                  viewOf(t.position(), t.rotation());
        float cx = 0, cy = 0, cw = 0;
        for (int k = 0; k < 4; ++k) {
            float v = k < 3 ? (&world.x)[k] : 1.0f;
            cx += vp.at(0, k) * v, cy += vp.at(1, k) * v, cw += vp.at(3, k) * v;
        }
        x = int((cx / cw * 0.5f + 0.5f) * kW);
        y = int((0.5f - cy / cw * 0.5f) * kH);
    }
    Picture::Rgb seen(const Picture& p, Vec3 world) const {
        int x = 0, y = 0;
        project(world, x, y);
        return p.at(x, y);
    }
};

#define SHOOT(p)                                                                                             \
    Picture p = shoot();                                                                                     \
    if (p.px.empty()) GTEST_SKIP() << "no offscreen OpenGL here"

TEST_F(LookTest, ABoxCastsAShadowDarkerThanTheLitGroundButNotBlack) {
    ground();
    box("Box", "Paint", {0.8f, 0.2f, 0.1f, 1}, {0, 1, 0}, {2, 2, 2});
    // A low sun shining along +x: the box's shadow falls on the ground to its right.
    s.find("Sun")->transform().setEuler({30, 90, 0});
    SHOOT(p);
    Picture::Rgb shadow = seen(p, {2.6f, 0, 0}), lit = seen(p, {2.6f, 0, 3.5f}),
                 litNear = seen(p, {-3, 0, 0});
    EXPECT_LT(shadow.sum(), lit.sum() * 0.8) << shadow.sum() << " vs " << lit.sum();
    EXPECT_LT(shadow.sum(), litNear.sum() * 0.8);
    EXPECT_GT(shadow.sum(), 60); // the sky's fill keeps shadows from going black
}

TEST_F(LookTest, ShadowsShowNearTheCameraAndFarAwayAtEveryQuality) {
    // One box a few metres ahead (the sharp near cascade where there are two) and one
    // 37 m away (the far cascade), each shadowing the ground to its right under a low sun
    // along +x.
    box("Ground", "Ground", {0.7f, 0.7f, 0.7f, 1}, {0, 0, 20}, {140, 1, 140}, "plane");
    box("Near", "Paint", {0.8f, 0.2f, 0.1f, 1}, {0, 1, 0}, {2, 2, 2});
    box("Far", "Paint", {0.8f, 0.2f, 0.1f, 1}, {0, 1, 28}, {2, 2, 2});
    s.find("Sun")->transform().setEuler({30, 90, 0});
    for (int q : {0, 1, 2}) {
        SCOPED_TRACE(q);
        renderSettings().quality = q;
        SHOOT(p);
        for (float z : {0.0f, 28.0f}) {
            SCOPED_TRACE(z);
            Picture::Rgb shadow = seen(p, {2.4f, 0, z}), lit = seen(p, {2.4f, 0, z + 3.5f}),
                         litBefore = seen(p, {-2.8f, 0, z});
            EXPECT_LT(shadow.sum(), lit.sum() * 0.8) << shadow.sum() << " vs " << lit.sum();
            EXPECT_LT(shadow.sum(), litBefore.sum() * 0.8) << shadow.sum() << " vs " << litBefore.sum();
        }
    }
}

TEST_F(LookTest, AShadowFollowsItsCasterWhenOnlyTheCasterMoves) {
    // The shadow map is kept while nothing moves; a caster that moves must redraw it.
    ground();
    box("Box", "Paint", {0.8f, 0.2f, 0.1f, 1}, {0, 1, 0}, {2, 2, 2});
    s.find("Sun")->transform().setEuler({30, 90, 0});
    SceneObject* b = s.find("Box");
    rt.addStageHook(Stage::Input, [&] {
        if (rt.time().frameCount() == 3) b->transform().setPosition({0, 1, 4});
    });
    Picture p = shoot(5);
    if (p.px.empty()) GTEST_SKIP() << "no offscreen OpenGL here";
    Picture::Rgb now = seen(p, {2.4f, 0, 4}), before = seen(p, {2.4f, 0, 0}), lit = seen(p, {2.4f, 0, 7.5f});
    EXPECT_LT(now.sum(), lit.sum() * 0.8) << now.sum() << " vs " << lit.sum();
    EXPECT_GT(before.sum(), lit.sum() * 0.9) << before.sum() << " vs " << lit.sum();
}

TEST_F(LookTest, EachCascadeRedrawsWhenOnlyACasterInsideItMoves) {
    // Two cascades, each kept while its own casters stand still: a box moving in one must
    // move its shadow there and leave the other box's shadow where it was.
    box("Ground", "Ground", {0.7f, 0.7f, 0.7f, 1}, {0, 0, 20}, {140, 1, 140}, "plane");
    box("Near", "Paint", {0.8f, 0.2f, 0.1f, 1}, {0, 1, 0}, {2, 2, 2});
    box("Far", "Paint", {0.8f, 0.2f, 0.1f, 1}, {0, 1, 28}, {2, 2, 2});
    s.find("Sun")->transform().setEuler({30, 90, 0});
    renderSettings().quality = 1;
    struct Case {
        const char* moved;
        float from, to, still;
    };
    for (Case c : {Case{"Near", 0, 4, 28}, Case{"Far", 28, 22, 0}}) {
        SCOPED_TRACE(c.moved);
        s.find("Near")->transform().setPosition({0, 1, 0});
        s.find("Far")->transform().setPosition({0, 1, 28});
        SceneObject* moved = s.find(c.moved);
        int frame = 0;
        int hook = rt.addStageHook(Stage::Input, [&, c] {
            if (++frame == 3) moved->transform().setPosition({0, 1, c.to});
        });
        Picture p = shoot(5);
        rt.removeStageHook(hook);
        if (p.px.empty()) GTEST_SKIP() << "no offscreen OpenGL here";
        Picture::Rgb lit = seen(p, {2.4f, 0, c.to + 3.5f});
        Picture::Rgb now = seen(p, {2.4f, 0, c.to}), before = seen(p, {2.4f, 0, c.from}),
                     other = seen(p, {2.4f, 0, c.still});
        EXPECT_LT(now.sum(), lit.sum() * 0.8) << now.sum() << " vs " << lit.sum();
        EXPECT_GT(before.sum(), lit.sum() * 0.9) << before.sum() << " vs " << lit.sum();
        EXPECT_LT(other.sum(), lit.sum() * 0.8) << other.sum() << " vs " << lit.sum();
    }
}

TEST_F(LookTest, TheSkyIsDeepBlueAtTheTopAndPaleAtTheHorizonWithASunDisc) {
    cam->transform().setPosition({0, 1, 0});
    cam->transform().setEuler({-20, 0, 0}); // looking a little up, along +z
    // The sun 10 degrees up, straight ahead of the camera: it shines back along -z.
    s.find("Sun")->transform().setEuler({10, 180, 0});
    SHOOT(p);
    Picture::Rgb top = p.at(kW / 4, 2), low = p.at(kW / 4, kH - 3);
    EXPECT_GT(top.b - top.r, low.b - low.r + 20); // more saturated blue overhead
    EXPECT_GT(low.sum(), top.sum());              // paler at the horizon
    int sx = 0, sy = 0;
    project(cam->transform().position() + Vec3{0, std::sin(10 * kDeg2Rad), std::cos(10 * kDeg2Rad)} * 100, sx,
            sy);
    Picture::Rgb disc = p.at(sx, sy);
    EXPECT_GT(disc.sum(), 720); // the sun's disc, near white
}

TEST_F(LookTest, ALitHeadlampOutshinesTheBodyAndItsSpotLightsTheGround) {
    ground();
    box("Body", "Body", {0.35f, 0.35f, 0.38f, 1}, {0, 1, 0}, {2, 2, 2});
    MeshRenderer& lamp =
        box("Lamp", "Lamp", {0.35f, 0.35f, 0.38f, 1}, {0.5f, 1.2f, -1.05f}, {0.5f, 0.3f, 0.1f});
    lamp.material->emissionColor = {1, 0.95f, 0.8f, 1};
    lamp.material->setEmission(true);
    auto& beam = s.createObject("Beam");
    Light& spot = beam.add<Light>();
    spot.kind = LightType::Spot;
    spot.intensity = 3;
    spot.range = 12;
    spot.spotAngle = 40;
    beam.transform().setPosition({-2.5f, 1.5f, -2});
    beam.transform().setEuler({60, 0, 0});         // down onto the ground ahead
    s.find("Sun")->get<Light>()->intensity = 0.2f; // dusk
    SHOOT(p);
    Picture::Rgb lampPx = seen(p, {0.5f, 1.2f, -1.11f}), bodyPx = seen(p, {-0.3f, 0.6f, -1.01f});
    EXPECT_GT(lampPx.sum(), bodyPx.sum() + 150);
    // Where the beam lands (1.5 m ahead of its lamp, 60 degrees down) against outside it.
    Picture::Rgb inBeam = seen(p, {-2.5f, 0, -1.13f}), outside = seen(p, {2.8f, 0, -2.5f});
    EXPECT_GT(inBeam.sum(), outside.sum() + 60);
}

TEST_F(LookTest, ALabelsTextIsDrawnWhereTheLabelIs) {
    auto& panel = s.createObject("Panel");
    Image& bg = panel.add<Image>();
    bg.position = {960, 540, 0};
    bg.size = {1920, 1080};
    bg.color = {0.05f, 0.05f, 0.08f, 1};
    auto& label = s.createObject("Label", &panel);
    Text& t = label.add<Text>();
    t.text = "TRUCK";
    t.fontSize = 120;
    t.position = {480, 800, 0}; // upper left quarter
    SHOOT(p);
    // Bright text pixels inside the label's box, none elsewhere.
    auto brightIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += p.at(x, y).sum() > 450;
        return n;
    };
    int label_ = brightIn(kW / 4 - 40, kH / 4 - 15, kW / 4 + 40, kH / 4 + 15);
    EXPECT_GT(label_, 40);
    EXPECT_EQ(brightIn(kW / 2, kH / 2, kW, kH), 0);
    EXPECT_EQ(brightIn(0, kH / 2, kW / 2, kH), 0);
}

TEST_F(LookTest, MultisamplingSoftensASlantedEdge) {
    // A white slab across the view, turned so its edge runs slanted across the pixels.
    MeshRenderer& slab = box("Slab", "White", {0, 0, 0, 1}, {0, 2, 4}, {3, 3, 0.2f});
    slab.material->emissionColor = {1, 1, 1, 1};
    slab.material->setEmission(true);
    slab.transform().setEuler({0, 0, 20});
    cam->transform().setPosition({0, 2, -2});
    cam->transform().setEuler({0, 0, 0});
    s.find("Sun")->get<Light>()->intensity = 0;
    // Pixels between the slab's white and the sky behind it, along the edge.
    auto between = [&](const Picture& p) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 1; x < kW - 1; ++x) {
                Picture::Rgb a = p.at(x - 1, y), b = p.at(x + 1, y), c = p.at(x, y);
                bool edge = std::abs(a.sum() - b.sum()) > 80;
                if (edge && c.r > std::min(a.r, b.r) + 12 && c.r < std::max(a.r, b.r) - 12) ++n;
            }
        return n;
    };
    renderSettings().overridePreset = true;
    renderSettings().preset = {1024, 1, 0, 1.0f, 30};
    Picture hard = shoot();
    if (hard.px.empty()) GTEST_SKIP() << "no offscreen OpenGL here";
    renderSettings().overridePreset = false;
    renderSettings().quality = 2;
    Picture soft = shoot();
    EXPECT_GT(between(soft), between(hard) + 40) << between(soft) << " vs " << between(hard);
}

// Culling must use the scaled bounds: long or tall scaled boxes whose centres sit outside the
// view still show the part that reaches into it, and a box wholly outside is left out.
TEST_F(LookTest, ScaledMeshesAreCulledByTheirScaledBounds) {
    struct Case {
        const char* what;
        Vec3 pos, scale;
        Vec3 seenAt; // a point of the box inside the view
    } cases[] = {
        {"long along x, centre far right", {40, 0.5f, 5}, {80, 1, 1}, {2, 0.5f, 5}},
        {"tall, centre high above", {0, 40, 6}, {1, 80, 1}, {0, 2, 6}},
        {"deep along z, centre behind the camera", {-2, 0.5f, -40}, {1, 1, 90}, {-2, 0.5f, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshRenderer& bar = box("Bar", "Red", {0.9f, 0.05f, 0.05f, 1}, c.pos, c.scale);
        SHOOT(p);
        Picture::Rgb px = seen(p, c.seenAt);
        EXPECT_GT(px.r, 2 * px.g + 20) << px.r << "," << px.g << "," << px.b;
        destroy(bar.object());
        rt.frame(1.0 / 60);
    }
}

// The on-screen layer over a black backdrop: what is drawn where.
struct UiLookTest : LookTest {
    void SetUp() override {
        LookTest::SetUp();
        auto& back = s.createObject("Backdrop");
        Image& bg = back.add<Image>();
        bg.position = {960, 540, 0};
        bg.size = {1920, 1080};
        bg.color = {0, 0, 0, 1};
    }
    Button& button(const std::string& name, const std::string& icon, Vec3 pos, Vec2 size) {
        Button& b = s.createObject(name).add<Button>();
        b.icon = icon;
        b.position = pos;
        b.size = size;
        b.color = {0.12f, 0.15f, 0.19f, 1};
        return b;
    }
    // Reference pixels (from the bottom left) to the picture's pixels (from the top left).
    static int px(float x) { return int(x * kW / 1920); }
    static int py(float y) { return int((1080 - y) * kH / 1080); }
    // Near-white pixels in a box given in reference pixels.
    static int white(const Picture& p, float x0, float y0, float x1, float y1) {
        int n = 0;
        for (int y = py(y1); y < py(y0); ++y)
            for (int x = px(x0); x < px(x1); ++x)
                n += p.at(x, y).sum() > 600;
        return n;
    }
};

TEST_F(UiLookTest, AnIconIsDrawnInsideItsButtonFromTheFirstFrameAndAnUnknownOneNotAtAll) {
    button("Engine", "engine", {480, 540, 0}, {480, 480});
    button("Typo", "engnie", {1440, 540, 0}, {480, 480});
    Picture p = shoot(1); // the window's very first picture
    if (p.px.empty()) GTEST_SKIP() << "no offscreen OpenGL here";
    int inside = white(p, 300, 360, 660, 720);
    EXPECT_GT(inside, 150);                          // the white pictogram fills its middle
    EXPECT_EQ(white(p, 240, 300, 720, 780), inside); // and nothing spills past the button
    EXPECT_EQ(white(p, 1200, 300, 1680, 780), 0);    // a misspelt icon draws nothing
}

TEST_F(UiLookTest, ADirectionArrowSitsBesideItsGlyphInAWideButton) {
    // The arrow alone fills the right part of a wide button; the glyph the left part.
    button("RopeDown", "rope_down", {960, 540, 0}, {1200, 480});
    SHOOT(p);
    int left = white(p, 360, 300, 900, 780), right = white(p, 1020, 300, 1560, 780);
    EXPECT_GT(left, 60);
    EXPECT_GT(right, 60);
    // The arrow points down: its head, the wider end, is in the lower half.
    EXPECT_GT(white(p, 1020, 300, 1560, 540), white(p, 1020, 540, 1560, 780));
}

TEST_F(UiLookTest, ATurnedSpriteTurnsItsPictogram) {
    // An up arrow turned a quarter counter-clockwise points left: its head on the left.
    Image& needle = s.createObject("Needle").add<Image>();
    needle.sprite = "arrow_up";
    needle.position = {960, 540, 0};
    needle.size = {600, 600};
    needle.color = {1, 1, 1, 1};
    needle.rotation = 90;
    SHOOT(p);
    int left = white(p, 660, 240, 960, 840), right = white(p, 960, 240, 1260, 840);
    EXPECT_GT(left, right + 40) << left << " vs " << right;
}

TEST_F(UiLookTest, APanelShownLaterCoversTheButtonUnderIt) {
    button("Quit", "close", {960, 540, 0}, {480, 480});
    Image& panel = s.createObject("Panel").add<Image>();
    panel.position = {960, 540, 0};
    panel.size = {1200, 800};
    panel.color = {0.9f, 0.22f, 0.2f, 1};
    SHOOT(p);
    // The panel's red where the button and its white cross would be.
    Picture::Rgb c = p.at(px(960), py(540));
    EXPECT_GT(c.r, 200);
    EXPECT_LT(c.g, 90);
    EXPECT_EQ(white(p, 720, 300, 1200, 780), 0);
    // And the touch goes to the panel, not to the button drawn under it.
    UiList list;
    list.update(rt);
    UiCanvas canvas = UiCanvas::forWindow(kW, kH);
    EXPECT_EQ(list.hit({float(px(960)), float(py(540))}, canvas), nullptr);
}

TEST(Icons, EveryIconTheShippedScenesNameIsOne) {
    namespace fs = std::filesystem;
    int seen = 0;
    for (const auto& f : fs::recursive_directory_iterator(fs::path(HY_SOURCE_DIR) / "scenes")) {
        if (f.path().extension() != ".json") continue;
        std::ifstream in(f.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        static const std::regex named("\"(icon|sprite)\"\\s*:\\s*\"([^\"]*)\"");
        for (std::sregex_iterator m(text.begin(), text.end(), named), end; m != end; ++m) {
            ++seen;
            EXPECT_TRUE(isIconName((*m)[2].str())) << f.path().filename() << ": " << (*m)[2];
        }
    }
    EXPECT_GT(seen, 50);
}

} // namespace
