// The local test ads as a player meets them: marked as test ads, the game paused under a
// full-screen ad when the option asks for it, the facade's rewarded video counting down
// before it can be closed.

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"
#include "platform/sdk/LocalAds.h"
#include "platform/sdk/LocalConsent.h"
#include "platform/sdk/LocalMediation.h"
#include "platform/sdk/LocalScreens.h"
#include "platform/sdk/Settings.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace hy;

class LocalAdScreens : public ::testing::Test {
  protected:
    void SetUp() override {
        log::clearLines();
        prefs().open(":memory:");
        settings().set("localServices.consent.status", "notrequired"); // no consent to ask here
        localConsent().reset();
        rt.frame(1.0 / 60); // the service resets run before the first frame
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.frame(1.0 / 60);
    }
    std::shared_ptr<InterstitialAd> loadedInterstitial() {
        std::shared_ptr<InterstitialAd> ad;
        localAds().loadInterstitial(
            "unit", [&](std::shared_ptr<InterstitialAd> a, std::optional<AdError>) { ad = a; });
        frames(1);
        return ad;
    }
    static SceneObject* panel(const std::string& name) {
        SceneObject* root = runtime().persistentScene().find("LocalServices");
        return root ? root->child(name) : nullptr;
    }
    static bool marked(const std::string& name) {
        SceneObject* p = panel(name);
        SceneObject* m = p ? p->child("TestMark") : nullptr;
        return m && m->get<Text>() && m->get<Text>()->text == "TEST AD";
    }
    Runtime rt;
};

TEST_F(LocalAdScreens, EveryTestAdIsMarkedOnScreen) {
    auto banner = localAds().createBanner("unit", AdSize::banner(), AdPosition::Top);
    banner->load({});
    frames(1);
    EXPECT_TRUE(marked("TestBanner"));

    auto inter = loadedInterstitial();
    ASSERT_TRUE(inter);
    inter->show();
    EXPECT_TRUE(marked("TestAd"));
    localAds().close();

    localFacade().showBanner(FacadeBannerPosition::Bottom, FacadeBannerType::Banner, nullptr);
    EXPECT_TRUE(marked("FacadeBanner"));
    localFacade().showInterstitial(nullptr);
    EXPECT_TRUE(marked("FacadeAd"));
    // Both facade ads use the name FacadeAd. The interstitial is closed first, so that its mark
    // cannot satisfy the next check.
    localFacade().closeInterstitial("local");
    localFacade().showRewardedVideo(nullptr);
    EXPECT_TRUE(marked("FacadeAd"));
}

TEST_F(LocalAdScreens, AFullScreenAdPausesTheGameOnlyWhenAskedAndGivesBackWhatItFound) {
    struct Case {
        bool option;
        float scaleBefore, volumeBefore;
        float scaleDuring, volumeDuring;
    } cases[] = {
        {false, 1, 1, 1, 1},   // the option is off: the game runs on under the ad
        {true, 1, 0.8f, 0, 0}, // paused and muted while it shows
        {true, 0, 0, 0, 0},    // over a paused game: closing does not resume it
    };
    // The 0.8 row proves that closing restores the volume it found: a close that simply set 1
    // would fail it.
    for (const Case& c : cases) {
        localAds().setPauseWhileFullScreen(c.option);
        time().setScale(c.scaleBefore);
        setListenerVolume(c.volumeBefore);
        auto ad = loadedInterstitial();
        ASSERT_TRUE(ad);
        ad->show();
        EXPECT_EQ(time().scale(), c.scaleDuring);
        EXPECT_EQ(listenerVolume(), c.volumeDuring);
        localAds().close();
        EXPECT_EQ(time().scale(), c.scaleBefore);
        EXPECT_EQ(listenerVolume(), c.volumeBefore);
        // In the last row scale and volume are 0 before, during and after, so only this flag shows
        // that the ad let go of the pause.
        EXPECT_FALSE(localAds().holdsGamePaused());
    }
}

TEST_F(LocalAdScreens, AnAdThatFailsToOpenDoesNotPause) {
    localAds().setPauseWhileFullScreen(true);
    auto ad = loadedInterstitial();
    // Armed between load and show: the ad itself loads, and only its opening fails.
    localAds().failNextOpen(AdFormat::Interstitial, "busy");
    ad->show();
    EXPECT_EQ(time().scale(), 1);
    EXPECT_FALSE(localAds().holdsGamePaused());
}

TEST_F(LocalAdScreens, TheFacadeVideoCountsDownBeforeItCanBeClosed) {
    localFacade().setRewardedCountdown(3);
    // Empty until the facade answers, which tells "no answer yet" apart from "closed unwatched".
    std::optional<bool> watched;
    localFacade().showRewardedVideo([&](bool done, std::string) { watched = done; });
    SceneObject* video = panel("FacadeAd");
    ASSERT_TRUE(video);
    EXPECT_EQ(localscreen::detail("FacadeAd"), "Video ends in 3 s");
    EXPECT_FALSE(video->child("Button0")) << "no close control while the video runs";

    // 61 frames are about 1.02 s, leaving 1.98 s of the 3, shown rounded up as 2. The extra frame
    // keeps the check off the exact second boundary.
    frames(61); // a little over one second
    EXPECT_EQ(localscreen::detail("FacadeAd"), "Video ends in 2 s");
    EXPECT_FALSE(video->child("Button0"));

    // 181 frames in all, about 3.02 s, just past the countdown.
    frames(120);
    EXPECT_EQ(localscreen::detail("FacadeAd"), "Video watched - press Close");
    SceneObject* close = video->child("Button0");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->get<Button>()->label, "Close");
    // A click is a press followed by a release; the result is read after one more frame.
    close->get<Button>()->press();
    close->get<Button>()->release();
    frames(1);
    EXPECT_EQ(watched, std::optional<bool>(true));
    EXPECT_EQ(localFacade().onScreen(), LocalMediationFacade::OnScreen::None);
}

TEST_F(LocalAdScreens, ADialogTakesEveryTouchUntilItIsAnswered) {
    // A menu button below the dialog and one at the window's edge (a wide window).
    auto& bar = rt.scene().createObject("Settings").add<Button>();
    bar.position = {960, 100, 0};
    bar.size = {200, 120};
    bool chose = false;
    localscreen::show("ConsentForm", localscreen::Area::Dialog, "Ads and your data",
                      {{"Consent", [&] { chose = true; }}});
    frames(1);
    UiList list;
    list.update(rt);
    for (float w : {1920.0f, 2560.0f}) {
        UiCanvas canvas = UiCanvas::forWindow(w, 1080);
        Vec2 barAt = canvas.place(bar.position, Anchor::Bottom);
        EXPECT_EQ(list.hit(barAt, canvas), nullptr) << w;
        EXPECT_EQ(list.hit({2, 2}, canvas), nullptr) << w;
        Component* answer = list.hit(canvas.whole().place({960, 370, 0}, Anchor::Center), canvas);
        ASSERT_NE(answer, nullptr) << w;
        EXPECT_EQ(answer->object().name(), "Button0") << w;
    }
    localscreen::hide("ConsentForm");
    frames(1);
    list.update(rt);
    UiCanvas canvas = UiCanvas::forWindow(1920, 1080);
    EXPECT_EQ(list.hit(canvas.place(bar.position, Anchor::Bottom), canvas), &bar);
    EXPECT_FALSE(chose);
}

} // namespace
