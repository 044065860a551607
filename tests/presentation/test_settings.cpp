// Settings and scenery scripts: music volume, quality, erase, sky, scrolling picture, vehicle colour.

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/kits/ParkingKitColorLoader.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Render.h"
#include "presentation/ColorPicker.h"
#include "presentation/Parallax.h"
#include "presentation/SettingsStore.h"
#include "presentation/ayar.h"
#include "presentation/kontrol.h"
#include "presentation/skys.h"
#include "progress/Keys.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace {

// Preferences, quality level and sky are shared by the whole process, so they are reset around
// each test, while the runtime member is new for each one.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An in-memory store, so tests start with no keys and leave the real preferences file
        // alone.
        hy::prefs().open(":memory:");
        hy::log::clearLines();
        hy::setQualityLevel(2);
        hy::renderSettings().sky = nullptr;
    }
    void TearDown() override {
        hy::setQualityLevel(2);
        hy::renderSettings().sky = nullptr;
    }
    hy::Runtime rt;
};

TEST_F(SettingsTest, VolumeFollowsTheSliderFromTheNextFrameOnMusicOnly) {
    auto& a = rt.scene().createObject("Settings").add<ayar>();
    auto& m1 = rt.scene().createObject("Music1").add<hy::AudioSource>();
    auto& m2 = rt.scene().createObject("Music2").add<hy::AudioSource>();
    auto& horn = rt.scene().createObject("Horn").add<hy::AudioSource>();
    a.muzik = &m1;
    a.muzik2 = &m2;
    m1.volume = 0.3f;
    horn.volume = 0.8f;
    rt.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(m1.volume, 1); // every scene starts at full volume
    // Only records the wish: the source still plays at 1 until the next frame copies the value to
    // both music sources.
    a.setvolume(0);
    EXPECT_FLOAT_EQ(m1.volume, 1);
    rt.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(m1.volume, 0);
    EXPECT_FLOAT_EQ(m2.volume, 0);
    EXPECT_FLOAT_EQ(horn.volume, 0.8f);
    // Any other change to the music volume is overridden the next frame.
    m2.volume = 0.6f;
    rt.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(m2.volume, 0);
}

TEST_F(SettingsTest, SliderBindingReachesSetvolumeByName) {
    auto& obj = rt.scene().createObject("Settings");
    auto& a = obj.add<ayar>();
    auto& slider = obj.add<hy::Slider>();
    // The binding names its target by object, type and method as text, so this fails if the script
    // or its method is registered under another name.
    slider.onValueChanged.push_back({&obj, "ayar", "setvolume", nullptr});
    slider.setValue(0.25f);
    EXPECT_FLOAT_EQ(a.musicvolume, 0.25f);
}

TEST_F(SettingsTest, QualityButtonsSetTheLevel) {
    auto& a = rt.scene().createObject("A").add<ayar>();
    auto& k = rt.scene().createObject("K").add<kontrol>();
    struct Case {
        const char* name;
        std::function<void()> press;
        int level;
    } cases[] = {
        {"ayar.low", [&] { a.low(); }, 0},       {"ayar.med", [&] { a.med(); }, 1},
        {"ayar.yuksek", [&] { a.yuksek(); }, 2}, {"kontrol.lows", [&] { k.lows(); }, 0},
        {"kontrol.orta", [&] { k.orta(); }, 1},  {"kontrol.yuksek", [&] { k.yuksek(); }, 2},
    };
    for (const Case& c : cases) {
        // Starts from a level other than the expected one, so a button that does nothing cannot
        // pass: 0 before a test for 2, and 2 before the others.
        hy::setQualityLevel(c.level == 2 ? 0 : 2);
        c.press();
        EXPECT_EQ(hy::qualityLevel(), c.level) << c.name;
    }
}

TEST_F(SettingsTest, DeleteErasesEveryKey) {
    auto& obj = rt.scene().createObject("Settings");
    obj.add<ayar>();
    // A mix of plain and per-vehicle keys, whole numbers and floats, so an erase that covers only
    // one kind would leave something behind.
    keys::Coins.set(5000);
    keys::map2.set(1);
    keys::TruckColor.set(1, 2);
    keys::TruckMinutes.set(3, 1.5f);
    // Through the registry, as the button binds it.
    EXPECT_EQ(hy::callHandler(*obj.getByTypeName("ayar"), "delete", nullptr, hy::activeContext()), "");
    EXPECT_EQ(hy::prefs().size(), 0u);
    EXPECT_EQ(keys::Coins.get(), 0);
}

TEST_F(SettingsTest, SkyBecomesTheSkysMaterialAtStart) {
    auto& clouds = rt.scene().material("Clouds");
    auto& s = rt.scene().createObject("Sky").add<skys>();
    s.bulut = &clouds;
    // Assigning the material changes nothing by itself; the sky is set when the script starts in
    // the first frame.
    EXPECT_EQ(hy::renderSettings().sky, nullptr);
    rt.frame(1.0 / 60);
    EXPECT_EQ(hy::renderSettings().sky, &clouds);
}

TEST_F(SettingsTest, ParallaxScrollsWithScaledGameTime) {
    auto& obj = rt.scene().createObject("Background");
    auto& picture = obj.add<hy::MeshRenderer>();
    picture.material = &rt.scene().material("Hills");
    picture.material->textureOffset = hy::Vec2(0, 0.25f);
    auto& p = obj.add<Parallax>();
    // The script writes both parts of the offset, so y must match the material's own 0.25 for the
    // check below to find it unchanged.
    p.offset.y = 0.25f;
    for (int i = 0; i < 8; ++i)
        rt.frame(0.5);
    // Eight frames of half a second are 4 s, and the expected 2.0 means a scroll of 0.5 per
    // second.
    EXPECT_NEAR(p.offset.x, 2.0f, 1e-5f);
    EXPECT_NEAR(picture.material->textureOffset.x, 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(picture.material->textureOffset.y, 0.25f);
    // Paused: the picture stands still. `start` shifts it.
    rt.time().setScale(0);
    p.start = 1;
    for (int i = 0; i < 4; ++i)
        rt.frame(0.5);
    // Scrolling stopped at 2.0 and start adds 1, so 3.0 shows both that no paused time was counted
    // and that the shift still applies.
    EXPECT_NEAR(picture.material->textureOffset.x, 3.0f, 1e-5f);
}

// Adds a picker with three colours, so ids 0 to 2 are valid, and a grey paint that equals none of
// them, so any repaint shows.
class ColorTest : public SettingsTest {
  protected:
    void SetUp() override {
        // The base has to run first, because it opens the store and resets the shared settings.
        SettingsTest::SetUp();
        picker = &rt.scene().createObject("Colours").add<ColorPicker>();
        picker->Colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        paint = &rt.scene().material("Paint");
        paint->color = hy::Color(0.5f, 0.5f, 0.5f, 1);
    }
    // A player vehicle whose colour loader sits on a child.
    void vehicle(bool tagged = true) {
        auto& root = rt.scene().createObject("Truck");
        if (tagged) root.setTag(tags::Player);
        auto& body = rt.scene().createObject("Body", &root);
        auto& loader = body.add<hy::ParkingKitColorLoader>();
        loader.material = paint;
        loader.vehicleId = 1;
    }
    ColorPicker* picker = nullptr;
    hy::Material* paint = nullptr;
};

TEST_F(ColorTest, SetColorStoresUnderTheGaragesVehicleAndPaints) {
    vehicle();
    // Vehicle 1 is chosen so that a picker that ignored the garage and wrote under vehicle 0 would
    // be caught.
    keys::TruckID.set(1);
    picker->SetColor(2);
    EXPECT_EQ(keys::TruckColor.get(1), 2);
    EXPECT_FALSE(hy::prefs().has(keys::TruckColor.name(0)));
    EXPECT_EQ(paint->color, hy::Color(0, 0, 1, 1));
}

TEST_F(ColorTest, KeyIsWrittenEvenWhenNothingCanBePainted) {
    const hy::Color before = paint->color;
    // Each row breaks one condition for painting: a vehicle present, its tag, or an id inside the
    // list.
    struct Case {
        const char* what;
        bool vehicle, tagged;
        int id;
    } cases[] = {
        {"no player", false, false, 1},
        {"untagged vehicle", true, false, 1},
        {"id beyond the list", true, true, 3},
        {"negative id", true, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& r : rt.scene().roots())
            if (r->name() == "Truck") hy::destroy(*r);
        // Destroying is deferred, so the old truck is flushed out before the next case builds its
        // own.
        rt.flushDestroyed();
        if (c.vehicle) vehicle(c.tagged);
        // Forgets the key written by the case before, so finding it below proves that this case
        // wrote it. The chosen vehicle is cleared too, which is why the key is the one for vehicle
        // 0.
        hy::prefs().clear();
        picker->SetColor(c.id);
        EXPECT_TRUE(hy::prefs().has(keys::TruckColor.name(0)));
        // The id is stored as given, even 3 or -1, so code that reads this key has to check the
        // range itself.
        EXPECT_EQ(keys::TruckColor.get(0), c.id);
        EXPECT_EQ(paint->color, before);
    }
}

TEST_F(ColorTest, StoredChoiceIsAppliedWhenTheVehicleNextStarts) {
    keys::TruckID.set(1);
    // No vehicle exists yet, so this call can only store the choice.
    picker->SetColor(1);
    paint->color = hy::Color(0.5f, 0.5f, 0.5f, 1); // a new scene: the paint starts plain
    vehicle();
    auto* loader = rt.scene().find("Truck/Body")->get<hy::ParkingKitColorLoader>();
    // The loader needs its own colour list before the frame in which it starts, since that is when
    // it looks up the stored index.
    loader->colors = picker->Colors;
    rt.frame(1.0 / 60);
    EXPECT_EQ(paint->color, hy::Color(0, 1, 0, 1));
}

} // namespace

// The settings the player changed come back in the next scene that starts a SettingsStore.
class StoredSettingsTest : public SettingsTest {
  protected:
    // Collects the marks into one list, so a single comparison shows which one is lit and that the
    // others are not.
    static std::vector<bool> activeFlags(const std::vector<hy::SceneObject*>& objs) {
        std::vector<bool> v;
        for (auto* o : objs)
            v.push_back(o->activeSelf());
        return v;
    }
    // Pointers into the scene that menu() has just loaded. A later menu() call replaces that
    // scene, so an older Menu must not be followed after it.
    struct Menu {
        ayar* settings;
        hy::Slider* slider;
        hy::AudioSource* music;
        SettingsStore* store;
    };
    // A fresh scene, as at a restart: the slider at `sliderValue`, two skies.
    Menu menu(float sliderValue = 1) {
        rt.registerScene("menu", [](hy::Scene&) { return true; });
        // Replaces the scene but not the preferences or the process-wide quality and sky, which is
        // what lets a test call menu() twice as a restart.
        rt.loadSceneNow("menu");
        Menu m;
        hy::SceneObject& o = rt.scene().createObject("Settings");
        m.music = &o.add<hy::AudioSource>();
        m.settings = &o.add<ayar>();
        m.settings->muzik = m.music;
        m.slider = &o.add<hy::Slider>();
        m.slider->setValueSilently(sliderValue);
        m.store = &o.add<SettingsStore>();
        m.store->settings = m.settings;
        m.store->volume = m.slider;
        m.store->skies = {&rt.scene().material("Day"), &rt.scene().material("Dusk")};
        m.store->skyMarks = {&rt.scene().createObject("DayMark"), &rt.scene().createObject("DuskMark")};
        for (int i = 0; i < 3; ++i)
            m.store->qualityMarks.push_back(&rt.scene().createObject("Q" + std::to_string(i)));
        // The first frame starts the scripts, and with them the store that applies the saved
        // choices.
        rt.frame(1.0 / 60);
        return m;
    }
};

TEST_F(StoredSettingsTest, NothingStoredLeavesTheScenesOwnValues) {
    hy::renderSettings().sky = nullptr;
    Menu m = menu(0.7f);
    // With no stored volume the two are left as they were, even though they differ: 1 in the
    // settings and 0.7 on the slider.
    EXPECT_EQ(m.settings->musicvolume, 1);
    EXPECT_EQ(m.slider->value(), 0.7f);
    EXPECT_EQ(hy::qualityLevel(), 2);
    EXPECT_EQ(hy::renderSettings().sky, nullptr);
    EXPECT_FALSE(m.store->skyMarks[0]->activeSelf());
    EXPECT_TRUE(m.store->qualityMarks[2]->activeSelf());
}

TEST_F(StoredSettingsTest, ChangesAreKeptAndComeBackAtTheNextStart) {
    Menu first = menu();
    first.store->setvolume(0.25f);
    first.store->setQuality(0);
    first.store->setSky(1);
    first.store->setSky(5); // no such sky: nothing changes
    EXPECT_EQ(first.settings->musicvolume, 0.25f);
    EXPECT_EQ(hy::renderSettings().sky->name(), "Dusk");
    EXPECT_EQ(keys::SkyChoice.get(), 1);

    hy::setQualityLevel(2); // a restart forgets what the running program had
    Menu again = menu();
    EXPECT_EQ(again.settings->musicvolume, 0.25f);
    EXPECT_EQ(again.slider->value(), 0.25f);
    // The stored volume reaches the settings script first; one more frame makes sure it has been
    // copied to the audio source.
    rt.frame(1.0 / 60);
    EXPECT_EQ(again.music->volume, 0.25f);
    EXPECT_EQ(hy::qualityLevel(), 0);
    EXPECT_EQ(hy::renderSettings().sky->name(), "Dusk");
    EXPECT_EQ(activeFlags(again.store->qualityMarks), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(activeFlags(again.store->skyMarks), (std::vector<bool>{false, true}));
}

TEST_F(StoredSettingsTest, OutOfRangeStoredValuesAreBroughtBackInRange) {
    keys::MusicVolume.set(3.5f);
    keys::QualityLevel.set(9);
    keys::SkyChoice.set(-1);
    Menu m = menu();
    // Volume 3.5 comes down to 1 and quality 9 to the top level 2. A sky of -1 is not moved to the
    // first one but counts as no choice.
    EXPECT_EQ(m.settings->musicvolume, 1);
    EXPECT_EQ(hy::qualityLevel(), 2);
    EXPECT_EQ(hy::renderSettings().sky, nullptr);
}
