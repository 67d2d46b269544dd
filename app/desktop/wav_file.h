// The game's sound files: RIFF WAVE with 8- or 16-bit PCM, mono or stereo, as the tools
// script writes them. Read into 16-bit samples for the mixer, and written back for the
// audio tests that capture OpenAL Soft's wave output.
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

// False with a message for files that are missing or not 8/16-bit PCM.
bool read_wav(const std::filesystem::path& file, wav_data& out, std::string& error);
bool write_wav(const std::filesystem::path& file, const wav_data& in);
// Largest absolute sample, 0 for silence.
int peak(const wav_data& w);

}  // namespace desktop
