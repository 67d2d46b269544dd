// OpenAL Soft playback of the engine's audio state.
#include "app/desktop/audio_player.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/desktop/ad_overlay.h"
#include "app/desktop/wav_file.h"
#include "engine/assets.h"
#include "engine/audio_source.h"
#include "engine/runtime.h"

namespace desktop {

// Mirrors the engine's audio sources as OpenAL voices. After open or open_loopback has made a
// context, each update walks the run's sources, starts, adjusts or releases their voices, and
// drops voices whose source has gone. Released sources wait in a separate list until
// finish_releases deletes them. Buffers are cached by path for the player's lifetime, whereas
// voices are keyed by the source's address and belong to one run, so forget_run has to be called
// between runs. With a loopback device, render pulls the mixed samples.
audio_player::audio_player() = default;

audio_player::~audio_player() {
    // Teardown order matters: OpenAL refuses to delete a buffer still attached to a source, so the
    // sources go first, then the buffers, the context and the device.
    forget_run();
    if (context_) {
        for (auto& [k, b] : buffers_) alDeleteBuffers(1, &b);
        // A context must not be current when it is destroyed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(context_));
    }
    if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

bool audio_player::open(std::string& message) {
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) {
        message = "no sound device: the game runs silent";
        return false;
    }
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        message = "the sound device does not start: the game runs silent";
        return false;
    }
    // The members are set only once everything has succeeded. After a failure context_ stays null,
    // which turns update into a no-op and leaves the destructor nothing to close.
    device_ = dev;
    context_ = ctx;
    alListenerf(AL_GAIN, 1.0f);
    return true;
}

namespace {

// ALC_SOFT_loopback, looked up at run time (the browser's OpenAL has none). The values
// are the extension's own.
using loopback_open_fn = ALCdevice* (*)(const ALCchar*);
using render_fn = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
constexpr ALCint alc_format_channels = 0x1990, alc_format_type = 0x1991, alc_mono = 0x1500, alc_short = 0x1402;

}  // namespace

bool audio_player::open_loopback(int rate, std::string& message) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        message = "this OpenAL has no loopback device";
        return false;
    }
    auto open_fn = reinterpret_cast<loopback_open_fn>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    render_ = reinterpret_cast<void*>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* dev = open_fn && render_ ? open_fn(nullptr) : nullptr;
    if (!dev) {
        message = "the loopback device does not open";
        return false;
    }
    // The list is key and value pairs closed by a 0. A loopback device has no hardware format to
    // fall back on, so rate, channels and sample type are all given.
    const ALCint attrs[] = {ALC_FREQUENCY, rate, alc_format_channels, alc_mono, alc_format_type, alc_short, 0};
    ALCcontext* ctx = alcCreateContext(dev, attrs);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        message = "the loopback device does not mix mono 16-bit at " + std::to_string(rate) + " Hz";
        return false;
    }
    device_ = dev;
    context_ = ctx;
    alListenerf(AL_GAIN, 1.0f);
    return true;
}

void audio_player::render(std::vector<std::int16_t>& out, int samples) {
    if (!render_ || !device_ || samples <= 0) return;
    // Samples are appended after what the caller already has: with 100 in the vector and 50 asked
    // for, indices 100 to 149 are written. The mix is mono, so one sample is one element.
    const std::size_t at = out.size();
    out.resize(at + std::size_t(samples));
    reinterpret_cast<render_fn>(render_)(static_cast<ALCdevice*>(device_), out.data() + at, samples);
}

std::filesystem::path audio_player::clip_path(const std::filesystem::path& assets_dir, const engine::audio_clip& c) {
    std::filesystem::path f(c.file);
    if (f.is_absolute()) return f;
    // Both "sounds/a.wav" and "a.wav" lead to a.wav in the assets' sounds directory; without this
    // test the first would get the directory twice.
    if (!f.empty() && *f.begin() == "sounds") return assets_dir / f;
    return assets_dir / "sounds" / f;
}

unsigned audio_player::buffer_for(const std::filesystem::path& file) {
    const std::string key = file.string();
    auto it = buffers_.find(key);
    if (it != buffers_.end()) return it->second;
    wav_data w;
    std::string err;
    unsigned b = 0;
    if (read_wav(file, w, err) && !w.samples.empty()) {
        alGenBuffers(1, &b);
        alBufferData(b, w.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, w.samples.data(),
                     ALsizei(w.samples.size() * sizeof(std::int16_t)), w.rate);
    } else if (missing_.insert(key).second) {
        std::cerr << "heavyroute: sound " << err << "\n";
    }
    // A failed file is cached as 0 as well, so it is not read again at each start. OpenAL takes 0
    // as no buffer, both when attaching and when deleting.
    buffers_[key] = b;
    return b;
}

// Ends the sources at once, without the fade that release gives; forget_run uses it because no
// later update may come to finish a fade.
void audio_player::stop(voice& v) {
    for (unsigned& s : v.sources) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
        alDeleteSources(1, &s);
    }
    v.sources.clear();
}

// A sound cut off mid-wave clicks: its sources go silent first (OpenAL Soft ramps a gain
// change over its next mix) and are stopped a couple of frames later.
void audio_player::release(voice& v) {
    for (unsigned s : v.sources) {
        alSourcef(s, AL_GAIN, 0.0f);
        // The releasing list now owns the source, and clearing the voice's list below keeps it
        // from being deleted twice or reused while it fades.
        releasing_.push_back({s, release_frames});
    }
    v.sources.clear();
}

void audio_player::finish_releases(bool all) {
    for (auto it = releasing_.begin(); it != releasing_.end();) {
        // Each call takes one frame off the count. With all set, the count is ignored and
        // everything goes now.
        if (all || --it->frames_left <= 0) {
            alSourceStop(it->source);
            alSourcei(it->source, AL_BUFFER, 0);
            alDeleteSources(1, &it->source);
            it = releasing_.erase(it);
        } else {
            ++it;
        }
    }
}

int audio_player::sources() const {
    int n = 0;
    // Sources that are fading out are not counted, since they no longer belong to a voice.
    for (auto& [s, v] : voices_) n += int(v.sources.size());
    return n;
}

namespace {

// The same sound: the same clip, or clips made of the same layers.
bool same_sound(const engine::audio_clip* a, const engine::audio_clip* b) {
    // Two distinct clips without layers are different sounds even if they name the same file; only
    // equal, non-empty layer lists match across clips.
    return a == b || (a && b && !a->layers.empty() && a->layers == b->layers);
}

}  // namespace

void audio_player::start(voice& v, engine::runtime& rt, const engine::audio_source& src) {
    const engine::audio_clip& c = *src.clip;
    std::vector<unsigned> bufs;
    if (c.layers.empty()) {
        bufs.push_back(buffer_for(clip_path(rt.config().assets_dir, c)));
    } else {
        for (auto& l : c.layers) {
            // A temporary clip carries the layer's file so that layers follow the same path rules
            // as single-file clips.
            engine::audio_clip f(c.name());
            f.file = l.file;
            bufs.push_back(buffer_for(clip_path(rt.config().assets_dir, f)));
        }
    }
    // Sources are replaced only when their number changes, for instance from one file to three
    // layers. Otherwise a restart reuses them.
    if (v.sources.size() != bufs.size()) {
        release(v);
        v.sources.resize(bufs.size());
        alGenSources(ALsizei(v.sources.size()), v.sources.data());
        for (unsigned s : v.sources) {
            // Relative to the listener and at its position, so that OpenAL adds no panning or
            // distance loss of its own.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(s, AL_POSITION, 0, 0, 0);
        }
    }
    // OpenAL refuses to change the buffer of a playing source, so everything stops before the new
    // buffers are attached.
    alSourceStopv(ALsizei(v.sources.size()), v.sources.data());
    std::vector<unsigned> ready;
    for (std::size_t i = 0; i < v.sources.size(); ++i) {
        alSourcei(v.sources[i], AL_BUFFER, ALint(bufs[i]));
        // A layer whose file failed is not played but keeps its place, so that sources and gains
        // still match by index.
        if (bufs[i]) ready.push_back(v.sources[i]);
    }
    v.plays = src.play_count();
    v.clip = src.clip;
    // Gain, pitch and looping are set before playback begins, or the first mix could use a reused
    // source's old values.
    follow(v, src);
    // Layers start in one call, so that loops of one length stay in step.
    if (!ready.empty()) alSourcePlayv(ALsizei(ready.size()), ready.data());
}

std::vector<float> audio_player::gains(const engine::audio_source& src) {
    if (!src.clip) return {};
    // Clamping would let a NaN through, so a volume that is not finite becomes silence.
    const float v = std::isfinite(src.volume) ? std::clamp(src.volume, 0.0f, 4.0f) : 0.0f;
    const float base = v * src.clip->gain;
    if (src.clip->layers.empty()) return {std::min(base, 1.0f)};
    std::vector<float> g = src.clip->layer_weights(src.layer_position);
    // For example, a base of 0.8, a weight of 0.5 and a layer gain of 1.5 give 0.6; a product
    // above 1 is cut to 1.
    for (std::size_t i = 0; i < g.size(); ++i) g[i] = std::min(base * g[i] * src.clip->layers[i].gain, 1.0f);
    return g;
}

void audio_player::follow(voice& v, const engine::audio_source& src) {
    const float pitch = std::clamp(src.pitch, 0.1f, 4.0f);
    // The counts are compared because g is indexed by source below; if they differ, all sources
    // take the first gain.
    const bool layered = !src.clip->layers.empty() && src.clip->layers.size() == v.sources.size();
    const std::vector<float> g = gains(src);
    for (std::size_t i = 0; i < v.sources.size(); ++i) {
        // Layers always loop: they are the running sound, which the engine stops.
        alSourcei(v.sources[i], AL_LOOPING, (src.loop || layered) ? AL_TRUE : AL_FALSE);
        alSourcef(v.sources[i], AL_GAIN, layered ? g[i] : g.front());
        alSourcef(v.sources[i], AL_PITCH, pitch);
    }
}

void audio_player::forget_run() {
    // Without a context no OpenAL call may be made, and the voices hold no sources to free.
    if (!context_) {
        voices_.clear();
        return;
    }
    for (auto& [s, v] : voices_) stop(v);
    voices_.clear();
    finish_releases(true);
}

void audio_player::update(engine::runtime& rt) {
    if (!context_) return;
    // A full-screen advert holds the phone's sound as it holds the screen: the game under
    // it goes on, unheard, and is heard again once the advert closes.
    const bool advert = ad_screen::of(rt).full_screen != ad_screen::full::none;
    alListenerf(AL_GAIN,
                advert ? 0.0f : std::clamp(rt.listener_volume(), 0.0f, 1.0f) * std::clamp(volume_, 0.0f, 1.0f));
    // Runs before the walk, so that a source released in this update keeps its full count and has
    // time to fade.
    finish_releases(false);
    std::set<const engine::audio_source*> seen;
    for (auto* src : rt.find_all<engine::audio_source>()) {
        // A source without a clip is left out of seen, so the sweep at the end releases its voice.
        if (!src->clip) continue;
        seen.insert(src);
        auto it = voices_.find(src);
        if (!src->playing()) {
            if (it != voices_.end()) {
                release(it->second);
                voices_.erase(it);
            }
            continue;
        }
        if (it == voices_.end()) it = voices_.emplace(src, voice{}).first;
        voice& v = it->second;
        // A voice starts afresh when it is new, when the play count has moved (played again while
        // still sounding) or when the sound differs. Otherwise only its settings are adjusted,
        // which keeps a loop running without a break.
        if (v.sources.empty() || v.plays != src->play_count() || !same_sound(v.clip, src->clip)) {
            start(v, rt, *src);
            continue;
        }
        // An equal set of layers may come from another clip object, so the voice moves to the
        // current one for the next comparison.
        v.clip = src->clip;
        follow(v, *src);
    }
    // Sources that went away (destroyed, or their clip taken) stop.
    for (auto it = voices_.begin(); it != voices_.end();) {
        // The key is only compared as an address and not followed, since the source it names may
        // already be destroyed.
        if (!seen.count(it->first)) {
            release(it->second);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

// Depends only on the run's state, so captions also work without a sound device. Each text appears
// once, in the order its first playing source is found.
std::vector<std::string> audio_player::captions(engine::runtime& rt) {
    std::vector<std::string> out;
    for (auto* src : rt.find_all<engine::audio_source>())
        if (src->clip && !src->clip->caption.empty() && src->playing() &&
            std::find(out.begin(), out.end(), src->clip->caption) == out.end())
            out.push_back(src->clip->caption);
    return out;
}

}  // namespace desktop
