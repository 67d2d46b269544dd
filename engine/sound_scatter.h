// Sounds that come now and then: one of its sources at a time, at random gaps in game
// time, each a little higher or lower and louder or softer than its source is set to
// (birds over a field, cars on roads further off). A looped recording of such calls is
// heard as a pattern once it comes round a few times; calls placed here never line up
// the same way. The draw comes from `seed`, so a run is the same every time. While the
// game's time stands still (a pause) nothing new is called; hidden, it calls nothing and
// stops what it called.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/type_registry.h"

namespace engine {

class sound_scatter : public component {
public:
    std::vector<audio_source*> sounds;
    float min_gap = 2.0f;        // seconds from one call's start to the next, at least
    float max_gap = 6.0f;        // and at most
    float pitch_spread = 0.1f;   // each call's pitch 1 +- this
    float volume_spread = 0.3f;  // each call's volume its source's own times 1 +- this
    int seed = 1;

    // Seconds of game time until the next call; the source called last (or null).
    double next_call_in() const { return next_ - clock_; }
    const audio_source* last_called() const { return last_; }
    static void describe(type_builder<sound_scatter>& t);

protected:
    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void update() override;

private:
    double uniform();  // [0, 1), the same on every platform
    double gap();
    std::vector<float> volumes_, pitches_;  // the sources' own, which each call varies
    std::uint64_t state_ = 0;
    double clock_ = 0.0, next_ = 0.0;
    audio_source* last_ = nullptr;
};

}  // namespace engine
