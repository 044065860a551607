// The simulation's own trigonometry against the C library's, and its edge cases.

#include "platform/core/ExactMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace hy;

// Within a few units in the last place of the library's result (itself within one of the
// true value); `scale` is the size of the quantity whose rounding dominates. A wrong
// coefficient or quadrant is off by far more.
void expectClose(double got, double want, double scale, const char* what, double x) {
    EXPECT_NEAR(got, want, 1e-15 * std::max(scale, 1e-300)) << what << "(" << x << ")";
}

TEST(ExactMath, SinAndCosFollowTheLibraryAcrossQuadrantsAndLargeAngles) {
    for (double x = -40; x <= 40; x += 0.0137) {
        expectClose(exact::sin(x), std::sin(x), std::max(1.0, std::fabs(x)) * 1.0, "sin", x);
        expectClose(exact::cos(x), std::cos(x), std::max(1.0, std::fabs(x)) * 1.0, "cos", x);
    }
    // Near the quadrant edges, where a wrong reduction shows first.
    for (int k = -8; k <= 8; ++k)
        for (double e : {-1e-9, 0.0, 1e-9}) {
            double x = k * (3.14159265358979323846 / 4) + e;
            expectClose(exact::sin(x), std::sin(x), std::max(1.0, std::fabs(x)), "sin", x);
            expectClose(exact::cos(x), std::cos(x), std::max(1.0, std::fabs(x)), "cos", x);
        }
    // Small angles keep their relative precision.
    for (double x : {1e-300, 1e-12, 3e-5})
        EXPECT_NEAR(exact::sin(x), std::sin(x), 4e-16 * x) << x;
    EXPECT_TRUE(std::signbit(exact::sin(-0.0)));
    EXPECT_TRUE(std::isnan(exact::sin(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(exact::cos(std::nan(""))));
}

TEST(ExactMath, Atan2CoversEveryQuadrantAndTheAxes) {
    for (double a = -3.14; a <= 3.14; a += 0.00731)
        for (double r : {1e-3, 1.0, 7e4}) {
            double y = r * std::sin(a), x = r * std::cos(a);
            expectClose(exact::atan2(y, x), std::atan2(y, x), std::fabs(std::atan2(y, x)), "atan2", a);
        }
    struct Case {
        double y, x;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (Case c : {Case{0.0, 1.0}, Case{-0.0, 1.0}, Case{0.0, -1.0}, Case{-0.0, -1.0}, Case{1.0, 0.0},
                   Case{-1.0, 0.0}, Case{0.0, 0.0}, Case{-0.0, -0.0}, Case{1.0, -inf}, Case{inf, inf},
                   Case{-inf, -inf}, Case{1e-310, 1.0}, Case{1.0, 1e-310}}) {
        double got = exact::atan2(c.y, c.x), want = std::atan2(c.y, c.x);
        EXPECT_NEAR(got, want, 1e-15 * std::fabs(want)) << c.y << ", " << c.x;
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << c.y << ", " << c.x;
    }
}

TEST(ExactMath, AsinAndAcosHoldToTheEndsOfTheirRange) {
    for (double x = -1; x <= 1; x += 0.000977) {
        expectClose(exact::asin(x), std::asin(x), std::fabs(std::asin(x)), "asin", x);
        expectClose(exact::acos(x), std::acos(x), std::acos(x), "acos", x);
    }
    for (double x : {-1.0, -0.9999999, 0.9999999, 1.0}) {
        EXPECT_NEAR(exact::asin(x), std::asin(x), 1e-15) << x;
        EXPECT_NEAR(exact::acos(x), std::acos(x), 1e-15) << x;
    }
    EXPECT_EQ(exact::acos(1.0), 0.0);
    EXPECT_TRUE(std::isnan(exact::asin(1.0000001)));
    EXPECT_TRUE(std::isnan(exact::acos(-2.0)));
}

TEST(ExactMath, TheFloatFormsAreWithinAUnitOfTheLibrarys) {
    for (float x = -7; x <= 7; x += 0.0191f) {
        EXPECT_NEAR(exact::sin(x), std::sin(x), 1.2e-7f) << x;
        EXPECT_NEAR(exact::cos(x), std::cos(x), 1.2e-7f) << x;
    }
    for (float x = -1; x <= 1; x += 0.0173f)
        EXPECT_NEAR(exact::acos(x), std::acos(x), 4e-7f) << x;
}

} // namespace
