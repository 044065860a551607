// Coins, the second map and the reward-offer counter.

#include "Fixture.h"
#include "progress/Keys.h"
#include "progress/TimeDown.h"
#include "progress/modkontrol.h"
#include "progress/odulhesap.h"
#include "progress/paraekle.h"
#include "progress/parax.h"

#include <sqlite3.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Each test wires a few scene objects by hand, sets keys in the in-memory store, runs frames and
// checks both the stored values and what the scene shows. Handlers such as buys are called
// directly, while start and per-frame work runs only when a test advances the runtime. That split
// lets a test tell what a call changes at once from what waits for a frame. One purchase test
// moves the shared store to a real file to check the order of writes.
class CoinsTest : public ProgressTest {
  protected:
    void SetUp() override {
        ProgressTest::SetUp();
        // Comes after the base SetUp, which registers the scene names that open loads.
        open("oyun");
    }
    // Runs no frame itself, so the caller decides when the component starts. The offer is hidden
    // here, so finding it active later means the purchase was refused.
    modkontrol& shop() {
        auto& m = make("Shop").add<modkontrol>();
        m.map2 = &make("Map2");
        m.buy = &make("Buy");
        m.play = &make("Play").add<hy::Button>();
        m.para = &make("Balance").add<hy::Text>();
        m.ses = &make("Sound").add<hy::AudioSource>();
        m.shopac = &make("Shop Offer");
        m.shopac->setActive(false);
        return m;
    }
};

TEST_F(CoinsTest, LevelRewardPaysAtOnceStopsTheCountdownAndShowsLater) {
    keys::Coins.set(400);
    auto& countdown = make("Countdown").add<TimeDown>();
    auto& p = make("Reward").add<paraekle>();
    p.para = &make("Balance").add<hy::Text>();
    p.paras = &make("Coins Shown");
    p.paras->setActive(false);
    p.sure = &countdown;
    // With game time stopped, the payment must still land in the first frame (400 + 1000 = 1400),
    // while 120 further frames, two seconds of real time, must not bring up the coin display.
    rt.time().setScale(0);
    frames(1);
    EXPECT_EQ(keys::Coins.get(), 1400);
    EXPECT_FALSE(countdown.enabled());
    EXPECT_EQ(p.para->text, "1400$");
    frames(120);
    EXPECT_FALSE(p.paras->activeSelf());
    rt.time().setScale(1);
    run(1.05);
    EXPECT_TRUE(p.paras->activeSelf());
    EXPECT_EQ(keys::Coins.get(), 1400); // paid once per start
}

// A finish panel shared by every level leaves `sure` unwired: the running countdown stops.
TEST_F(CoinsTest, UnwiredLevelRewardStopsTheRunningCountdown) {
    auto& countdown = make("Countdown").add<TimeDown>();
    countdown.minutes = 1;
    frames(1);
    ASSERT_EQ(TimeDown::instance, &countdown);
    auto& panel = make("Finish");
    panel.setActive(false);
    // Added to an inactive panel, so its start waits until the panel is activated; until then the
    // countdown must keep running.
    panel.add<paraekle>();
    frames(1);
    EXPECT_TRUE(countdown.enabled());
    panel.setActive(true);
    frames(1);
    EXPECT_FALSE(countdown.enabled());
    float left = countdown.seconds;
    frames(30);
    EXPECT_EQ(countdown.seconds, left);
}

// The label keeps the text from its start: a later frame leaves 1000 standing although the key
// holds 7, until refresh reads it again.
TEST_F(CoinsTest, BalanceLabelReadsAtStartAndOnRefresh) {
    keys::Coins.set(1000);
    auto& x = make("Label").add<parax>();
    x.para = &make("Text").add<hy::Text>();
    frames(1);
    EXPECT_EQ(x.para->text, "1000");
    keys::Coins.set(7);
    frames(1);
    EXPECT_EQ(x.para->text, "1000");
    x.refresh();
    EXPECT_EQ(x.para->text, "7");
}

// 19999 is one coin below the price. Checking that the map key is absent, not merely 0, shows that
// the refusal wrote nothing.
TEST_F(CoinsTest, TooFewCoinsShowTheShopAndChangeNothing) {
    keys::Coins.set(19999);
    auto& m = shop();
    frames(1);
    m.buys();
    EXPECT_TRUE(m.shopac->activeSelf());
    EXPECT_EQ(keys::Coins.get(), 19999);
    EXPECT_FALSE(hy::prefs().has(keys::map2.name));
    EXPECT_EQ(m.ses->playCount(), 0);
}

TEST_F(CoinsTest, ExactPriceBuysTheMapShownOnTheNextFrame) {
    keys::Coins.set(20000);
    auto& m = shop();
    frames(1);
    EXPECT_FALSE(m.map2->activeSelf());
    EXPECT_TRUE(m.buy->activeSelf());
    EXPECT_FALSE(m.play->interactable);
    m.buys();
    EXPECT_EQ(keys::Coins.get(), 0);
    EXPECT_EQ(keys::map2.get(), 1);
    EXPECT_EQ(m.ses->playCount(), 1);
    EXPECT_FALSE(m.shopac->activeSelf());
    frames(1);
    EXPECT_TRUE(m.map2->activeSelf());
    EXPECT_FALSE(m.buy->activeSelf());
    EXPECT_TRUE(m.play->interactable);
    EXPECT_EQ(m.para->text, "0");
}

// Calls guncelle directly, so no frame is needed for the stored value to reach the objects.
TEST_F(CoinsTest, OnlyAStoredOneCountsAsBought) {
    for (int v : {0, 2, -1}) {
        keys::map2.set(v);
        auto& m = shop();
        m.guncelle();
        EXPECT_FALSE(m.map2->activeSelf()) << v;
        EXPECT_TRUE(m.buy->activeSelf()) << v;
        EXPECT_FALSE(m.play->interactable) << v;
    }
}

// The store writes each key through at once, so a crash between the two writes of a purchase
// keeps the first. The map must be written first, so that such a crash can never take the
// coins without the map; both are on disk once the purchase returns.
TEST_F(CoinsTest, PurchaseRecordsTheMapBeforeTakingTheCoinsAndReachesTheFile) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("hy-progress-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string file = (dir / "prefs.db").string();
    ASSERT_TRUE(hy::prefs().open(file));
    // Set before the triggers exist, so this write stays out of the recorded order.
    keys::Coins.set(25000);

    // Note the order in which keys reach the file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Both triggers are needed because a write may add a row or change one: Coins already has a
    // row, map2 does not.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE writes (n INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT);"
                           "CREATE TRIGGER w1 AFTER INSERT ON prefs BEGIN INSERT INTO writes (key) VALUES "
                           "(new.key); END;"
                           "CREATE TRIGGER w2 AFTER UPDATE ON prefs BEGIN INSERT INTO writes (key) VALUES "
                           "(new.key); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    auto& m = shop();
    m.buys();

    std::vector<std::string> order;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_exec(
        db, "SELECT key FROM writes ORDER BY n",
        [](void* out, int, char** v, char**) {
            // The lambda captures nothing so that it can serve as a C callback; the vector arrives
            // through the void pointer. Returning 0 lets the query go on to the next row.
            static_cast<std::vector<std::string>*>(out)->push_back(v[0]);
            return 0;
        },
        &order, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(order, (std::vector<std::string>{"map2", "Coins"}));

    // A second store reads the file afresh, so the values come from disk: 25000 - 20000 = 5000.
    hy::Prefs again;
    ASSERT_TRUE(again.open(file));
    EXPECT_EQ(again.getInt("map2"), 1);
    EXPECT_EQ(again.getInt("Coins"), 5000);
    again.close();
    // Takes the shared store off the file before its directory is deleted.
    hy::prefs().open(":memory:");
    fs::remove_all(dir);
}

// The counter alternates between a stored 1 without the offer and a removed key, read as 0, with
// it. Reloading the scene gives each pass a fresh component, so only the store carries the count
// over.
TEST_F(CoinsTest, RewardOfferShowsOnEverySecondStart) {
    const struct {
        int sayi;
        bool has;
        bool shown;
    } expect[] = {{1, true, false}, {0, false, true}, {1, true, false}, {0, false, true}};
    for (auto e : expect) {
        open("oyun");
        auto& o = make("Offer Counter").add<odulhesap>();
        o.reward = &make("Offer");
        o.reward->setActive(false);
        frames(1);
        EXPECT_EQ(keys::sayi.get(), e.sayi);
        EXPECT_EQ(hy::prefs().has(keys::sayi.name), e.has);
        EXPECT_EQ(o.reward->activeSelf(), e.shown);
    }
}

} // namespace
