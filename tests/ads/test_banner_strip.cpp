// The banner's strip at the top of the window: while it is reserved, no element of any
// shipped scene reaches into it (panels that are shown later included), at a laptop's, a
// monitor's and a wide phone's window; full-window backdrops (a panel's dim) pass under it.

#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene_io/SceneLibrary.h"
#include "platform/sdk/LocalAds.h"
#include "platform/sdk/LocalConsent.h"
#include "platform/sdk/Settings.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool drawn(const hy::UiElement& e) {
    if (e.kind == hy::UiKind::Image) return static_cast<hy::Image*>(e.component)->shown;
    if (e.kind == hy::UiKind::Text) {
        auto* t = static_cast<hy::Text*>(e.component);
        return t->shown && !t->text.empty();
    }
    return true;
}

struct BannerStrip : ::testing::Test {
    hy::SceneLibrary lib;
    hy::Runtime rt;
    void SetUp() override {
        hy::prefs().open(":memory:");
        // No consent to ask: the banner's requests go out at once.
        hy::setDataDir(::testing::TempDir() + "/hy-banner-strip");
        hy::settings().set("localServices.consent.status", "notrequired");
        hy::localConsent().reset();
        lib.addFolder(std::string(HY_SOURCE_DIR) + "/scenes");
        lib.registerWith(rt);
    }
    void TearDown() override {
        hy::reserveTopStrip(0);
        hy::setDataDir("");
    }
    // Elements (active or not) that reach into the window's top `band` pixels.
    std::vector<std::string> inTopBand(const hy::UiList& list, const hy::UiCanvas& c, float band) {
        std::vector<std::string> out;
        for (const hy::UiElement& e : list.elements()) {
            if (e.overlay || !drawn(e)) continue;
            hy::UiRect r = hy::UiList::rectOf(e, c);
            bool backdrop = r.x0 <= 0 && r.x1 >= c.width && r.y0 <= 0 && r.y1 >= c.height;
            if (!backdrop && r.y0 < band - 0.5f && r.y1 > 0) out.push_back(e.component->object().path());
        }
        return out;
    }
};

TEST_F(BannerStrip, EveryScenesTopRowMovesBelowTheBanner) {
    const struct { float w, h; } windows[] = {{1280, 720}, {1920, 1080}, {2400, 1080}};
    for (const char* scene :
         {"giris", "Garage", "oyun", "oyunmap2", "oyun2", "traktor", "vinc", "dozer", "kepce"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(rt.loadSceneNow(scene));
        rt.frame(1.0 / 60);
        hy::UiList list;
        list.update(rt);
        for (auto [w, h] : windows) {
            SCOPED_TRACE(std::to_string(int(w)) + "x" + std::to_string(int(h)));
            hy::reserveTopStrip(0);
            const float band = 100 * hy::UiCanvas::forWindow(w, h).scale;
            // Without the banner the top row is up there (so the check below means something).
            EXPECT_FALSE(inTopBand(list, hy::UiCanvas::forWindow(w, h), band).empty());
            hy::reserveTopStrip(100);
            hy::UiCanvas c = hy::UiCanvas::forWindow(w, h);
            EXPECT_NEAR(c.top, band, 0.01f);
            EXPECT_EQ(inTopBand(list, c, c.top), std::vector<std::string>{});
        }
    }
}

TEST_F(BannerStrip, TheBannerReservesItsStripOnlyWhileItShows) {
    hy::localAds().reset();
    auto view = hy::localAds().createBanner("unit", hy::AdSize::banner(), hy::AdPosition::Top);
    view->load({});
    EXPECT_EQ(hy::reservedTopStrip(), 0); // not before it has loaded
    rt.frame(1.0 / 60);
    rt.frame(1.0 / 60);
    ASSERT_TRUE(hy::localAds().bannerDisplayed());
    EXPECT_EQ(hy::reservedTopStrip(), 100);
    // The banner sits in the strip: at the top edge, within its height, over the whole window.
    hy::UiList list;
    list.update(rt);
    hy::UiCanvas c = hy::UiCanvas::forWindow(2400, 1080);
    bool found = false;
    for (const hy::UiElement& e : list.elements())
        if (e.component->object().name() == "TestBanner" && e.kind == hy::UiKind::Image) {
            found = true;
            EXPECT_TRUE(e.overlay);
            hy::UiRect r = hy::UiList::rectOf(e, c);
            EXPECT_NEAR(r.y0, 0, 0.5f);
            EXPECT_NEAR(r.y1, c.top, 0.5f);
        }
    EXPECT_TRUE(found);
    view->hide();
    EXPECT_EQ(hy::reservedTopStrip(), 0);
    view->show();
    EXPECT_EQ(hy::reservedTopStrip(), 100);
    view->destroy();
    EXPECT_EQ(hy::reservedTopStrip(), 0);
}

} // namespace
