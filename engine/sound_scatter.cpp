// Scattered sounds.
#include "engine/sound_scatter.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"

namespace engine {

void sound_scatter::describe(type_builder<sound_scatter>& t) {
    t.field("sounds", &sound_scatter::sounds);
    t.field("min_gap", &sound_scatter::min_gap);
    t.field("max_gap", &sound_scatter::max_gap);
    t.field("pitch_spread", &sound_scatter::pitch_spread).optional();
    t.field("volume_spread", &sound_scatter::volume_spread).optional();
    t.field("seed", &sound_scatter::seed).optional();
}

// splitmix64: a small generator whose numbers are written down, unlike those of the
// standard library's distributions, so the web build calls at the same times.
double sound_scatter::uniform() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return double(z >> 11) * (1.0 / 9007199254740992.0);
}

double sound_scatter::gap() {
    const double lo = std::max(0.05f, std::min(min_gap, max_gap)), hi = std::max({0.05f, min_gap, max_gap});
    return lo + (hi - lo) * uniform();
}

void sound_scatter::awake() { state_ = std::uint64_t(std::int64_t(seed)); }

void sound_scatter::on_enable() {
    // Shown again, the calls go on from where the draw was, after a gap of their own.
    next_ = clock_ + gap();
}

void sound_scatter::on_disable() {
    for (auto* s : sounds)
        if (s) s->stop();
}

void sound_scatter::update() {
    clock_ += rt().frame_time();
    if (clock_ < next_ || sounds.empty()) return;
    // The sources' own volume and pitch, as they were before the first call changed them.
    for (std::size_t i = volumes_.size(); i < sounds.size(); ++i) {
        volumes_.push_back(sounds[i] ? sounds[i]->volume : 0.0f);
        pitches_.push_back(sounds[i] ? sounds[i]->pitch : 1.0f);
    }
    // Never the same call twice running, where there is another to take.
    std::size_t pick = std::min(sounds.size() - 1, std::size_t(uniform() * double(sounds.size())));
    if (sounds.size() > 1 && sounds[pick] == last_) pick = (pick + 1) % sounds.size();
    audio_source* s = sounds[pick];
    const double p = pitches_[pick] * (1.0 + pitch_spread * (2.0 * uniform() - 1.0));
    const double v = volumes_[pick] * (1.0 + volume_spread * (2.0 * uniform() - 1.0));
    if (s) {
        s->pitch = float(std::max(0.1, p));
        s->volume = float(std::max(0.0, v));
        s->play();
    }
    last_ = s;
    next_ = clock_ + gap();
}

HR_COMPONENT_AS(sound_scatter, "sound_scatter")

}  // namespace engine
