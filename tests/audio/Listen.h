#pragma once
// Listening helpers: levels and the strongest frequency of rendered or made samples.

#include "platform/audio/BuiltInClips.h"

#include <cmath>
#include <vector>

namespace listen {

inline double rms(const std::vector<float>& x, size_t from = 0, size_t to = size_t(-1)) {
    to = std::min(to, x.size());
    double s = 0;
    for (size_t i = from; i < to; ++i)
        s += double(x[i]) * x[i];
    return to > from ? std::sqrt(s / double(to - from)) : 0;
}

// Power of one frequency (Goertzel), per sample.
inline double power(const std::vector<float>& x, int rate, double f) {
    double w = 2 * M_PI * f / rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (float v : x) {
        double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double p = s1 * s1 + s2 * s2 - c * s1 * s2;
    return p / double(x.size()) / double(x.size());
}

// The strongest frequency between `lo` and `hi`, in `step` Hz.
inline double dominant(const std::vector<float>& x, int rate, double lo, double hi, double step) {
    double best = lo, bestP = -1;
    for (double f = lo; f <= hi; f += step) {
        double p = power(x, rate, f);
        if (p > bestP) bestP = p, best = f;
    }
    return best;
}

inline std::vector<float> mono(const hy::Pcm& p) {
    std::vector<float> x(p.samples.size() / size_t(p.channels));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = p.samples[i * size_t(p.channels)] / 32768.0f;
    return x;
}

inline std::vector<float> slice(const std::vector<float>& x, double t0, double t1, int rate) {
    size_t a = std::min(x.size(), size_t(t0 * rate)), b = std::min(x.size(), size_t(t1 * rate));
    return std::vector<float>(x.begin() + long(a), x.begin() + long(b));
}

} // namespace listen
