#pragma once
// The crane's on-screen instrument panel: slewing indicator, telescope and boom markers
// with their counters, and the mode letter. The crane controller drives it.

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"
#include "vehicles/CraneLinks.h"

class InfoPanelCrane : public CranePanelLink {
    HY_TYPE(InfoPanelCrane)
  public:
    hy::Image* panelCraneIm = nullptr;
    hy::Image* panelCraneRot = nullptr;
    hy::Image* panelArrowPos1 = nullptr;
    hy::Image* panelArrowPos2 = nullptr;
    hy::Image* panelCraneImage = nullptr;
    hy::Image* panelCraneBot = nullptr;

    float rotZ = 0;          // degrees, never wrapped
    float speesRotation = 0; // degrees per second
    hy::Text* textRotation = nullptr;

    hy::Text* textPosition1 = nullptr;
    int meterArrowPos1 = 0; // kept in [0, 1670]
    float arrowPos1 = 0;    // kept in [113.6892, 208.3227]
    float speesArrowPos1 = 0;

    hy::Text* textPosition2 = nullptr;
    int meterArrowPos2 = 0; // kept in [0, 1720]
    float arrowPos2 = 0;    // kept in [23.9, 87.3]
    float speesArrowPos2 = 0;

    bool OnOffHoohIndicator_Bool = false;

  private:
    bool panelCrane_Script = true;
    bool IconPanelPrane_Bool = true;

  public:
    hy::Text* textStartCrane = nullptr;

  private:
    bool startCraneText_Bool = true;

  public:
    // The rated-capacity limiter's line: load, radius and % of the rating, white below
    // 90 %, amber from 90 %, red from 100 %.
    hy::Text* textLimiter = nullptr;
    void ShowLimiter(float loadKg, float radius, float percent);

  public:
    void onFrame() override;

    void IndicatorCraneRot();
    void IndicatorCranePos1();
    void IndicatorCranePos2();
    void InMeter();
    void OnOffHoohIndicator();
    void PanelCrane() override;
    void IconPanelCrane() override;
    void StartCraneText() override;
};
