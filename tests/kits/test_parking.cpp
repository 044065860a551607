// The parking kit's stand-ins: the garage's vehicle choice and the colour loader.

#include "platform/core/Scene.h"
#include "platform/kits/ParkingKitColorLoader.h"
#include "platform/kits/ParkingKitGarage.h"
#include "platform/prefs/Prefs.h"

#include <gtest/gtest.h>

namespace {

// Checks two components that work through stored preferences: the garage writes the index of the
// chosen vehicle, and the colour loader reads a colour index under a key that ends in its
// vehicle's number. SetUp opens an in-memory store, and the tests put values there before the
// frame in which the components pick them up.
class ParkingKitTest : public ::testing::Test {
  protected:
    void SetUp() override { hy::prefs().open(":memory:"); }
    hy::Runtime rt;
};

TEST_F(ParkingKitTest, GarageWritesTheChosenVehicle) {
    hy::prefs().setInt("TruckID", 1);
    auto& g = rt.scene().createObject("Garage").add<hy::ParkingKitGarage>();
    // With three vehicles the steps wrap at both ends: 1, 2, then 0, and back to 2.
    g.vehicleCount = 3;
    rt.frame(1.0 / 60);
    EXPECT_EQ(g.selected, 1);
    g.Next();
    EXPECT_EQ(hy::prefs().getInt("TruckID"), 2);
    g.Next();
    EXPECT_EQ(hy::prefs().getInt("TruckID"), 0);
    g.Previous();
    EXPECT_EQ(hy::prefs().getInt("TruckID"), 2);
    // One past the last index and one before the first. SelectVehicle ignores them and does not
    // wrap, or 3 would have stored 0.
    for (int bad : {3, -1}) {
        g.SelectVehicle(bad);
        EXPECT_EQ(hy::prefs().getInt("TruckID"), 2) << bad;
    }
    g.SelectVehicle(0);
    EXPECT_EQ(hy::prefs().getInt("TruckID"), 0);
}

TEST_F(ParkingKitTest, ColourLoaderPaintsWithItsOwnVehiclesStoredColour) {
    const std::vector<hy::Color> colours = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    struct Case {
        int vehicleId;
        int stored; // -1: missing
        hy::Color expected;
    } cases[] = {
        {0, -1, colours[0]},                     // missing key reads colour 0
        {1, 2, colours[2]},                      // "TruckColor1"
        {12, 1, colours[1]},                     // "TruckColor12"
        {1, 3, hy::Color(0.5f, 0.5f, 0.5f, 1)},  // no such colour: paint unchanged
        {1, -4, hy::Color(0.5f, 0.5f, 0.5f, 1)}, // nor for a negative index
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vehicleId);
        // Cases share keys such as "TruckColor1", so a value from an earlier case must not remain.
        hy::prefs().clear();
        if (c.vehicleId != 0) hy::prefs().setInt("TruckColor0", 1); // another vehicle's choice
        if (c.stored != -1) hy::prefs().setInt("TruckColor" + std::to_string(c.vehicleId), c.stored);
        hy::Material& paint =
            rt.scene().material("Paint" + std::to_string(c.vehicleId) + "_" + std::to_string(c.stored));
        // A grey that is not in the list, so unchanged paint cannot pass for a painted one.
        // Earlier loaders stay in the scene, hence a material of its own for each case.
        paint.color = hy::Color(0.5f, 0.5f, 0.5f, 1);
        auto& loader = rt.scene().createObject("Vehicle").add<hy::ParkingKitColorLoader>();
        loader.vehicleId = c.vehicleId;
        loader.material = &paint;
        loader.colors = colours;
        rt.frame(1.0 / 60);
        EXPECT_EQ(paint.color, c.expected);
    }
}

} // namespace
