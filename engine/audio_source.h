// A sound: plays its clip when asked, or for as long as its object is active when it is a
// sound object (play_on_enable). Plays in real time, so a pause of the game does not
// hold it; the listener volume silences it. The desktop client turns this state into
// OpenAL sources; a clip with layers becomes one source per layer.
#pragma once

#include <cstdint>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/type_registry.h"

namespace engine {

class audio_source : public component {
public:
    audio_clip* clip = nullptr;
    bool loop = false;
    bool play_on_enable = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    // Where across its clip's layers the sound is (0..1): which of them are heard.
    float layer_position = 0.0f;

    // Plays from the start, also when already playing. An audio source whose object is
    // inactive does not play.
    void play();
    void stop();
    bool playing() const;
    // Grows on every play(), so that a player backend notices a restart.
    std::uint64_t play_count() const { return plays_; }
    double started_at() const { return started_at_; }

    static void describe(type_builder<audio_source>& t);

protected:
    void on_enable() override;
    void on_disable() override;

private:
    bool playing_ = false;
    double started_at_ = 0.0;
    std::uint64_t plays_ = 0;
};

}  // namespace engine
