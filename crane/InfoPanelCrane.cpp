#include "crane/InfoPanelCrane.h"

#include <algorithm>
#include <cstdio>

#include <cmath>
#include <string>

namespace {

const hy::Color kWhite = hy::Color::bytes(255, 255, 255, 255);
const hy::Color kGreen = hy::Color::bytes(0, 255, 2, 255);

// A widget left unset is skipped, here and in both show overloads, so a panel may have only some
// of its parts.
void setText(hy::Text* t, std::string s) {
    if (t) t->text = std::move(s);
}
// A missing label counts as no match, so with one of the three unset the zero flag stays false.
bool reads(const hy::Text* t, const char* s) {
    return t && t->text == s;
}
void show(hy::Image* i, bool on) {
    if (i) i->shown = on;
}
void show(hy::Text* t, bool on) {
    if (t) t->shown = on;
}

} // namespace

HY_REGISTER(InfoPanelCrane) {
    t.field("panelCraneIm", &InfoPanelCrane::panelCraneIm)
        .field("panelCraneRot", &InfoPanelCrane::panelCraneRot)
        .field("panelArrowPos1", &InfoPanelCrane::panelArrowPos1)
        .field("panelArrowPos2", &InfoPanelCrane::panelArrowPos2)
        .field("panelCraneImage", &InfoPanelCrane::panelCraneImage)
        .field("panelCraneBot", &InfoPanelCrane::panelCraneBot)
        .field("rotZ", &InfoPanelCrane::rotZ)
        .field("speesRotation", &InfoPanelCrane::speesRotation)
        .field("textRotation", &InfoPanelCrane::textRotation)
        .field("textPosition1", &InfoPanelCrane::textPosition1)
        .field("meterArrowPos1", &InfoPanelCrane::meterArrowPos1)
        .field("arrowPos1", &InfoPanelCrane::arrowPos1)
        .field("speesArrowPos1", &InfoPanelCrane::speesArrowPos1)
        .field("textPosition2", &InfoPanelCrane::textPosition2)
        .field("meterArrowPos2", &InfoPanelCrane::meterArrowPos2)
        .field("arrowPos2", &InfoPanelCrane::arrowPos2)
        .field("speesArrowPos2", &InfoPanelCrane::speesArrowPos2)
        .field("OnOffHoohIndicator_Bool", &InfoPanelCrane::OnOffHoohIndicator_Bool)
        .field("panelCrane_Script", &InfoPanelCrane::panelCrane_Script)
        .field("IconPanelPrane_Bool", &InfoPanelCrane::IconPanelPrane_Bool)
        .field("textStartCrane", &InfoPanelCrane::textStartCrane)
        .field("startCraneText_Bool", &InfoPanelCrane::startCraneText_Bool)
        .field("textLimiter", &InfoPanelCrane::textLimiter);
    t.handler("IndicatorCraneRot", &InfoPanelCrane::IndicatorCraneRot)
        .handler("IndicatorCranePos1", &InfoPanelCrane::IndicatorCranePos1)
        .handler("IndicatorCranePos2", &InfoPanelCrane::IndicatorCranePos2)
        .handler("InMeter", &InfoPanelCrane::InMeter)
        .handler("OnOffHoohIndicator", &InfoPanelCrane::OnOffHoohIndicator)
        .handler("PanelCrane", &InfoPanelCrane::PanelCrane)
        .handler("IconPanelCrane", &InfoPanelCrane::IconPanelCrane)
        .handler("StartCraneText", &InfoPanelCrane::StartCraneText);
}

void InfoPanelCrane::onFrame() {
    OnOffHoohIndicator();
}

void InfoPanelCrane::IndicatorCraneRot() {
    if (panelCraneRot) {
        panelCraneRot->rotation = rotZ;
        // Green only near a whole turn: the half-angle sine is what the orientation holds.
        float qz = hy::Quat::axisAngle({0, 0, 1}, panelCraneRot->rotation).z;
        // At 0.01 the limit is about 1.15 degrees either side of a whole turn: 1 degree gives
        // 0.0087 and green, 2 degrees give 0.0175 and white.
        panelCraneRot->color = (qz >= 0.01f || qz <= -0.01f) ? kWhite : kGreen;
    }
    // Cut toward zero: 359.9 reads "359" and anything between -1 and 1 reads "0". Going through an
    // integer keeps a minus sign off that zero.
    setText(textRotation, std::to_string(static_cast<long long>(std::trunc(rotZ))));
}

void InfoPanelCrane::IndicatorCranePos1() {
    // Drawn before the clamp, so a marker pushed past its bound shows one step beyond it.
    if (panelArrowPos1) panelArrowPos1->position = {arrowPos1, 39.8f, 0};
    // The field itself is pulled back, so the next change starts from the bound: 209 becomes
    // 208.3227.
    arrowPos1 = hy::clamp(arrowPos1, 113.6892f, 208.3227f);
    // Prints the counter as it stands. InMeter has to run first if a number past its range is to
    // appear clamped.
    setText(textPosition1, std::to_string(meterArrowPos1));
}

void InfoPanelCrane::IndicatorCranePos2() {
    // Draws before clamping, like the first marker, but moves along y at a fixed x.
    if (panelArrowPos2) panelArrowPos2->position = {270.78f, arrowPos2, 0};
    arrowPos2 = hy::clamp(arrowPos2, 23.9f, 87.3f);
    setText(textPosition2, std::to_string(meterArrowPos2));
}

// Clamps before choosing colours, so a counter of -3 becomes 0 and turns its marker green.
void InfoPanelCrane::InMeter() {
    meterArrowPos1 = hy::clamp(meterArrowPos1, 0, 1670);
    meterArrowPos2 = hy::clamp(meterArrowPos2, 0, 1720);
    if (panelArrowPos1) panelArrowPos1->color = meterArrowPos1 != 0 ? kWhite : kGreen;
    if (panelArrowPos2) panelArrowPos2->color = meterArrowPos2 != 0 ? kWhite : kGreen;
}

void InfoPanelCrane::OnOffHoohIndicator() {
    // The labels, not the numbers: a slew of 360 degrees reads "360" and does not count.
    OnOffHoohIndicator_Bool =
        reads(textRotation, "0") && reads(textPosition1, "0") && reads(textPosition2, "0");
}

void InfoPanelCrane::PanelCrane() {
    show(panelCraneIm, panelCrane_Script);
    show(panelCraneRot, panelCrane_Script);
    show(panelArrowPos1, panelCrane_Script);
    show(panelArrowPos2, panelCrane_Script);
    show(textRotation, panelCrane_Script);
    show(textPosition1, panelCrane_Script);
    show(textPosition2, panelCrane_Script);
    show(textStartCrane, panelCrane_Script);
    show(textLimiter, panelCrane_Script);
    panelCrane_Script = !panelCrane_Script;
}

// Has its own flag, so these two images switch independently of the rest of the panel.
void InfoPanelCrane::IconPanelCrane() {
    show(panelCraneImage, IconPanelPrane_Bool);
    show(panelCraneBot, IconPanelPrane_Bool);
    IconPanelPrane_Bool = !IconPanelPrane_Bool;
}

// The flag starts true, so the first call writes "D", the second "P", and so on in turn.
void InfoPanelCrane::StartCraneText() {
    if (startCraneText_Bool) {
        setText(textStartCrane, "D");
        startCraneText_Bool = false;
    } else {
        setText(textStartCrane, "P");
        startCraneText_Bool = true;
    }
}

void InfoPanelCrane::ShowLimiter(float loadKg, float radius, float percent) {
    if (!textLimiter) return;
    char line[64];
    std::snprintf(line, sizeof line, "%.1f t  %.1f m  %.0f %%", loadKg / 1000, radius,
                  std::min(percent, 999.0f));
    textLimiter->text = line;
    textLimiter->color = percent >= 100  ? hy::Color{1, 0.2f, 0.15f, 1}
                         : percent >= 90 ? hy::Color{1, 0.75f, 0.1f, 1}
                                         : hy::Color{1, 1, 1, 1};
}
