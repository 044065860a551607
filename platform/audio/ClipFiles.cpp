/*
 * Turns WAV and Ogg Vorbis files into interleaved 16-bit samples, and writes such samples back out
 * as WAV. Both loaders read the whole file into memory, check it, and only then reset and fill the
 * caller's Pcm, so a file they refuse leaves the caller's old samples as they were. The format is
 * chosen by the file name's ending, and the loader chosen then checks the contents itself.
 */
#include "platform/audio/ClipFiles.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace hy {

namespace {

// 256 MiB. The limit also keeps a file's length within an int, which loadOgg narrows it to for the
// decoder.
constexpr size_t kMaxClipBytes = size_t(256) << 20; // no clip of ours comes near this

// Seeks to the end for the length, so the buffer is sized once. A failed tellg gives -1 and is
// refused with the oversized files; an empty file succeeds with no bytes.
bool readAll(const std::string& path, std::vector<unsigned char>& data, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot be read";
        return false;
    }
    f.seekg(0, std::ios::end);
    std::streamoff size = f.tellg();
    if (size < 0 || size_t(size) > kMaxClipBytes) {
        error = path + ": too large for a clip";
        return false;
    }
    f.seekg(0);
    data.resize(size_t(size));
    f.read(reinterpret_cast<char*>(data.data()), size);
    return bool(f) || size == 0;
}

// Put together byte by byte, so neither the host's byte order nor the pointer's alignment matters:
// 44 AC 00 00 in hex gives 44100.
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// The length test comes first because s.size() - n would wrap round for a string shorter than the
// suffix.
bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

} // namespace

bool loadClipFile(const std::string& path, Pcm& out, std::string& error) {
    // The match is case-sensitive, and every other ending goes to the WAV loader.
    if (endsWith(path, ".ogg")) return loadOgg(path, out, error);
    return loadWav(path, out, error);
}

bool loadWav(const std::string& path, Pcm& out, std::string& error) {
    std::vector<unsigned char> d;
    if (!readAll(path, d, error)) return false;
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) {
        error = path + ": not a WAV file";
        return false;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    const unsigned char* samples = nullptr;
    size_t sampleBytes = 0;
    // Chunks: sizes come from the file, so every step is checked against its length.
    for (size_t at = 12; at + 8 <= d.size();) {
        uint32_t size = le32(d.data() + at + 4);
        size_t body = at + 8;
        if (size > d.size() - body) size = uint32_t(d.size() - body); // a truncated last chunk
        if (std::memcmp(d.data() + at, "fmt ", 4) == 0 && size >= 16) {
            format = le16(d.data() + body);
            channels = le16(d.data() + body + 2);
            rate = int(le32(d.data() + body + 4));
            bits = le16(d.data() + body + 14);
        } else if (std::memcmp(d.data() + at, "data", 4) == 0) {
            // Points into `d`, so it holds only as long as that buffer does; the samples are
            // copied out below.
            samples = d.data() + body;
            sampleBytes = size;
        }
        // Chunks are padded to an even length, and the pad byte is not counted in the size: a
        // 5-byte chunk at 12 has its body at 20 and the next chunk at 26.
        at = body + size + (size & 1);
    }
    // Format 1 is plain PCM. The zeros set above fail these tests too, so a file without a usable
    // "fmt " chunk ends here.
    if (format != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 1000 ||
        rate > 192000 || !samples) {
        error = path + ": expected PCM WAV, 8 or 16 bit, mono or stereo";
        return false;
    }
    out = {};
    out.rate = rate;
    out.channels = channels;
    size_t n = sampleBytes / size_t(bits / 8);
    // Drops a half frame at the end: 10 bytes of 16-bit stereo are 5 samples, cut to 4.
    n -= n % size_t(channels);
    out.samples.resize(n);
    // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -32768 and 255 becomes
    // 32512.
    for (size_t i = 0; i < n; ++i)
        out.samples[i] = bits == 16 ? int16_t(le16(samples + 2 * i)) : int16_t((int(samples[i]) - 128) << 8);
    return true;
}

bool loadOgg(const std::string& path, Pcm& out, std::string& error) {
    std::vector<unsigned char> d;
    if (!readAll(path, d, error)) return false;
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    // Returns the number of frames, not samples, or a negative number on failure. The decoder
    // allocates `pcm`, and it is freed here on both ways out.
    int frames = stb_vorbis_decode_memory(d.data(), int(d.size()), &channels, &rate, &pcm);
    if (frames < 0 || !pcm || channels < 1) {
        std::free(pcm);
        error = path + ": not an Ogg Vorbis file";
        return false;
    }
    out = {};
    out.rate = rate;
    // More than two channels are folded to stereo by keeping the first two.
    out.channels = channels >= 2 ? 2 : 1;
    out.samples.resize(size_t(frames) * size_t(out.channels));
    // The two strides differ when channels are dropped: with 6 channels, frame 2 is read from
    // pcm[12] and pcm[13] and lands in samples 4 and 5.
    for (size_t f = 0; f < size_t(frames); ++f)
        for (int c = 0; c < out.channels; ++c)
            out.samples[f * size_t(out.channels) + size_t(c)] = pcm[f * size_t(channels) + size_t(c)];
    std::free(pcm);
    return true;
}

bool saveWav(const std::string& path, const Pcm& pcm) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) {
        unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    uint32_t bytes = uint32_t(pcm.samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(uint16_t(pcm.channels));
    u32(uint32_t(pcm.rate));
    u32(uint32_t(pcm.rate * pcm.channels * 2));
    u16(uint16_t(pcm.channels * 2));
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (int16_t s : pcm.samples)
        u16(uint16_t(s));
    // Read before fclose, which ends the stream's life. Closing flushes what is still buffered and
    // can fail by itself, so both results count.
    bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

} // namespace hy
