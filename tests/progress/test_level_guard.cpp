#include "Fixture.h"

#include "progress/Keys.h"
#include "progress/LevelIndexGuard.h"

namespace {

class GuardTest : public ProgressTest {};

// The second map's yard holds levels 6 to 8: an index outside them starts level 6, one
// inside is kept.
TEST_F(GuardTest, LevelIndexGuardStartsOutsideIndicesAtTheFirstLevel) {
    struct Case {
        int stored, shown;
    };
    for (Case c : {Case{0, 6}, Case{5, 6}, Case{6, 6}, Case{8, 8}, Case{9, 6}, Case{-1, 6}}) {
        keys::TruckLevelID.set(c.stored);
        open("oyun");
        auto& g = make("Guard");
        g.setActive(false);
        auto& guard = g.add<LevelIndexGuard>();
        guard.first = 6;
        guard.last = 8;
        g.setActive(true);
        EXPECT_EQ(keys::TruckLevelID.get(), c.shown) << c.stored;
    }
}

} // namespace
