// The clips the game makes: what each is built from shows in its spectrum and its shape.

#include "Listen.h"

#include "platform/audio/BuiltInClips.h"
#include "platform/audio/ClipFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using listen::dominant;
using listen::power;
using listen::rms;

std::vector<float> made(const char* name) {
    return listen::mono(hy::makeBuiltInClip(name));
}

TEST(BuiltInClips, EveryNameMakesSoundAndTheSameSamplesEveryTime) {
    for (const hy::BuiltInClip& c : hy::builtInClips()) {
        hy::Pcm a = hy::makeBuiltInClip(c.name);
        ASSERT_GT(a.seconds(), 0.05) << c.name;
        EXPECT_GT(rms(listen::mono(a)), 0.01) << c.name;
        EXPECT_EQ(a.samples, hy::makeBuiltInClip(c.name).samples) << c.name;
        EXPECT_EQ(hy::findBuiltInClip(c.name), &c);
    }
    EXPECT_TRUE(hy::makeBuiltInClip("no_such_clip").samples.empty());
}

TEST(BuiltInClips, LoopsJoinWithoutAClick) {
    for (const hy::BuiltInClip& c : hy::builtInClips()) {
        if (!c.loop) continue;
        std::vector<float> x = made(c.name);
        // The step across the seam is no bigger than the steps inside the clip.
        float biggest = 0;
        for (size_t i = 1; i < x.size(); ++i)
            biggest = std::max(biggest, std::fabs(x[i] - x[i - 1]));
        EXPECT_LE(std::fabs(x.front() - x.back()), biggest) << c.name;
    }
}

TEST(BuiltInClips, DieselIsFiringHarmonicsAndNoiseNotASine) {
    std::vector<float> x = made("engine_diesel");
    const int rate = 44100;
    // 700 rpm, 6 cylinders: firing at 35 Hz. Its harmonics stand out of the gaps between.
    int strong = 0;
    for (int k = 1; k <= 10; ++k) {
        double on = power(x, rate, 35.0 * k), off = power(x, rate, 35.0 * k + 14.6);
        strong += on > off * 10;
    }
    EXPECT_GE(strong, 6);
    // Uneven cylinders give the half orders (multiples of 5.83 Hz, the cycle rate).
    double half = power(x, rate, 35.0 * 2.5), gap = power(x, rate, 35.0 * 2.5 + 2.9);
    EXPECT_GT(half, gap * 3);
    // No single line carries it: the strongest is well under half of the whole.
    double total = rms(x) * rms(x);
    double peak = 0;
    for (int k = 1; k <= 30; ++k)
        peak = std::max(peak, power(x, rate, 35.0 * k) * 2);
    EXPECT_LT(peak, total * 0.5);
    // And there is noise and knock above 2 kHz.
    EXPECT_GT(power(x, rate, 2500) + power(x, rate, 3100), 1e-9);
}

struct Tone {
    const char* clip;
    double lo, hi, expect, tolerance;
};

TEST(BuiltInClips, TonesSitWhereTheRealOnesDo) {
    const Tone tones[] = {
        {"horn", 300, 400, 350, 3},
        {"horn", 400, 480, 440, 3},
        {"reverse_alarm", 900, 1300, 1100, 5},
        {"hydraulic_whine", 200, 330, 270, 3},
        {"hook_clunk", 400, 700, 523, 5},
    };
    for (const Tone& t : tones)
        EXPECT_NEAR(dominant(made(t.clip), 44100, t.lo, t.hi, 1), t.expect, t.tolerance) << t.clip;
}

TEST(BuiltInClips, RhythmsOfAlarmAndIndicator) {
    const int rate = 44100;
    std::vector<float> alarm = made("reverse_alarm");
    // On for the first half second, off for the second.
    EXPECT_GT(rms(alarm, 0, rate / 2), 0.2);
    EXPECT_LT(rms(alarm, size_t(rate * 0.52), size_t(rate)), 1e-4);
    // The relay: two clicks in 2/3 s (1.5 flashes a second), quiet between them.
    std::vector<float> tick = made("indicator_tick");
    EXPECT_NEAR(hy::makeBuiltInClip("indicator_tick").seconds(), 2.0 / 3.0, 0.001);
    EXPECT_GT(rms(tick, 0, 400), 0.05);
    EXPECT_GT(rms(tick, size_t(rate / 3.0), size_t(rate / 3.0) + 400), 0.03);
    EXPECT_LT(rms(tick, size_t(rate * 0.1), size_t(rate * 0.3)), 0.001);
}

TEST(BuiltInClips, HissIsBroadbandAndHigh) {
    std::vector<float> x = made("hydraulic_hiss");
    const int rate = 44100;
    double high = power(x, rate, 3000) + power(x, rate, 5000),
           low = power(x, rate, 200) + power(x, rate, 400);
    EXPECT_GT(high, low * 20);
}

TEST(BuiltInClips, StingersRiseAndFall) {
    const int rate = 44100;
    std::vector<float> win = made("stinger_win"), lose = made("stinger_lose");
    // The win's first note is C5, its fourth C6; the loss starts on G4 and ends below C4.
    EXPECT_NEAR(dominant(listen::slice(win, 0, 0.11, rate), rate, 400, 1200, 2), 523, 6);
    EXPECT_NEAR(dominant(listen::slice(win, 0.37, 0.45, rate), rate, 900, 1200, 2), 1047, 8);
    EXPECT_NEAR(dominant(listen::slice(lose, 0.02, 0.28, rate), rate, 200, 500, 1), 392, 5);
    EXPECT_LT(dominant(listen::slice(lose, 1.6, 2.0, rate), rate, 180, 300, 1), 250);
}

TEST(BuiltInClips, MenuMusicChangesAcrossItsPhrases) {
    const int rate = 44100;
    std::vector<float> m = made("music_menu");
    EXPECT_NEAR(m.size() / double(rate), 38.4, 0.01);
    // Four phrases of 9.6 s: each adds to the last, so no two sound alike.
    std::vector<double> hats, level;
    for (int p = 0; p < 4; ++p) {
        std::vector<float> phrase = listen::slice(m, p * 9.6, (p + 1) * 9.6, rate);
        level.push_back(rms(phrase));
        hats.push_back(power(phrase, rate, 880) + power(phrase, rate, 1320));
    }
    EXPECT_LT(level[0], level[2]);
    EXPECT_GT(hats[1], hats[0] * 1.5); // the arpeggio comes in with the second phrase
}

TEST(ClipFiles, WavRoundTripAndBadFilesSayWhy) {
    auto dir = std::filesystem::temp_directory_path() / "hy_clip_files";
    std::filesystem::create_directories(dir);
    hy::Pcm p = hy::makeBuiltInClip("button_click");
    std::string wav = (dir / "click.wav").string();
    ASSERT_TRUE(hy::saveWav(wav, p));
    hy::Pcm back;
    std::string err;
    ASSERT_TRUE(hy::loadClipFile(wav, back, err)) << err;
    EXPECT_EQ(back.rate, p.rate);
    EXPECT_EQ(back.samples, p.samples);

    std::ofstream(dir / "bad.wav") << "RIFF....WAVEjunk";
    std::ofstream(dir / "bad.ogg") << "OggS and nothing else";
    for (const char* f : {"bad.wav", "bad.ogg", "missing.wav"}) {
        EXPECT_FALSE(hy::loadClipFile((dir / f).string(), back, err)) << f;
        EXPECT_NE(err.find(f), std::string::npos) << err;
    }
    std::filesystem::remove_all(dir);
}

// A real Ogg Vorbis file, encoded at test time by the system's encoder from a WAV we write:
// the decoder gives back its rate, its channels in order, its length and its tones.
TEST(ClipFiles, OggVorbisDecodesToTheEncodedSound) {
    if (std::system("command -v oggenc >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "oggenc (vorbis-tools, installed by scripts/setup) is not here";
    auto dir = std::filesystem::temp_directory_path() / "hy_clip_ogg";
    std::filesystem::create_directories(dir);
    struct Case {
        int rate;
        std::vector<double> tones; // Hz, one per channel
    };
    for (const Case& c : {Case{44100, {440}}, Case{22050, {440, 1250}}}) {
        const int channels = int(c.tones.size()), frames = c.rate / 2;
        hy::Pcm in;
        in.rate = c.rate;
        in.channels = channels;
        for (int f = 0; f < frames; ++f)
            for (double hz : c.tones)
                in.samples.push_back(int16_t(16000 * std::sin(2 * M_PI * hz * f / c.rate)));
        const std::string wav = (dir / "tone.wav").string(), ogg = (dir / "tone.ogg").string();
        ASSERT_TRUE(hy::saveWav(wav, in));
        ASSERT_EQ(std::system(("oggenc -Q -o '" + ogg + "' '" + wav + "'").c_str()), 0);

        hy::Pcm out;
        std::string err;
        ASSERT_TRUE(hy::loadClipFile(ogg, out, err)) << err;
        EXPECT_EQ(out.rate, c.rate);
        ASSERT_EQ(out.channels, channels);
        EXPECT_EQ(out.samples.size(), in.samples.size());
        for (int ch = 0; ch < channels; ++ch) {
            std::vector<float> x;
            for (size_t i = size_t(ch); i < out.samples.size(); i += size_t(channels))
                x.push_back(out.samples[i] / 32768.0f);
            EXPECT_NEAR(listen::dominant(x, c.rate, 200, 2000, 10), c.tones[size_t(ch)], 10)
                << "channel " << ch;
            EXPECT_NEAR(listen::rms(x), 16000 / 32768.0 / std::sqrt(2.0), 0.03) << "channel " << ch;
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
