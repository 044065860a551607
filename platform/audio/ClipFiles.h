#pragma once
// Clip files: WAV (PCM, 8 or 16 bit, mono or stereo) and Ogg Vorbis, read into samples.

#include "platform/audio/BuiltInClips.h"

#include <string>

namespace hy {

// False with `error` set (one line, naming the file) when the file cannot be read.
bool loadClipFile(const std::string& path, Pcm& out, std::string& error);
bool loadWav(const std::string& path, Pcm& out, std::string& error);
bool loadOgg(const std::string& path, Pcm& out, std::string& error);
// Writes 16-bit PCM WAV.
bool saveWav(const std::string& path, const Pcm& pcm);

} // namespace hy
