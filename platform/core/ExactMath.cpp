#include "platform/core/ExactMath.h"

#include <cmath>
#include <limits>

namespace hy::exact {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2;
constexpr double kTwoOverPi = 2 / kPi;
// pi/2 in three parts: the first has 33 significant bits, so k * part is exact for the
// quadrant counts k met below 2^20.
constexpr double kPio2a = 1.57079632673412561417e+00;
constexpr double kPio2b = 6.07710050630396597660e-11;
constexpr double kPio2c = 2.02226624871116645580e-21;

// Series coefficients, made at compile time (so by the same correctly rounded division in
// every build): sign / n! for sin (n odd from 3) and cos (n even from 2), sign / n for atan.
struct Series {
    double c[16];
    int n;
};
constexpr Series series(int first, int count, bool factorial) {
    Series s{};
    s.n = count;
    for (int i = 0; i < count; ++i) {
        int n = first + 2 * i;
        double d = 1;
        if (factorial)
            for (int k = 2; k <= n; ++k)
                d *= k;
        else
            d = n;
        s.c[i] = (i % 2 ? 1.0 : -1.0) / d;
    }
    return s;
}
// On [-pi/4, pi/4] the terms left out are below 1e-22 of the result; atan's below 1e-19
// on [-tan(pi/12), tan(pi/12)].
constexpr Series kSin = series(3, 10, true);   // x^3 .. x^21
constexpr Series kCos = series(2, 11, true);   // x^2 .. x^22
constexpr Series kAtan = series(3, 16, false); // x^3 .. x^33

// sum of c[i] z^i, by Horner's rule from the smallest term.
double horner(const Series& s, double z) {
    double p = 0;
    for (int i = s.n - 1; i >= 0; --i)
        p = p * z + s.c[i];
    return p;
}

double sinKernel(double r) {
    double z = r * r;
    return r + r * z * horner(kSin, z);
}

double cosKernel(double r) {
    double z = r * r;
    return 1 + z * horner(kCos, z);
}

// x = k * pi/2 + r with |r| <= pi/4 (a little more for huge x); returns r, sets k mod 4.
double reduce(double x, int& quadrant) {
    if (std::fabs(x) > 1e5) x = std::fmod(x, 2 * kPi); // rare; keeps k small
    double k = std::floor(x * kTwoOverPi + 0.5);
    quadrant = int(std::fmod(k, 4.0) + 4) % 4;
    return ((x - k * kPio2a) - k * kPio2b) - k * kPio2c;
}

// atan on [0, 1]: near 0 its series; above tan(pi/12), shifted by pi/6.
double atanUnit(double t) {
    constexpr double kSqrt3 = 1.73205080756887729353;
    constexpr double kTanPi12 = 0.26794919243112270647;
    double base = 0;
    if (t > kTanPi12) {
        t = (t * kSqrt3 - 1) / (kSqrt3 + t);
        base = kPi / 6;
    }
    double z = t * t;
    return base + (t + t * z * horner(kAtan, z));
}

} // namespace

double sin(double x) {
    if (!std::isfinite(x)) return x - x; // NaN
    if (x == 0) return x;                // keeps the sign of -0
    int q = 0;
    double r = reduce(x, q);
    switch (q) {
    case 0:
        return sinKernel(r);
    case 1:
        return cosKernel(r);
    case 2:
        return -sinKernel(r);
    default:
        return -cosKernel(r);
    }
}

double cos(double x) {
    if (!std::isfinite(x)) return x - x;
    int q = 0;
    double r = reduce(x, q);
    switch (q) {
    case 0:
        return cosKernel(r);
    case 1:
        return -sinKernel(r);
    case 2:
        return -cosKernel(r);
    default:
        return sinKernel(r);
    }
}

double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    double ax = std::fabs(x), ay = std::fabs(y);
    double a;
    if (ay == 0)
        a = 0;
    else if (ax == 0)
        a = kHalfPi;
    else if (std::isinf(ax) && std::isinf(ay))
        a = kPi / 4;
    else if (ay <= ax)
        a = atanUnit(ay / ax);
    else
        a = kHalfPi - atanUnit(ax / ay);
    if (std::signbit(x)) a = kPi - a;
    return std::copysign(a, y);
}

double asin(double x) {
    if (!(std::fabs(x) <= 1)) return std::numeric_limits<double>::quiet_NaN();
    return atan2(x, std::sqrt((1 - x) * (1 + x)));
}

double acos(double x) {
    if (!(std::fabs(x) <= 1)) return std::numeric_limits<double>::quiet_NaN();
    return atan2(std::sqrt((1 - x) * (1 + x)), x);
}

} // namespace hy::exact
