// Sounds for the asset tree: synthesised effects and music, spoken lines through
// festival and sox (voices.h), and MP3 encoding through the lame command.
#pragma once

#include "manifest.h"
#include "program.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hd::assetgen {

// Mono samples in -1..1.
struct Pcm {
    int rate = 22050;
    std::vector<float> samples;
};

using SoundRecipe = std::function<Pcm(const Entry&)>;

// All synthesised sound recipes by name (effects and music).
const std::map<std::string, SoundRecipe>& allSounds();
// Writes 16-bit mono PCM as a WAV file; false on failure.
bool writeWav(const std::string& path, const Pcm& pcm);
// Speaks the entry's text with festival in the voice of its `who` (the narrator unless
// given); an error text, empty on success.
std::string speak(const Entry& entry, Pcm& pcm, const std::string& tmpDir);
// The loudness (LUFS) the entry's sound has in the mix: by kind, and for effects by their
// `mix` parameter ("loop" for effects that loop under speech, "reward" for rewards).
double mixLevel(const Entry& entry);
// Scales the samples to a loudness, limiting peaks to just under full scale.
void setLoudness(Pcm& pcm, double lufs);
// Encodes a WAV file to MP3 with lame; an error text, empty on success.
std::string encodeMp3(const std::string& wavPath, const std::string& mp3Path, int kbps);

} // namespace hd::assetgen
