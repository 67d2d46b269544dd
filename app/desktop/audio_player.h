// The run's sounds through OpenAL Soft: every audio source with a clip gets an OpenAL
// source that starts when the engine's play count moves (a play, or a restart), stops when
// the engine says it is no longer playing, and follows its volume, pitch, loop flag and
// clip. A clip with layers gets one OpenAL source per layer, started together and
// cross-faded by the source's layer position; a change to another clip with the same
// layers (the engine's idle and high clips) goes on without a restart. The listener gain
// is the run's listener volume. A source is as loud as its volume times its clip's gain
// (and a layer's own), which is how the scenes set the mix. When no device opens (no sound card, or --no-sound) the
// game runs silent and captions still follow the engine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {
class runtime;
class audio_source;
class audio_clip;
}  // namespace engine

namespace desktop {

class audio_player {
public:
    audio_player();
    ~audio_player();
    audio_player(const audio_player&) = delete;
    audio_player& operator=(const audio_player&) = delete;

    // Opens the default device; false, with a message, leaves the player silent.
    bool open(std::string& message);
    // A device that plays nowhere and mixes only when asked (OpenAL Soft's loopback, mono
    // 16-bit at `rate`): the mix of a run, rendered frame by frame, for the tests and for
    // measuring it. False, with a message, where the library has no loopback.
    bool open_loopback(int rate, std::string& message);
    // The next `samples` of a loopback device's mix, appended to `out`.
    void render(std::vector<std::int16_t>& out, int samples);
    bool is_open() const { return context_ != nullptr; }
    // After every engine frame.
    void update(engine::runtime& rt);
    // Before a run ends: its sources go.
    void forget_run();
    // Captions of the spoken prompts that are playing now.
    static std::vector<std::string> captions(engine::runtime& rt);
    // Where a clip's file is under the assets dir ("sounds/x.wav" or "x.wav").
    static std::filesystem::path clip_path(const std::filesystem::path& assets_dir, const engine::audio_clip& c);
    // The gain of each OpenAL source of `src` (one, or one per layer) before the listener's:
    // its volume, its clip's gain, a layer's weight and gain; OpenAL holds each at 1.
    static std::vector<float> gains(const engine::audio_source& src);
    int voices() const { return int(voices_.size()); }
    // OpenAL sources of the playing voices: a layered voice counts one per layer.
    int sources() const;
    // The player's sound volume (0..1), under the game's own listener volume.
    void set_volume(float v) { volume_ = v; }

private:
    struct voice {
        std::vector<unsigned> sources;  // one, or one per layer
        std::uint64_t plays = 0;
        const engine::audio_clip* clip = nullptr;
    };
    unsigned buffer_for(const std::filesystem::path& file);
    void start(voice& v, engine::runtime& rt, const engine::audio_source& src);
    void follow(voice& v, const engine::audio_source& src);
    void stop(voice& v);
    void release(voice& v);
    void finish_releases(bool all);
    struct releasing {
        unsigned source = 0;
        int frames_left = 0;
    };
    static constexpr int release_frames = 2;

    void* device_ = nullptr;
    void* context_ = nullptr;
    void* render_ = nullptr;  // alcRenderSamplesSOFT of a loopback device
    std::map<const engine::audio_source*, voice> voices_;
    std::map<std::string, unsigned> buffers_;
    std::set<std::string> missing_;
    std::vector<releasing> releasing_;  // stopped voices' sources, silent, not yet deleted
    float volume_ = 1.0f;
};

}  // namespace desktop
