// The on-screen layer's layout, its drawing order as it decides touches, and hold
// buttons that drive the input axes, one finger each.

#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/scene_io/ReplayProbe.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiPointers.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace hy;

namespace {

struct PlaceCase {
    float w, h;
    Vec3 ref;
    Anchor anchor;
    Vec2 expected; // window pixels from the top left
};

TEST(UiCanvas, ScalesUniformlyAndKeepsAnchoredEdges) {
    const PlaceCase cases[] = {
        // Reference size: the point itself, y flipped.
        {1920, 1080, {100, 100, 0}, Anchor::BottomLeft, {100, 980}},
        {1920, 1080, {960, 540, 0}, Anchor::Center, {960, 540}},
        // Half size: everything halves.
        {960, 540, {1800, 1000, 0}, Anchor::TopRight, {900, 40}},
        {960, 540, {960, 540, 0}, Anchor::Center, {480, 270}},
        // A wide window (scale 1 by height): right-anchored keeps its 120 px to the right edge,
        // centred things stay centred, left-anchored keeps its distance to the left.
        {2560, 1080, {1800, 100, 0}, Anchor::BottomRight, {2440, 980}},
        {2560, 1080, {960, 540, 0}, Anchor::Center, {1280, 540}},
        {2560, 1080, {120, 540, 0}, Anchor::Left, {120, 540}},
        // A tall window (scale 0.5 by width): top and bottom anchors keep their edges.
        {960, 1080, {960, 1030, 0}, Anchor::Top, {480, 25}},
        {960, 1080, {960, 50, 0}, Anchor::Bottom, {480, 1055}},
    };
    for (const PlaceCase& c : cases) {
        UiCanvas canvas = UiCanvas::forWindow(c.w, c.h);
        Vec2 p = canvas.place(c.ref, c.anchor);
        EXPECT_NEAR(p.x, c.expected.x, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(p.y, c.expected.y, 0.01f) << c.w << "x" << c.h;
    }
    // Never stretched: a square stays square in a wide window.
    UiRect r = UiCanvas::forWindow(2560, 1080).rect({200, 200, 0}, {120, 120}, Anchor::BottomLeft);
    EXPECT_FLOAT_EQ(r.width(), r.height());
}

struct UiFixture : ::testing::Test {
    Runtime rt;
    Scene& s = rt.scene();
    UiList list;
    UiCanvas canvas = UiCanvas::forWindow(1920, 1080);
    UiPointers pointers;

    Button& button(const std::string& name, Vec3 pos, SceneObject* parent = nullptr) {
        auto& o = s.createObject(name, parent);
        auto& b = o.add<Button>();
        b.position = pos;
        b.size = {120, 120};
        auto& probe = o.add<ReplayProbe>();
        (void)probe;
        return b;
    }
    Image& image(const std::string& name, Vec3 pos, Vec2 size, SceneObject* parent = nullptr) {
        auto& o = s.createObject(name, parent);
        auto& i = o.add<Image>();
        i.position = pos;
        i.size = size;
        i.color = {0, 0, 0, 0.8f};
        return i;
    }
    // Window point of a reference point (the canvas is the reference size).
    static Vec2 at(float x, float y) { return {x, 1080 - y}; }
    void frame() {
        rt.frame(1.0 / 60);
        list.update(rt);
    }
};

TEST_F(UiFixture, ALaterPanelCoversAndBlocksTheButtonsUnderIt) {
    Button& quit = button("Quit", {960, 400, 0});
    Image& panel = image("Question", {960, 540, 0}, {800, 600});
    auto& yesObj = s.createObject("Yes", &panel.object());
    Button& yes = yesObj.add<Button>();
    yes.position = {960, 400, 0}; // right over Quit
    yes.size = {200, 100};
    Image& yesIcon = image("Icon", {960, 400, 0}, {60, 60}, &yesObj);
    (void)yesIcon;
    frame();
    EXPECT_EQ(list.hit(at(960, 400), canvas), &yes);    // its icon belongs to it
    EXPECT_EQ(list.hit(at(960, 700), canvas), nullptr); // the panel covers the rest
    EXPECT_EQ(list.hit(at(100, 100), canvas), nullptr); // nothing there
    panel.object().setActive(false);
    frame();
    EXPECT_EQ(list.hit(at(960, 400), canvas), &quit); // hidden, the question blocks nothing
    panel.object().setActive(true);
    panel.shown = false;
    frame();
    EXPECT_EQ(list.hit(at(960, 700), canvas), nullptr); // a hidden image blocks nothing...
    EXPECT_EQ(list.hit(at(960, 400), canvas), &yes);    // ...but its own buttons still show
}

TEST_F(UiFixture, ChildrenTakeTheAnchorOfTheirParent) {
    Image& bar = image("TopBar", {1800, 1000, 0}, {200, 80});
    bar.anchor = Anchor::TopRight;
    Image& coin = image("Coin", {1750, 1000, 0}, {40, 40}, &bar.object());
    frame();
    ASSERT_EQ(list.elements().size(), 2u);
    EXPECT_EQ(list.elements()[1].component, &coin);
    EXPECT_EQ(list.elements()[1].anchor, Anchor::TopRight);
    UiCanvas wide = UiCanvas::forWindow(2560, 1080);
    EXPECT_NEAR(UiList::rectOf(list.elements()[1], wide).x0, 2560 - 170 - 20, 0.01f);
}

TEST_F(UiFixture, TwoFingersHoldSteeringAndThrottleAtOnce) {
    Button& right = button("Right", {300, 150, 0});
    right.axis = "Horizontal";
    right.axisValue = 1;
    Button& left = button("Left", {150, 150, 0});
    left.axis = "Horizontal";
    left.axisValue = -1;
    Button& gas = button("Gas", {1770, 150, 0});
    gas.axis = "Vertical";
    frame();
    EXPECT_TRUE(pointers.down(1, at(300, 150), list, canvas));
    EXPECT_TRUE(pointers.down(2, at(1770, 150), list, canvas));
    frame();
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), 1);
    EXPECT_FLOAT_EQ(input().axis("Vertical"), 1);
    EXPECT_TRUE(right.held() && gas.held());
    // A third finger on the opposite direction cancels the steering; the keys add in too.
    pointers.down(3, at(150, 150), list, canvas);
    input().setAxis("Vertical", 1);
    frame();
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0);
    EXPECT_FLOAT_EQ(input().axis("Vertical"), 1); // within -1 to 1
    pointers.up(1, at(300, 150), list, canvas);
    pointers.up(3, at(150, 150), list, canvas);
    input().setAxis("Vertical", 0);
    frame();
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0);
    EXPECT_FLOAT_EQ(input().axis("Vertical"), 1);
    // A panel opening over the pedal hides it: the truck stops accelerating.
    gas.object().setActive(false);
    EXPECT_FLOAT_EQ(input().axis("Vertical"), 0);
    EXPECT_FALSE(pointers.down(4, at(1000, 900), list, canvas)); // open world: the camera's
}

TEST_F(UiFixture, AFingerThatSlidesOffReleasesWithoutAClick) {
    Button& b = button("Play", {960, 540, 0});
    b.onClick.push_back({&b.object(), "ReplayProbe", "Count", {}});
    b.onRelease.push_back({&b.object(), "ReplayProbe", "Add", 10});
    auto& probe = *b.object().get<ReplayProbe>();
    frame();
    pointers.down(7, at(960, 540), list, canvas);
    frame();
    pointers.up(7, at(960, 540), list, canvas); // lifted on it: a click
    frame();
    EXPECT_EQ(probe.count, 11);
    pointers.down(7, at(960, 540), list, canvas);
    frame();
    pointers.up(7, at(1500, 900), list, canvas); // slid away: released, no click
    frame();
    EXPECT_EQ(probe.count, 21);
    EXPECT_FALSE(b.held());
}

// The pointer path the window and the replays share: a press lands on what is drawn under
// it, and a drag anywhere else (or with the right button anywhere) turns the view.
struct PointerFixture : UiFixture {
    PointerInput& pi = pointerInput();
    void SetUp() override { pi.setWindowSize(1920, 1080); }
    Vec2 look() const { return {input().axis("Mouse X"), input().axis("Mouse Y")}; }
};

TEST_F(PointerFixture, AClickLandsOnTheButtonAndADragElsewhereTurnsTheView) {
    Button& b = button("Play", {960, 540, 0});
    b.onClick.push_back({&b.object(), "ReplayProbe", "Count", {}});
    auto& probe = *b.object().get<ReplayProbe>();
    frame();
    pi.down(PointerInput::kMouse, at(960, 540));
    pi.move(PointerInput::kMouse, at(1000, 500)); // still on it: no turn
    pi.up(PointerInput::kMouse, at(1000, 500));
    frame();
    EXPECT_EQ(probe.count, 1);
    EXPECT_EQ(look(), (Vec2{0, 0}));
    EXPECT_FALSE(pi.dragging());

    // On the open view: a drag of 30 right and 20 up turns by 0.1 a pixel, for one frame.
    pi.down(PointerInput::kMouse, at(200, 900));
    EXPECT_TRUE(pi.dragging());
    pi.move(PointerInput::kMouse, at(220, 910));
    pi.move(PointerInput::kMouse, at(230, 920));
    frame();
    EXPECT_NEAR(look().x, 3, 1e-4);
    EXPECT_NEAR(look().y, 2, 1e-4);
    frame();
    EXPECT_EQ(look(), (Vec2{0, 0})) << "no movement, no turn";
    pi.up(PointerInput::kMouse, at(960, 540)); // lifted over the button: the drag moved there
    frame();
    EXPECT_EQ(probe.count, 1) << "a drag that ends on a button does not click it";
    frame();

    // The right button turns the view even over a button, and never presses it.
    pi.down(PointerInput::kMouse, at(960, 540), true);
    pi.move(PointerInput::kMouse, at(950, 540));
    pi.up(PointerInput::kMouse, at(950, 540), true);
    frame();
    EXPECT_NEAR(look().x, -1, 1e-4);
    EXPECT_FALSE(b.held());
    EXPECT_EQ(probe.count, 1);
}

TEST_F(PointerFixture, OneFingerHoldsThrottleWhileAnotherTurnsTheView) {
    Button& gas = button("Gas", {1770, 150, 0});
    gas.axis = "Vertical";
    frame();
    pi.down(1, at(1770, 150));
    pi.down(2, at(900, 700));
    pi.move(2, at(880, 700));
    pi.move(1, at(1760, 150)); // a thumb shifting on its pedal turns nothing
    frame();
    EXPECT_FLOAT_EQ(input().axis("Vertical"), 1);
    EXPECT_NEAR(look().x, -2, 1e-4);
    // Focus lost: all let go, the pedal without a click, the turn without a jump.
    pi.move(2, at(800, 700));
    pi.cancelAll();
    frame();
    EXPECT_FLOAT_EQ(input().axis("Vertical"), 0);
    EXPECT_EQ(look(), (Vec2{0, 0}));
    EXPECT_FALSE(pi.isDown(1) || pi.isDown(2));
}

} // namespace
