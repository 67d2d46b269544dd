// The small WAVE writer the audio tests use to keep what OpenAL Soft captured, and the
// peak they measure it by. No SDL here, so the browser build shares it with its own reader.
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "app/desktop/wav_file.h"

namespace desktop {
namespace {

void put32(std::ofstream& o, std::uint32_t v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    o.write(b, 4);
}
void put16(std::ofstream& o, std::uint16_t v) {
    const char b[2] = {char(v), char(v >> 8)};
    o.write(b, 2);
}

}  // namespace

bool write_wav(const std::filesystem::path& file, const wav_data& w) {
    std::ofstream o(file, std::ios::binary);
    const auto data_len = std::uint32_t(w.samples.size() * 2);
    o.write("RIFF", 4);
    put32(o, 36 + data_len);
    o.write("WAVEfmt ", 8);
    put32(o, 16);
    put16(o, 1);
    put16(o, std::uint16_t(w.channels));
    put32(o, std::uint32_t(w.rate));
    put32(o, std::uint32_t(w.rate * w.channels * 2));
    put16(o, std::uint16_t(w.channels * 2));
    put16(o, 16);
    o.write("data", 4);
    put32(o, data_len);
    for (auto s : w.samples) put16(o, std::uint16_t(s));
    return bool(o);
}

int peak(const wav_data& w) {
    int p = 0;
    for (auto s : w.samples) p = std::max(p, std::abs(int(s)));
    return p;
}

}  // namespace desktop
