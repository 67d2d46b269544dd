// Audio sources.
#include "engine/audio_source.h"

#include "engine/runtime.h"

namespace engine {

// Tracks playback as a flag and a start time; the end of a one-shot clip is not an event but is
// worked out from the clock whenever playing is asked.
void audio_source::describe(type_builder<audio_source>& t) {
    t.field("clip", &audio_source::clip).optional();
    t.field("loop", &audio_source::loop);
    t.field("play_on_enable", &audio_source::play_on_enable);
    t.field("volume", &audio_source::volume);
    t.field("pitch", &audio_source::pitch);
    t.field("layer_position", &audio_source::layer_position);
}

void audio_source::play() {
    if (!active_and_enabled()) return;
    playing_ = true;
    started_at_ = rt().real_time();
    ++plays_;
}

void audio_source::stop() { playing_ = false; }

bool audio_source::playing() const {
    if (!playing_ || !active_and_enabled()) return false;
    // Without a clip there is no length to run out, so the flag alone decides.
    if (loop || !clip) return loop || playing_;
    return rt().real_time() - started_at_ < clip->length;
}

void audio_source::on_enable() {
    if (play_on_enable) play();
}

// Clearing the flag keeps a re-enabled source from resuming its old sound.
void audio_source::on_disable() { playing_ = false; }

HR_COMPONENT_AS(audio_source, "audio_source")

}  // namespace engine
