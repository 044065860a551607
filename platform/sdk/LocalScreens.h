#pragma once
// The on-screen panels of the local services (test ads, the consent dialog, the debug
// writer): objects under the root "LocalServices", which survives scene loads, built from
// the on-screen layer's images, labels and buttons. Each panel is clearly marked as a
// local test screen.

#include "platform/core/Registry.h"

#include <functional>
#include <string>
#include <vector>

namespace hy {

// Carries a panel's button actions; its buttons call `choose` with their index.
class LocalServicePanel : public Component {
    HY_TYPE(LocalServicePanel)
  public:
    void choose(int index);
    std::vector<std::function<void()>> actions;
    int area = 0; // the panel's localscreen::Area
};

namespace localscreen {

struct Choice {
    std::string label;
    std::function<void()> act;
};
enum class Area { FullScreen, TopStrip, Dialog, DebugLine };

// Shows the named panel (replacing one of that name) at "LocalServices/NAME"; its buttons
// are "LocalServices/NAME/Button0", "Button1" ...
void show(const std::string& name, Area area, const std::string& title, std::vector<Choice> choices = {});
// Puts the "TEST AD" badge on the panel (child "TestMark"), so no test ad can pass for a
// real one on screen.
void markTestAd(const std::string& name);
// Replaces the panel's buttons (as `show` makes them).
void setChoices(const std::string& name, std::vector<Choice> choices);
// Replaces the panel's second line (a countdown, a notice).
void setDetail(const std::string& name, const std::string& detail);
void hide(const std::string& name);
bool shown(const std::string& name);
// Text of the panel's title and detail, "" when it is not shown.
std::string title(const std::string& name);
std::string detail(const std::string& name);

} // namespace localscreen
} // namespace hy
