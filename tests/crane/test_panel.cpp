// The crane panel: readouts, colours, clamps and toggles.

#include "crane/InfoPanelCrane.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

namespace {

// Builds a crane panel in a bare scene and checks what its methods write to the labels, the images
// and the panel's own coordinates and counters. The fixture creates ten child objects and hands
// them to the component, after which each test sets public fields, calls the methods directly and
// compares the widgets. Only the label comparison test runs frames, because the flag it looks at
// is checked after a frame.
const hy::Color kWhite = hy::Color::bytes(255, 255, 255, 255);
// The blue byte is 2, so this is not pure green. Whole colours are compared, so the constant must
// match what the panel paints.
const hy::Color kGreen = hy::Color::bytes(0, 255, 2, 255);

class PanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& o = rt.scene().createObject("Panel");
        p = &o.add<InfoPanelCrane>();
        auto img = [&](const char* n) { return &rt.scene().createObject(n, &o).add<hy::Image>(); };
        auto txt = [&](const char* n, const char* text) {
            auto* t = &rt.scene().createObject(n, &o).add<hy::Text>();
            t->text = text;
            return t;
        };
        p->panelCraneIm = img("Im");
        p->panelCraneRot = img("Rot");
        p->panelArrowPos1 = img("Pos1");
        p->panelArrowPos2 = img("Pos2");
        p->panelCraneImage = img("Icon");
        p->panelCraneBot = img("Bot");
        // The zeros matter: the stow test runs a frame before it has called any readout method, so
        // these are the texts compared first.
        p->textRotation = txt("RotText", "0");
        p->textPosition1 = txt("Pos1Text", "0");
        p->textPosition2 = txt("Pos2Text", "0");
        p->textStartCrane = txt("Letter", "P");
    }
    hy::Runtime rt;
    InfoPanelCrane* p = nullptr;
};

TEST_F(PanelTest, SlewReadoutTruncatesAndColoursNearWholeTurns) {
    struct Case {
        float rotZ;
        const char* text;
        bool green;
    };
    // The text is cut towards zero, so 0.9 and -0.9 both read "0" and -1.5 reads "-1". The colour
    // depends on the uncut angle: 1.0 is green and 1.2 is white although both read "1". 359 is one
    // degree short of a whole turn and green, 358 is two short and white.
    const Case cases[] = {
        {0, "0", true},          {0.9f, "0", true},   {-0.9f, "0", true},  {1.0f, "1", true},
        {-1.5f, "-1", false},    {1.2f, "1", false},  {180, "180", false}, {360, "360", true},
        {-720.5f, "-720", true}, {358, "358", false}, {359, "359", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotZ);
        p->rotZ = c.rotZ;
        p->IndicatorCraneRot();
        EXPECT_EQ(p->textRotation->text, c.text);
        EXPECT_EQ(p->panelCraneRot->color, c.green ? kGreen : kWhite);
        EXPECT_FLOAT_EQ(p->panelCraneRot->rotation, c.rotZ);
        EXPECT_FLOAT_EQ(p->rotZ, c.rotZ); // never wrapped
    }
}

// A marker pushed past its bound is drawn there, then its coordinate is clamped.
TEST_F(PanelTest, MarkersDrawnBeforeClamp) {
    struct Case {
        float in;
        float drawn;
        float stored;
    };
    for (const Case& c : {Case{220, 220, 208.3227f}, Case{100, 100, 113.6892f}, Case{150, 150, 150}}) {
        p->arrowPos1 = c.in;
        p->IndicatorCranePos1();
        // This marker moves along x only. The overshoot lasts for one call: 220 is drawn as it is
        // and stored as 208.3227, which the next call would draw.
        EXPECT_EQ(p->panelArrowPos1->position, (hy::Vec3{c.drawn, 39.8f, 0}));
        EXPECT_FLOAT_EQ(p->arrowPos1, c.stored);
    }
    for (const Case& c : {Case{90, 90, 87.3f}, Case{20, 20, 23.9f}}) {
        p->arrowPos2 = c.in;
        p->IndicatorCranePos2();
        // The second marker moves along y, with x fixed.
        EXPECT_EQ(p->panelArrowPos2->position, (hy::Vec3{270.78f, c.drawn, 0}));
        EXPECT_FLOAT_EQ(p->arrowPos2, c.stored);
    }
}

TEST_F(PanelTest, CountersClampAndColour) {
    struct Case {
        int m1, m2;
        int c1, c2;
    };
    // The two counters have different upper ends, 1670 and 1720, and both stop at 0 below. Each
    // end is overstepped by one, and 5 shows that a value in range is kept.
    for (const Case& c : {Case{-1, 1721, 0, 1720}, Case{1671, -1, 1670, 0}, Case{5, 0, 5, 0}}) {
        p->meterArrowPos1 = c.m1;
        p->meterArrowPos2 = c.m2;
        p->InMeter();
        EXPECT_EQ(p->meterArrowPos1, c.c1);
        EXPECT_EQ(p->meterArrowPos2, c.c2);
        // Green means the counter is 0 after clamping, so an input of -1 also ends up green.
        EXPECT_EQ(p->panelArrowPos1->color, c.c1 ? kWhite : kGreen);
        EXPECT_EQ(p->panelArrowPos2->color, c.c2 ? kWhite : kGreen);
        // The labels are checked after InMeter and then both marker methods have run, so they must
        // show the clamped count, 1670 and not 1671.
        p->IndicatorCranePos1();
        p->IndicatorCranePos2();
        EXPECT_EQ(p->textPosition1->text, std::to_string(c.c1));
        EXPECT_EQ(p->textPosition2->text, std::to_string(c.c2));
    }
}

// The stow condition reads the labels as they stand, including the scene's first texts.
TEST_F(PanelTest, IndicatorComparesLabelTexts) {
    rt.frame(0.1);
    EXPECT_TRUE(p->OnOffHoohIndicator_Bool);
    for (hy::Text* t : {p->textRotation, p->textPosition1, p->textPosition2}) {
        // "00" is the same number as "0" but another text, so the flag must drop. Each label is
        // put back before the next one changes, which proves that any one of them is enough.
        t->text = "00";
        rt.frame(0.1);
        EXPECT_FALSE(p->OnOffHoohIndicator_Bool);
        t->text = "0";
        rt.frame(0.1);
        EXPECT_TRUE(p->OnOffHoohIndicator_Bool);
    }
    // A whole turn colours the readout green, yet its label reads "360", so it does not count as
    // stowed.
    p->rotZ = 360;
    p->IndicatorCraneRot();
    rt.frame(0.1);
    EXPECT_FALSE(p->OnOffHoohIndicator_Bool);
}

TEST_F(PanelTest, Toggles) {
    // The first call leaves the images shown, the second hides them and the third brings the
    // letter back, so an odd number of calls means shown.
    p->PanelCrane();
    for (hy::Image* i : {p->panelCraneIm, p->panelCraneRot, p->panelArrowPos1, p->panelArrowPos2})
        EXPECT_TRUE(i->shown);
    p->PanelCrane();
    for (hy::Image* i : {p->panelCraneIm, p->panelCraneRot, p->panelArrowPos1, p->panelArrowPos2})
        EXPECT_FALSE(i->shown);
    for (hy::Text* t : {p->textRotation, p->textPosition1, p->textPosition2, p->textStartCrane})
        EXPECT_FALSE(t->shown);
    EXPECT_TRUE(p->panelCraneImage->shown); // not part of the panel toggle
    p->PanelCrane();
    EXPECT_TRUE(p->textStartCrane->shown);

    p->IconPanelCrane();
    p->IconPanelCrane();
    EXPECT_FALSE(p->panelCraneImage->shown);
    EXPECT_FALSE(p->panelCraneBot->shown);

    p->StartCraneText();
    EXPECT_EQ(p->textStartCrane->text, "D");
    p->StartCraneText();
    EXPECT_EQ(p->textStartCrane->text, "P");
}

} // namespace
