// The game's sound files: RIFF WAVE as the tools script writes them (and whatever else
// SDL's loader reads). Read into 16-bit mono or stereo samples for the mixer, and written
// back for the audio tests that capture OpenAL Soft's wave output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace desktop {

struct wav_data {
    int channels = 1;
    int rate = 22050;
    std::vector<std::int16_t> samples;  // interleaved
    double seconds() const { return channels && rate ? double(samples.size()) / channels / rate : 0.0; }
};

// False with a message naming the file for files that are missing, not WAVE, too large
// or without a single sample to play.
bool read_wav(const std::filesystem::path& file, wav_data& out, std::string& error);
bool write_wav(const std::filesystem::path& file, const wav_data& in);
// Largest absolute sample, 0 for silence.
int peak(const wav_data& w);

}  // namespace desktop
