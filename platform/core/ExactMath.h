#pragma once
// The simulation's own trigonometry. The C maths libraries of the native and the browser
// builds differ in the last bits of sin, cos, asin, acos and atan2, which is enough for a
// replay to end elsewhere. These use only + - * / and sqrt, which IEEE 754 fixes bit for
// bit, so both builds give the same results; they are within a few units in the last place
// of the true value. (sqrt, fmod, floor, expf, powf, logf already agree.)

namespace hy::exact {

double sin(double x);
double cos(double x);
double atan2(double y, double x);
double asin(double x); // NaN outside [-1, 1]
double acos(double x);

inline float sin(float x) {
    return float(sin(double(x)));
}
inline float cos(float x) {
    return float(cos(double(x)));
}
inline float acos(float x) {
    return float(acos(double(x)));
}

} // namespace hy::exact
