#include "platform/audio/BuiltInClips.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace hy {

namespace {
constexpr ClipLoad kFlat{};
// Controllers bend the engine pitch from 1 (idle) toward 1.5-1.6 when driving and 1.89
// when the crane works; the load shows over that range.
constexpr ClipLoad kEngineLoad{1.0f, 1.6f, 0.5f, 0.3f};
// Arms and masts raise their source's pitch to 1.14 while they move.
constexpr ClipLoad kPumpLoad{1.0f, 1.14f, 0.35f, 0.4f};
} // namespace

const std::vector<BuiltInClip>& builtInClips() {
    static const std::vector<BuiltInClip> clips = {
        {"engine_diesel", true, true, kEngineLoad,
         "6-cylinder diesel idling at 700 rpm: firing pulses at 35 Hz, uneven cylinders for the half "
         "orders, a block resonance and an exhaust noise band",
         MixBus::Engine},
        {"engine_start", false, true, kFlat,
         "starter motor whine and compression beats, then the engine catches and settles to idle",
         MixBus::Engine},
        {"engine_stop", false, true, kFlat,
         "firing slows from idle to rest, a last shudder and a sigh of air", MixBus::Engine},
        {"horn", false, true, kFlat, "two tones at 350 and 440 Hz through a soft clipper"},
        {"reverse_alarm", true, true, kFlat, "a 1.1 kHz beep, half a second on and half off",
         MixBus::Machine},
        {"indicator_tick", true, true, kFlat,
         "the relay's click on and softer click off, 1.5 times a second"},
        {"hydraulic_whine", true, true, kPumpLoad,
         "9-piston pump at 1800 rpm: 270 Hz and its harmonics, with valve hiss", MixBus::Machine},
        {"hydraulic_hiss", true, true, kPumpLoad,
         "valve hiss: broadband noise, brightest between 2 and 8 kHz", MixBus::Machine},
        {"hook_clunk", false, true, kFlat,
         "steel on steel: a few inharmonic ringing partials over a short thud"},
        {"cargo_clunk", false, true, kFlat,
         "a heavy load set down: a low thud with a rattle of wood and metal"},
        {"suspension_thump", false, true, kFlat, "springs bottoming out: a falling 60 Hz thump and a rattle"},
        {"collision_knock", false, true, kFlat,
         "a hard knock: a noise burst, a 150 Hz body and a metallic ring"},
        {"air_brake", false, true, kFlat, "air brake release: a short burst of broadband noise, falling"},
        {"tyre_scrub", true, true, kFlat,
         "rubber sliding on the ground: a rough low-mid noise band that judders 14 times a second"},
        {"stinger_win", false, false, kFlat, "a rising major arpeggio of bell tones with a held chord",
         MixBus::Ui},
        {"stinger_lose", false, false, kFlat, "a falling minor line that sags in pitch, on a dull reed tone",
         MixBus::Ui},
        {"button_click", false, false, kFlat, "a short bright tick", MixBus::Ui},
        {"music_menu", true, false, kFlat,
         "16 bars at 100 beats a minute: bass, pad chords, plucked arpeggios, a melody that changes every "
         "four bars, kick and hats",
         MixBus::Music},
    };
    return clips;
}

const BuiltInClip* findBuiltInClip(std::string_view name) {
    for (const BuiltInClip& c : builtInClips())
        if (name == c.name) return &c;
    return nullptr;
}

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

// A mono float buffer; loop clips add past their end back into their start.
struct Buf {
    std::vector<float> x;
    bool circular = false;
    explicit Buf(double seconds, bool loop = false)
        : x(size_t(seconds * kRate + 0.5), 0.0f), circular(loop) {}
    size_t n() const { return x.size(); }
    void add(long i, float v) {
        if (circular) {
            long m = long(n());
            if (i >= m || i < 0) i = ((i % m) + m) % m;
            x[size_t(i)] += v;
        } else if (i >= 0 && size_t(i) < n()) {
            x[size_t(i)] += v;
        }
    }
};

// Deterministic noise, the same on every run.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t start) : s(start ? start : 1) {} // a start value of 0 would stay 0
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return float(s) / 2147483648.0f - 1.0f;
    }
};

// A second-order section (the usual cookbook forms).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    static Biquad make(int kind, double f, double q) {
        double w = kTau * f / kRate, c = std::cos(w), al = std::sin(w) / (2 * q);
        Biquad b;
        double a0 = 1 + al;
        if (kind == 0) { // low pass
            b.b0 = (1 - c) / 2, b.b1 = 1 - c, b.b2 = (1 - c) / 2;
        } else if (kind == 1) { // high pass
            b.b0 = (1 + c) / 2, b.b1 = -(1 + c), b.b2 = (1 + c) / 2;
        } else { // band pass, unit peak
            b.b0 = al, b.b1 = 0, b.b2 = -al;
        }
        b.a1 = -2 * c, b.a2 = 1 - al;
        b.b0 /= a0, b.b1 /= a0, b.b2 /= a0, b.a1 /= a0, b.a2 /= a0;
        return b;
    }
    float run(float in) {
        double out = b0 * in + z1;
        z1 = b1 * in - a1 * out + z2;
        z2 = b2 * in - a2 * out;
        return float(out);
    }
};
Biquad lowPass(double f, double q = 0.707) {
    return Biquad::make(0, f, q);
}
Biquad highPass(double f, double q = 0.707) {
    return Biquad::make(1, f, q);
}
Biquad bandPass(double f, double q) {
    return Biquad::make(2, f, q);
}

// Filters a whole buffer; a loop is run round twice so that its seam carries the state.
void filter(Buf& b, Biquad f) {
    if (b.circular)
        for (float v : b.x)
            f.run(v);
    for (float& v : b.x)
        v = f.run(v);
}

// Filtered noise of `level`, shaped by `env(t)`, from `t0` for `len` seconds.
template <class Env>
void noiseBurst(Buf& b, Noise& rng, double t0, double len, float level, std::vector<Biquad> filters,
                Env env) {
    long i0 = long(t0 * kRate), m = long(len * kRate);
    for (long k = 0; k < m; ++k) {
        float v = rng.next();
        for (auto& f : filters)
            v = f.run(v);
        b.add(i0 + k, v * level * env(double(k) / kRate));
    }
}

// A decaying partial: `amp` at `t0`, falling by e every `decay` seconds.
void ring(Buf& b, double t0, double freq, double decay, float amp, double phase = 0) {
    // A rotating phasor, shrinking as it turns: no sine per sample.
    long i0 = long(t0 * kRate), m = long(decay * 6 * kRate);
    double w = kTau * freq / kRate, g = std::exp(-1.0 / (decay * kRate));
    double re = amp * std::cos(phase), im = amp * std::sin(phase);
    const double cr = g * std::cos(w), ci = g * std::sin(w);
    for (long k = 0; k < m; ++k) {
        b.add(i0 + k, float(im));
        double r = re * cr - im * ci;
        im = re * ci + im * cr;
        re = r;
    }
}

// A thump whose pitch falls from `f0` to `f1` as it decays.
void thump(Buf& b, double t0, double f0, double f1, double decay, float amp) {
    long i0 = long(t0 * kRate), m = long(decay * 7 * kRate);
    double ph = 0;
    for (long k = 0; k < m; ++k) {
        double t = double(k) / kRate;
        double f = f1 + (f0 - f1) * std::exp(-t / (decay * 0.7));
        ph += kTau * f / kRate;
        double attack = std::min(1.0, t / 0.002);
        b.add(i0 + k, float(amp * attack * std::exp(-t / decay) * std::sin(ph)));
    }
}

// One combustion of a diesel cylinder: the pressure pulse, the block ringing, the knock
// and a puff of exhaust noise.
void firing(Buf& b, Noise& rng, double t0, float amp, double brightness) {
    long i0 = long(t0 * kRate);
    long m = long(0.03 * kRate);
    for (long k = 0; k < m; ++k) {
        double t = double(k) / kRate;
        double pulse = (1 - std::exp(-t / 0.0008)) * std::exp(-t / 0.005);
        b.add(i0 + k, float(amp * 0.9 * pulse));
    }
    ring(b, t0, 185, 0.014, amp * 0.45f);
    ring(b, t0 + 0.0004, 410, 0.008, amp * 0.3f);
    ring(b, t0 + 0.0006, 1850, 0.0015, amp * 0.22f * float(brightness));
    Biquad bp = bandPass(900, 0.6);
    noiseBurst(b, rng, t0, 0.025, amp * 0.35f * float(brightness), {bp},
               [](double t) { return float(std::exp(-t / 0.007)); });
}

// Cylinder strengths and timing offsets: no real engine fires quite evenly, and that is
// what gives the half orders.
constexpr float kCylAmp[6] = {1.0f, 0.84f, 0.96f, 0.8f, 1.06f, 0.9f};
constexpr double kCylLate[6] = {0, 0.012, -0.008, 0.015, -0.004, 0.009}; // of a firing interval

// Fires a 6-cylinder engine along an rpm curve from `t0` to `t1`; `level(t)` scales it.
template <class Rpm, class Level>
void engineRun(Buf& b, Noise& rng, double t0, double t1, Rpm rpm, Level level, double brightness = 1) {
    double phase = 0; // firings so far, fractional
    int next = 1;
    for (double t = t0; t < t1; t += 1.0 / kRate) {
        phase += rpm(t) / 60.0 * 3.0 / kRate; // 6 cylinders, four stroke: 3 firings a turn
        while (phase >= next) {
            int cyl = (next - 1) % 6;
            double interval = 60.0 / 3.0 / std::max(rpm(t), 1.0);
            float jitter = 1.0f + 0.05f * rng.next();
            firing(b, rng, t + kCylLate[cyl] * interval, kCylAmp[cyl] * jitter * float(level(t)), brightness);
            ++next;
        }
    }
}

Pcm toPcm(const Buf& b, float peak) {
    float m = 0;
    for (float v : b.x)
        m = std::max(m, std::fabs(v));
    Pcm p;
    p.rate = kRate;
    p.samples.resize(b.n());
    float g = m > 0 ? peak / m : 0;
    for (size_t i = 0; i < b.n(); ++i)
        p.samples[i] = int16_t(std::lrint(std::clamp(b.x[i] * g, -1.0f, 1.0f) * 32767.0f));
    return p;
}

// Short fades at both ends of a one-shot, so nothing clicks.
void fadeEnds(Buf& b, double in = 0.002, double out = 0.02) {
    size_t ni = size_t(in * kRate), no = size_t(out * kRate);
    for (size_t i = 0; i < ni && i < b.n(); ++i)
        b.x[i] *= float(i) / float(ni);
    for (size_t i = 0; i < no && i < b.n(); ++i)
        b.x[b.n() - 1 - i] *= float(i) / float(no);
}

Pcm engineLoop() {
    // 700 rpm: one engine cycle (two turns) is 7560 samples; twelve cycles loop exactly.
    Buf b(12 * 120.0 / 700.0, true);
    Noise rng(11);
    engineRun(
        b, rng, 0, b.n() / double(kRate), [](double) { return 700.0; }, [](double) { return 1.0; });
    // The exhaust's rumble under it all.
    Noise hum(12);
    Buf rumble(b.n() / double(kRate), true);
    for (float& v : rumble.x)
        v = hum.next();
    filter(rumble, bandPass(120, 0.8));
    filter(rumble, lowPass(400));
    for (size_t i = 0; i < b.n(); ++i)
        b.x[i] += rumble.x[i] * 0.5f;
    filter(b, lowPass(6000));
    filter(b, highPass(25));
    return toPcm(b, 0.95f);
}

Pcm engineStart() {
    const double len = 2.6;
    Buf b(len);
    Noise rng(21);
    // The starter: a whine that climbs as it spins up, and the compressions it drags through.
    double ph = 0;
    for (long k = 0; k < long(1.1 * kRate); ++k) {
        double t = double(k) / kRate;
        double f = 180 + 120 * std::min(1.0, t / 0.5);
        ph += kTau * f / kRate;
        double env = std::min(1.0, t / 0.05) * (t > 0.95 ? std::max(0.0, 1 - (t - 0.95) / 0.15) : 1.0);
        double beat = 0.6 + 0.4 * std::sin(kTau * 9.0 * t); // compressions at 180 rpm
        b.add(k,
              float(env * beat * (0.22 * std::sin(ph) + 0.1 * std::sin(2 * ph) + 0.05 * std::sin(3.1 * ph))));
    }
    for (int i = 0; i < 9; ++i)
        thump(b, 0.05 + i / 9.0, 90, 60, 0.03, 0.35f);
    noiseBurst(b, rng, 0, 1.0, 0.08f, {bandPass(2500, 0.7)},
               [](double t) { return float(std::min(1.0, t / 0.05)); });
    // It catches, flares past idle and settles.
    auto rpm = [](double t) {
        double u = t - 0.85;
        if (u < 0.3) return 250 + (1150 - 250) * u / 0.3;
        return 700 + 450 * std::exp(-(u - 0.3) / 0.35);
    };
    auto level = [len](double t) {
        return std::min(1.0, (t - 0.85) / 0.15) * std::min(1.0, (len - t) / 0.25);
    };
    engineRun(b, rng, 0.85, len, rpm, level);
    filter(b, lowPass(6000));
    filter(b, highPass(25));
    fadeEnds(b, 0.002, 0.05);
    return toPcm(b, 0.85f);
}

Pcm engineStop() {
    const double len = 1.8;
    Buf b(len);
    Noise rng(31);
    // Fuel off: the engine runs down from idle to rest in about a second.
    auto rpm = [](double t) { return std::max(0.0, 700 * (1 - t / 1.15)); };
    auto level = [](double t) { return std::max(0.0, 1 - t / 1.25); };
    engineRun(b, rng, 0, 1.15, rpm, level);
    thump(b, 1.18, 60, 40, 0.09, 0.6f); // the last rock on its mounts
    noiseBurst(b, rng, 1.1, 0.6, 0.12f, {bandPass(1800, 0.5)},
               [](double t) { return float(std::min(1.0, t / 0.08) * std::exp(-t / 0.2)); });
    filter(b, lowPass(6000));
    filter(b, highPass(25));
    fadeEnds(b);
    return toPcm(b, 0.85f);
}

Pcm horn() {
    const double len = 1.0;
    Buf b(len);
    double p1 = 0, p2 = 0;
    for (size_t k = 0; k < b.n(); ++k) {
        double t = double(k) / kRate;
        double wob = 1 + 0.002 * std::sin(kTau * 5.5 * t);
        p1 += 350 * wob / kRate;
        p2 += 440 * wob / kRate;
        // Buzzing diaphragms: sawtooth-like tones, driven into a soft clipper.
        auto saw = [](double p) { return 2 * (p - std::floor(p)) - 1; };
        double x = 0.6 * saw(p1) + 0.5 * saw(p2);
        double env = std::min(1.0, t / 0.02) * (t > 0.88 ? std::max(0.0, 1 - (t - 0.88) / 0.1) : 1.0);
        b.x[k] = float(std::tanh(2.2 * x) * env);
    }
    filter(b, bandPass(1200, 0.35));
    filter(b, lowPass(4500));
    fadeEnds(b);
    return toPcm(b, 0.9f);
}

Pcm reverseAlarm() {
    Buf b(1.0, true); // 1100 whole cycles: seamless
    for (size_t k = 0; k < b.n(); ++k) {
        double t = double(k) / kRate;
        if (t >= 0.5) continue;
        double env = std::min({1.0, t / 0.005, (0.5 - t) / 0.005});
        double w = kTau * 1100 * t;
        b.x[k] = float(env * (std::sin(w) + 0.3 * std::sin(3 * w) + 0.12 * std::sin(5 * w)));
    }
    return toPcm(b, 0.7f);
}

Pcm indicatorTick() {
    Buf b(2.0 / 3.0, true); // 90 flashes a minute
    Noise rng(41);
    auto click = [&](double t0, float amp, double f) {
        ring(b, t0, f, 0.003, amp);
        ring(b, t0, f * 0.37, 0.006, amp * 0.5f);
        noiseBurst(b, rng, t0, 0.004, amp * 0.4f, {highPass(2000)},
                   [](double t) { return float(std::exp(-t / 0.001)); });
    };
    click(0, 1.0f, 3200);
    click(1.0 / 3.0, 0.6f, 2300);
    return toPcm(b, 0.6f);
}

Pcm hydraulicWhine() {
    Buf b(1.0, true); // 270 Hz and the 30 Hz shaft: whole cycles in one second
    for (size_t k = 0; k < b.n(); ++k) {
        double t = double(k) / kRate;
        double w = kTau * 270 * t;
        double ripple = 1 + 0.2 * std::sin(kTau * 30 * t);
        b.x[k] = float(ripple * (std::sin(w) + 0.5 * std::sin(2 * w + 0.3) + 0.35 * std::sin(3 * w + 1.1) +
                                 0.2 * std::sin(4 * w + 0.4) + 0.12 * std::sin(9 * w)));
    }
    Buf hiss(1.0, true);
    Noise rng(51);
    for (float& v : hiss.x)
        v = rng.next();
    filter(hiss, highPass(1800));
    filter(hiss, lowPass(8000));
    for (size_t k = 0; k < b.n(); ++k)
        b.x[k] += hiss.x[k] * 0.5f;
    return toPcm(b, 0.6f);
}

Pcm hydraulicHiss() {
    Buf b(1.0, true);
    Noise rng(61);
    for (float& v : b.x)
        v = rng.next();
    filter(b, highPass(1500));
    filter(b, highPass(1500));
    filter(b, lowPass(8500));
    for (size_t k = 0; k < b.n(); ++k)
        b.x[k] *= float(1 + 0.15 * std::sin(kTau * 7 * double(k) / kRate));
    return toPcm(b, 0.6f);
}

Pcm hookClunk() {
    Buf b(0.7);
    Noise rng(71);
    const double f[] = {523, 1287, 2140, 3350, 4720};
    const double d[] = {0.22, 0.14, 0.09, 0.06, 0.04};
    const float a[] = {1.0f, 0.7f, 0.5f, 0.35f, 0.2f};
    for (int i = 0; i < 5; ++i)
        ring(b, 0, f[i], d[i], a[i], 0.3 * i);
    thump(b, 0, 140, 100, 0.04, 0.9f);
    noiseBurst(b, rng, 0, 0.006, 0.8f, {highPass(1000)},
               [](double t) { return float(std::exp(-t / 0.0015)); });
    fadeEnds(b, 0.0005);
    return toPcm(b, 0.85f);
}

Pcm cargoClunk() {
    Buf b(0.8);
    Noise rng(81);
    thump(b, 0, 75, 48, 0.11, 1.0f);
    ring(b, 0, 240, 0.05, 0.45f);
    ring(b, 0.001, 470, 0.035, 0.3f);
    for (double t : {0.045, 0.09, 0.16})
        ring(b, t, 1650, 0.02, 0.18f);
    noiseBurst(b, rng, 0, 0.04, 0.5f, {lowPass(1200)}, [](double t) { return float(std::exp(-t / 0.01)); });
    fadeEnds(b, 0.0005);
    return toPcm(b, 0.9f);
}

Pcm suspensionThump() {
    Buf b(0.55);
    Noise rng(91);
    thump(b, 0, 68, 44, 0.13, 1.0f);
    ring(b, 0.005, 320, 0.07, 0.2f);
    noiseBurst(b, rng, 0, 0.05, 0.3f, {lowPass(2000)}, [](double t) { return float(std::exp(-t / 0.012)); });
    fadeEnds(b, 0.0005);
    return toPcm(b, 0.9f);
}

Pcm collisionKnock() {
    Buf b(0.55);
    Noise rng(101);
    noiseBurst(b, rng, 0, 0.01, 1.0f, {}, [](double t) { return float(std::exp(-t / 0.002)); });
    thump(b, 0, 170, 140, 0.07, 0.9f);
    ring(b, 0, 870, 0.12, 0.35f);
    ring(b, 0, 2300, 0.08, 0.22f);
    ring(b, 0, 3900, 0.05, 0.12f);
    fadeEnds(b, 0.0005);
    return toPcm(b, 0.9f);
}

Pcm airBrake() {
    Buf b(0.75);
    Noise rng(111);
    long m = long(b.n());
    for (long k = 0; k < m; ++k) {
        double t = double(k) / kRate;
        b.x[size_t(k)] = rng.next() * float(std::min(1.0, t / 0.005) * (0.25 + 0.75 * std::exp(-t / 0.12)) *
                                            std::max(0.0, 1 - t / 0.75));
    }
    // The band falls as the pressure drops: its centre moves down every 256 samples.
    Biquad f = bandPass(4500, 0.9);
    for (long k = 0; k < m; ++k) {
        if (k % 256 == 0) {
            Biquad g = bandPass(1500 + 3000 * std::exp(-(double(k) / kRate) / 0.2), 0.9);
            g.z1 = f.z1, g.z2 = f.z2;
            f = g;
        }
        b.x[size_t(k)] = f.run(b.x[size_t(k)]);
    }
    fadeEnds(b);
    return toPcm(b, 0.7f);
}

Pcm tyreScrub() {
    Buf b(1.0, true);
    Noise rng(127);
    for (size_t k = 0; k < b.n(); ++k) {
        double t = double(k) / kRate;
        // The tread grips and lets go: a judder at a whole number of cycles a loop.
        b.x[k] = rng.next() * float(0.7 + 0.3 * std::sin(kTau * 14 * t));
    }
    filter(b, bandPass(700, 0.6));
    filter(b, lowPass(2500));
    return toPcm(b, 0.6f);
}

double noteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A bell-like tone: a few partials, the upper ones a little stretched, decaying faster.
void bell(Buf& b, double t0, double f, double decay, float amp) {
    ring(b, t0, f, decay, amp);
    ring(b, t0, f * 2.0, decay * 0.6, amp * 0.4f);
    ring(b, t0, f * 3.01, decay * 0.4, amp * 0.2f);
    ring(b, t0, f * 4.2, decay * 0.25, amp * 0.1f);
}

// A band-limited sawtooth step (polyBLEP), phase in cycles.
double blepSaw(double p, double dp) {
    double t = p - std::floor(p);
    double v = 2 * t - 1;
    if (t < dp) {
        double x = t / dp;
        v -= x + x - x * x - 1;
    } else if (t > 1 - dp) {
        double x = (t - 1) / dp;
        v -= x * x + x + x + 1;
    }
    return v;
}

// Held notes of detuned saws, softened by a low pass, with attack and release.
void padChord(Buf& b, double t0, double len, const std::vector<double>& freqs, float amp, double cutoff) {
    long i0 = long(t0 * kRate), m = long((len + 0.4) * kRate);
    Biquad lp = lowPass(cutoff, 0.8), lp2 = lowPass(cutoff, 0.6);
    const double det[3] = {1.0, 1.004, 0.996};
    std::vector<double> p(freqs.size() * 3), dp(freqs.size() * 3);
    for (size_t i = 0; i < p.size(); ++i) {
        p[i] = 0.37 * double(i);
        dp[i] = freqs[i / 3] * det[i % 3] / kRate;
    }
    for (long k = 0; k < m; ++k) {
        double t = double(k) / kRate;
        double env = std::min(1.0, t / 0.25) * (t > len ? std::exp(-(t - len) / 0.12) : 1.0);
        double v = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            p[i] += dp[i];
            if (p[i] >= 1) p[i] -= 1;
            v += blepSaw(p[i], dp[i]);
        }
        b.add(i0 + k, float(lp2.run(lp.run(float(v / 3))) * env * amp));
    }
}

// A plucked note: a few harmonics with the upper ones dying first.
void pluck(Buf& b, double t0, double f, double decay, float amp) {
    ring(b, t0, f, decay, amp);
    ring(b, t0, f * 2, decay * 0.5, amp * 0.5f);
    ring(b, t0, f * 3, decay * 0.3, amp * 0.25f);
    ring(b, t0, f * 4, decay * 0.2, amp * 0.12f);
}

void bass(Buf& b, double t0, double len, double f, float amp) {
    long i0 = long(t0 * kRate), m = long((len + 0.1) * kRate);
    Biquad lp = lowPass(500, 0.9);
    double p = 0;
    for (long k = 0; k < m; ++k) {
        double t = double(k) / kRate;
        double dp = f / kRate;
        p += dp;
        double env = std::min(1.0, t / 0.005) * std::exp(-t / (len * 1.5)) *
                     (t > len ? std::exp(-(t - len) / 0.03) : 1);
        double v = 0.7 * std::sin(kTau * p) + 0.3 * blepSaw(p, dp);
        b.add(i0 + k, float(lp.run(float(v)) * env * amp));
    }
}

Pcm stingerWin() {
    Buf b(2.4);
    const int notes[] = {72, 76, 79, 84}; // C E G C, rising
    for (int i = 0; i < 4; ++i)
        bell(b, 0.12 * i, noteHz(notes[i]), 0.5, 0.5f);
    padChord(b, 0.45, 1.4, {noteHz(60), noteHz(64), noteHz(67), noteHz(72)}, 0.18f, 2200);
    bell(b, 0.5, noteHz(91), 0.6, 0.12f); // a sparkle on top
    bass(b, 0.45, 1.2, noteHz(36), 0.35f);
    fadeEnds(b, 0.001, 0.3);
    return toPcm(b, 0.85f);
}

Pcm stingerLose() {
    Buf b(2.4);
    // G, E flat, C and a low B that sags: a reed tone falling.
    const int notes[] = {67, 63, 60, 59};
    const double starts[] = {0, 0.3, 0.6, 0.9}, lens[] = {0.28, 0.28, 0.28, 1.2};
    for (int i = 0; i < 4; ++i) {
        long i0 = long(starts[i] * kRate), m = long((lens[i] + 0.15) * kRate);
        Biquad lp = lowPass(1400, 1.2);
        double p = 0;
        for (long k = 0; k < m; ++k) {
            double t = double(k) / kRate;
            double bend = i == 3 ? std::pow(2.0, -1.5 / 12 * std::min(1.0, t / lens[i])) : 1.0;
            double vib = 1 + 0.006 * std::sin(kTau * 5 * t) * std::min(1.0, t / 0.2);
            double f = noteHz(notes[i]) * bend * vib;
            p += f / kRate;
            double ph = p - std::floor(p);
            double sq = ph < 0.5 ? 1.0 : -1.0; // hollow, odd harmonics
            double env = std::min(1.0, t / 0.03) * (t > lens[i] ? std::exp(-(t - lens[i]) / 0.04) : 1.0);
            b.add(i0 + k, float(lp.run(float(sq)) * env * 0.5));
        }
    }
    fadeEnds(b, 0.001, 0.2);
    return toPcm(b, 0.8f);
}

Pcm buttonClick() {
    Buf b(0.06);
    Noise rng(121);
    ring(b, 0, 2500, 0.006, 0.8f);
    noiseBurst(b, rng, 0, 0.005, 0.6f, {highPass(3000)},
               [](double t) { return float(std::exp(-t / 0.0012)); });
    fadeEnds(b, 0.0003, 0.01);
    return toPcm(b, 0.6f);
}

Pcm menuMusic() {
    // 16 bars of 4 beats at 100 beats a minute, in A minor. The four-bar phrase comes
    // round four times, each time with more on it and a different ending.
    const double beat = 0.6, bar = 4 * beat;
    const int bars = 16;
    Buf b(bars * bar, true);
    Noise rng(131);
    // Chord roots (MIDI) and whether the third is minor.
    struct Chord {
        int root;
        bool minor;
    };
    const Chord prog[bars] = {{57, true}, {53, false}, {48, false}, {55, false},  // Am F C G
                              {57, true}, {53, false}, {48, false}, {52, false},  // Am F C E
                              {50, true}, {57, true},  {53, false}, {55, false},  // Dm Am F G
                              {57, true}, {53, false}, {55, false}, {52, false}}; // Am F G E
    // The melody, in eighths: scale steps of A minor (0 = A4), -99 a rest, held notes as 99.
    const int mel[4][8] = {{0, 99, 2, 3, 4, 99, 3, 2},
                           {0, 99, -1, 0, 2, 99, 99, -99},
                           {4, 99, 5, 4, 3, 2, 3, 99},
                           {2, 99, 1, 99, -3, 99, 99, -99}};
    const int scale[7] = {0, 2, 3, 5, 7, 8, 10};
    auto step = [&](int s) {
        int o = (s + 70) / 7 - 10, d = ((s % 7) + 7) % 7;
        return 69 + 12 * o + scale[d];
    };
    for (int i = 0; i < bars; ++i) {
        double t = i * bar;
        const Chord& c = prog[i];
        int third = c.minor ? 3 : 4;
        int triad[3] = {c.root, c.root + third, c.root + 7};
        // Pads all the way, softer in the first phrase.
        padChord(b, t, bar - 0.05, {noteHz(triad[0] + 12), noteHz(triad[1] + 12), noteHz(triad[2] + 12)},
                 i < 4 ? 0.07f : 0.09f, 1400);
        // Bass on 1 and 3, with a walking pick-up into the next bar from the second phrase.
        bass(b, t, beat * 1.8, noteHz(c.root - 12), 0.35f);
        bass(b, t + 2 * beat, beat * 1.3, noteHz(c.root - 12 + (i % 2 ? 7 : 0)), 0.3f);
        if (i >= 4) bass(b, t + 3.5 * beat, beat * 0.4, noteHz(c.root - 12 + 12), 0.22f);
        // Arpeggio in eighths from the second phrase; the third phrase climbs an octave.
        if (i >= 4) {
            const int pat[8] = {0, 1, 2, 1, 0, 2, 1, 2};
            for (int e = 0; e < 8; ++e) {
                int n = triad[pat[e]] + 12 + (i >= 8 && i < 12 && e >= 4 ? 12 : 0);
                pluck(b, t + e * beat / 2, noteHz(n), 0.18, 0.09f);
            }
        }
        // The melody over the third and fourth phrases, answered the second time.
        if (i >= 8) {
            const int* m = mel[(i - 8) % 4];
            for (int e = 0; e < 8; ++e) {
                if (m[e] == 99 || m[e] == -99) continue;
                int len = 1;
                while (e + len < 8 && m[e + len] == 99)
                    ++len;
                int n = step(m[e] + (i >= 12 ? 2 : 0));
                bell(b, t + e * beat / 2, noteHz(n), 0.25 * len + 0.15, 0.13f);
            }
        }
        // Drums: kick on 1 and 3 from the start, hats from bar 3, claps from bar 5.
        for (int q = 0; q < 4; ++q) {
            double tb = t + q * beat;
            if (q % 2 == 0) thump(b, tb, 130, 48, 0.09, 0.45f);
            if (i >= 2)
                for (int h = 0; h < 2; ++h)
                    noiseBurst(b, rng, tb + h * beat / 2, 0.04, h ? 0.05f : 0.08f, {highPass(7000)},
                               [](double u) { return float(std::exp(-u / 0.008)); });
            if (i >= 4 && q % 2 == 1)
                noiseBurst(b, rng, tb, 0.15, 0.16f, {bandPass(1500, 0.8)},
                           [](double u) { return float(std::exp(-u / 0.035)); });
        }
    }
    filter(b, highPass(30));
    return toPcm(b, 0.7f);
}

} // namespace

Pcm makeBuiltInClip(std::string_view name) {
    static const std::pair<const char*, Pcm (*)()> makers[] = {
        {"engine_diesel", engineLoop},
        {"engine_start", engineStart},
        {"engine_stop", engineStop},
        {"horn", horn},
        {"reverse_alarm", reverseAlarm},
        {"indicator_tick", indicatorTick},
        {"hydraulic_whine", hydraulicWhine},
        {"hydraulic_hiss", hydraulicHiss},
        {"hook_clunk", hookClunk},
        {"cargo_clunk", cargoClunk},
        {"suspension_thump", suspensionThump},
        {"collision_knock", collisionKnock},
        {"air_brake", airBrake},
        {"tyre_scrub", tyreScrub},
        {"stinger_win", stingerWin},
        {"stinger_lose", stingerLose},
        {"button_click", buttonClick},
        {"music_menu", menuMusic},
    };
    for (auto& [n, make] : makers)
        if (name == n) return make();
    return {};
}

} // namespace hy
