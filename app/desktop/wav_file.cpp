// Sound files read through SDL's WAVE loader (PCM of any width, float, ADPCM, the
// extensible header, chunks it does not know, files cut short), converted to the
// mixer's 16-bit samples.
#include "app/desktop/wav_file.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace desktop {
namespace {

// The game's sounds are a few seconds each; a file far larger is not one of them, and
// decoded whole it could take all the memory there is.
constexpr std::uintmax_t max_file_bytes = 64u << 20;

}  // namespace

bool read_wav(const std::filesystem::path& file, wav_data& out, std::string& error) {
    std::error_code ec;
    if (const auto size = std::filesystem::file_size(file, ec); !ec && size > max_file_bytes) {
        error = file.string() + ": larger than " + std::to_string(max_file_bytes >> 20) + " MB";
        return false;
    }
    // The RIFF size of a capture cut short (or of a hand-made file) is often wrong: read
    // the chunks to the end of the file, as players' tools do. A user's own setting wins.
    SDL_SetHintWithPriority(SDL_HINT_WAVE_RIFF_CHUNK_SIZE, "ignore", SDL_HINT_DEFAULT);
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) {
        error = file.string() + ": cannot be opened (" + SDL_GetError() + ")";
        return false;
    }
    SDL_AudioSpec in_format{};
    Uint8* raw = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &in_format, &raw, &len)) {
        error = file.string() + ": not a WAVE file the game can play (" + SDL_GetError() + ")";
        return false;
    }
    std::unique_ptr<Uint8, void (*)(Uint8*)> owned(raw, SDL_FreeWAV);
    if (len == 0) {
        error = file.string() + ": the data chunk is empty, so there is no sound to play";
        return false;
    }
    // The mixer takes mono or stereo; more channels are mixed down to two.
    const Uint8 channels = in_format.channels > 2 ? 2 : in_format.channels;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, in_format.format, in_format.channels, in_format.freq, AUDIO_S16SYS, channels,
                          in_format.freq) < 0) {
        error = file.string() + ": cannot be converted to 16-bit samples (" + SDL_GetError() + ")";
        return false;
    }
    std::vector<Uint8> work(std::size_t(len) * std::size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(work.data(), raw, len);
    cvt.buf = work.data();
    cvt.len = int(len);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        error = file.string() + ": cannot be converted to 16-bit samples (" + SDL_GetError() + ")";
        return false;
    }
    const std::size_t bytes = cvt.needed ? std::size_t(cvt.len_cvt) : std::size_t(len);
    out.channels = channels;
    out.rate = in_format.freq;
    out.samples.resize(bytes / sizeof(std::int16_t));
    std::memcpy(out.samples.data(), work.data(), out.samples.size() * sizeof(std::int16_t));
    if (out.samples.empty()) {
        error = file.string() + ": the data chunk holds no whole sample, so there is no sound to play";
        return false;
    }
    return true;
}

}  // namespace desktop
