// OpenAL Soft playback of the engine's audio state.
#include "app/desktop/audio_player.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <iostream>

#include "app/desktop/wav_file.h"
#include "engine/assets.h"
#include "engine/audio_source.h"
#include "engine/runtime.h"

namespace desktop {

audio_player::audio_player() = default;

audio_player::~audio_player() {
    forget_run();
    if (context_) {
        for (auto& [k, b] : buffers_) alDeleteBuffers(1, &b);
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
    device_ = dev;
    context_ = ctx;
    alListenerf(AL_GAIN, 1.0f);
    return true;
}

std::filesystem::path audio_player::clip_path(const std::filesystem::path& assets_dir, const engine::audio_clip& c) {
    std::filesystem::path f(c.file);
    if (f.is_absolute()) return f;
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
    buffers_[key] = b;
    return b;
}

void audio_player::stop(voice& v) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    alDeleteSources(1, &v.source);
    v.source = 0;
}

void audio_player::forget_run() {
    if (!context_) {
        voices_.clear();
        return;
    }
    for (auto& [s, v] : voices_) stop(v);
    voices_.clear();
}

void audio_player::update(engine::runtime& rt) {
    if (!context_) return;
    alListenerf(AL_GAIN, std::clamp(rt.listener_volume(), 0.0f, 1.0f) * std::clamp(volume_, 0.0f, 1.0f));
    std::set<const engine::audio_source*> seen;
    for (auto* src : rt.find_all<engine::audio_source>()) {
        if (!src->clip) continue;
        seen.insert(src);
        auto it = voices_.find(src);
        if (!src->playing()) {
            if (it != voices_.end()) {
                stop(it->second);
                voices_.erase(it);
            }
            continue;
        }
        const bool restart = it == voices_.end() || it->second.plays != src->play_count() || it->second.clip != src->clip;
        if (restart) {
            const unsigned buf = buffer_for(clip_path(rt.config().assets_dir, *src->clip));
            if (it == voices_.end()) it = voices_.emplace(src, voice{}).first;
            voice& v = it->second;
            if (!v.source) {
                alGenSources(1, &v.source);
                alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
                alSource3f(v.source, AL_POSITION, 0, 0, 0);
            }
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, ALint(buf));
            v.plays = src->play_count();
            v.clip = src->clip;
            alSourcei(v.source, AL_LOOPING, src->loop ? AL_TRUE : AL_FALSE);
            alSourcef(v.source, AL_GAIN, std::clamp(src->volume, 0.0f, 4.0f));
            alSourcef(v.source, AL_PITCH, std::clamp(src->pitch, 0.1f, 4.0f));
            if (buf) alSourcePlay(v.source);
            continue;
        }
        voice& v = it->second;
        alSourcei(v.source, AL_LOOPING, src->loop ? AL_TRUE : AL_FALSE);
        alSourcef(v.source, AL_GAIN, std::clamp(src->volume, 0.0f, 4.0f));
        alSourcef(v.source, AL_PITCH, std::clamp(src->pitch, 0.1f, 4.0f));
    }
    // Sources that went away (destroyed, or their clip taken) stop.
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!seen.count(it->first)) {
            stop(it->second);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<std::string> audio_player::captions(engine::runtime& rt) {
    std::vector<std::string> out;
    for (auto* src : rt.find_all<engine::audio_source>())
        if (src->clip && !src->clip->caption.empty() && src->playing() &&
            std::find(out.begin(), out.end(), src->clip->caption) == out.end())
            out.push_back(src->clip->caption);
    return out;
}

}  // namespace desktop
