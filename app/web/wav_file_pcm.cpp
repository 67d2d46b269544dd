// The browser build's sound files: the desktop reads them through SDL's WAVE loader,
// which a page does not have; here a small RIFF reader walks the chunks, takes "fmt " and
// 16-bit PCM "data" (what tools/make_sounds.sh writes) and skips the rest.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/desktop/wav_file.h"

namespace desktop {
namespace {

std::uint32_t u32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t u16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

}  // namespace

bool read_wav(const std::filesystem::path& file, wav_data& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be opened";
        return false;
    }
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = file.string() + ": not a WAVE file";
        return false;
    }
    int format = 0, bits = 0;
    bool have_fmt = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t len = u32(&b[at + 4]);
        const std::size_t body = at + 8;
        // A writer that stops early (a capture cut short) leaves a chunk longer than the file.
        const std::size_t n = std::min<std::size_t>(len, b.size() - body);
        if (!std::memcmp(&b[at], "fmt ", 4) && n >= 16) {
            format = u16(&b[body]);
            out.channels = u16(&b[body + 2]);
            out.rate = int(u32(&b[body + 4]));
            bits = u16(&b[body + 14]);
            // WAVE_FORMAT_EXTENSIBLE (OpenAL Soft's writer) names the real format in its sub-format.
            if (format == 0xFFFE && n >= 26) format = u16(&b[body + 24]);
            have_fmt = true;
        } else if (!std::memcmp(&b[at], "data", 4)) {
            if (!have_fmt) break;
            if (format != 1 || (bits != 8 && bits != 16) || out.channels < 1 || out.channels > 2) {
                error = file.string() + ": only 8- or 16-bit PCM, mono or stereo, is played";
                return false;
            }
            out.samples.clear();
            if (bits == 16)
                for (std::size_t i = 0; i + 1 < n; i += 2) out.samples.push_back(std::int16_t(u16(&b[body + i])));
            else
                for (std::size_t i = 0; i < n; ++i) out.samples.push_back(std::int16_t((int(b[body + i]) - 128) << 8));
            return true;
        }
        at = body + len + (len & 1);
    }
    error = file.string() + ": no PCM data";
    return false;
}

}  // namespace desktop
