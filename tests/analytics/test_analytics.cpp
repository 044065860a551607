// Analytics start-up, the two level events, the push token and messages, push notifications.

#include "../ads/AdsFixture.h"
#include "analytics/firebase.h"
#include "analytics/firebasemess.h"
#include "analytics/firebaseslevelup.h"
#include "analytics/firebasestart.h"
#include "analytics/onesignal.h"
#include "platform/sdk/Settings.h"

#include <fstream>

namespace {

using AnalyticsTest = ServicesTest;

// Collection and the session timeout are switched on only if the dependency check reports them
// available; otherwise one error names the status and both stay off.
TEST_F(AnalyticsTest, DependencyCheck) {
    struct Case {
        hy::DependencyStatus result;
        bool on;
        std::vector<std::string> errors;
    } cases[] = {
        {hy::DependencyStatus::Available, true, {}},
        {hy::DependencyStatus::UnavailableUpdaterequired,
         false,
         {"Could not resolve all Firebase dependencies: UnavailableUpdaterequired"}},
    };
    for (const Case& c : cases) {
        hy::log::clearLines();
        // Needed for the second case: collection was enabled by the first, and the check after one
        // frame expects it off again.
        hy::Runtime run;
        hy::localAnalytics().setDependencyResult(c.result);
        auto& fb = run.scene().createObject("Analytics").add<firebase>();
        run.frame(1.0 / 60);
        EXPECT_FALSE(hy::localAnalytics().collectionEnabled()); // the answer comes a frame later
        run.frame(1.0 / 60);
        EXPECT_EQ(hy::localAnalytics().collectionEnabled(), c.on);
        EXPECT_EQ(errorLines(), c.errors);
        EXPECT_EQ(logged("Enabling data collection."), c.on);
        // The timeout is in seconds, so 1800 is half an hour. It must remain unset, not merely
        // zero, when the check fails.
        EXPECT_EQ(hy::localAnalytics().sessionTimeout(), c.on ? std::optional<double>(1800) : std::nullopt);
        // The field is read by name and holds the result in both cases, so a failed check can
        // still be inspected on the component.
        EXPECT_EQ(*hy::getField(fb, "dependencyStatus"), hy::dependencyStatusName(c.result));
    }
}

// Each component reports from its start, which happens once in its life. Switching the object off
// and on again must therefore leave the total at two events.
TEST_F(AnalyticsTest, LevelEventsOncePerStart) {
    auto& o = rt.scene().createObject("Level");
    // The order of adding matters: the checks below expect the level-up event first and the
    // level-start event second.
    o.add<firebaseslevelup>();
    o.add<firebasestart>();
    frames(1);
    o.setActive(false);
    frames(1);
    o.setActive(true);
    frames(1);
    const auto& ev = hy::localAnalytics().events();
    // Stops the test here if the count is wrong, before the events are indexed.
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].name, "level_up");
    ASSERT_EQ(ev[0].params.size(), 2u);
    EXPECT_EQ(ev[0].params[0].name, "level");
    EXPECT_EQ(ev[0].params[0].value, 3);
    // The level number is sent twice, under a general name and under one that includes the level
    // itself, both with the value 3.
    EXPECT_EQ(ev[0].params[1].name, "Level3_Forklift");
    EXPECT_EQ(ev[0].params[1].value, 3);
    EXPECT_EQ(ev[1].name, "level_start");
    EXPECT_EQ(ev[1].params[0].name, "level_name");
    EXPECT_EQ(ev[1].params[0].value, 2);
    EXPECT_EQ(ev[1].params[1].name, "Level2_Forklift");

    // The local service writes one JSON object per line. Comparing parsed values keeps the check
    // independent of key order and spacing.
    std::ifstream in(dir / "analytics.jsonl");
    std::string first;
    ASSERT_TRUE(std::getline(in, first));
    EXPECT_EQ(nlohmann::json::parse(first),
              nlohmann::json::parse(
                  R"({"type":"event","name":"level_up","params":{"level":3,"Level3_Forklift":3}})"));
}

// The wait follows scaled time. Two seconds run, ten pass while paused and three more run, which
// makes five of game time although fifteen have gone by.
TEST_F(AnalyticsTest, PushTokenSubscribedAfterFiveSecondsOfGameTime) {
    rt.scene().createObject("Push").add<firebasemess>();
    frames(1);
    // Arrives before the subscription and must be dropped, not stored and handed over later.
    hy::localPush().deliverToken("early-token");
    frames(60 * 2);
    hy::time().setScale(0); // paused: the wait does not move
    frames(60 * 10);
    hy::localPush().deliverToken("paused-token");
    frames(1);
    EXPECT_EQ(hy::localAttribution().pushToken(), std::nullopt);
    hy::time().setScale(1);
    // The extra frame takes the wait past the five-second mark, so the subscription exists before
    // the next token arrives.
    frames(60 * 3 + 1);
    hy::localPush().deliverToken("secret-token-123");
    frames(1);
    EXPECT_EQ(hy::localAttribution().pushToken(), std::optional<std::string>("secret-token-123"));
    EXPECT_TRUE(logged("Push token handed to attribution."));
    // The three test tokens share the text "token-", so one search covers them all. The permitted
    // log message has a space after "token" and does not match.
    for (auto& l : hy::log::lines())
        EXPECT_EQ(l.text.find("token-"), std::string::npos) << l.text;
    // Kept for the owner only.
    auto perms = std::filesystem::status(dir / "attribution.jsonl").permissions();
    // Masking isolates a single permission bit, so the checks ignore the owner's rights and
    // concern reading alone.
    EXPECT_EQ(perms & std::filesystem::perms::others_read, std::filesystem::perms::none);
    EXPECT_EQ(perms & std::filesystem::perms::group_read, std::filesystem::perms::none);
}

// A first frame alone does not make messages appear in the log; start() has to be called. The
// message delivered earlier is not replayed, so the final list holds just the second sender.
TEST_F(AnalyticsTest, MessagesLoggedOnlyAfterStart) {
    auto& m = rt.scene().createObject("Push").add<firebasemess>();
    frames(1);
    hy::localPush().deliverMessage("sender@one");
    frames(1);
    EXPECT_TRUE(hy::log::lines().empty());
    m.start();
    hy::localPush().deliverMessage("sender@two");
    frames(1);
    EXPECT_EQ(debugLines(), std::vector<std::string>{"Received a new message from: sender@two"});
}

TEST_F(AnalyticsTest, PushNotificationsStartWithTheKeySetting) {
    auto& o = rt.scene().createObject("Push").add<onesignal>();
    // The field holds a reference to a setting, not the key itself. It is resolved when the
    // service is initialized, so the service receives the setting's value.
    EXPECT_EQ(o.key, "setting:push.appKey");
    frames(1);
    EXPECT_EQ(hy::localPush().initKey(), hy::settings().text("push.appKey"));
    EXPECT_FALSE(hy::localPush().initKey()->empty());
    // The key may reach the push service but must not appear in any log line.
    for (auto& l : hy::log::lines())
        EXPECT_EQ(l.text.find(*hy::localPush().initKey()), std::string::npos);
}

} // namespace

namespace {
// The player's switch: off, nothing more reaches analytics.jsonl (events, collection), and
// the next run starts off too; on again, events are recorded again.
TEST_F(AnalyticsTest, ThePlayersSwitchStopsEveryRecordAndIsKept) {
    auto lines = [&] {
        std::ifstream in(dir / "analytics.jsonl");
        int n = 0;
        for (std::string l; std::getline(in, l);)
            ++n;
        return n;
    };
    hy::analytics().setCollectionEnabled(true);
    hy::analytics().logEvent("level_start", {{"level", 1}});
    ASSERT_EQ(lines(), 2);
    hy::analytics().setPlayerAllows(false);
    hy::analytics().logEvent("level_start", {{"level", 2}});
    hy::analytics().setCollectionEnabled(true);
    hy::analytics().setSessionTimeout(1800);
    EXPECT_EQ(lines(), 2);
    EXPECT_FALSE(hy::localAnalytics().collectionEnabled());
    {
        hy::Runtime next; // a later run
        EXPECT_FALSE(hy::analytics().playerAllows());
        hy::analytics().logEvent("level_start", {{"level", 3}});
        EXPECT_EQ(lines(), 2);
        hy::analytics().setPlayerAllows(true);
        hy::analytics().logEvent("level_start", {{"level", 4}});
        EXPECT_EQ(lines(), 3);
    }
    EXPECT_EQ(hy::localAnalytics().events().size(), 1u);
}
} // namespace
