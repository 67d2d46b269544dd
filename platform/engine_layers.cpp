// Cross-fading the engine's layers.
#include "platform/engine_layers.h"

#include <algorithm>

namespace platform {

// Plays the engine sound by blending layers whose revs are evenly spaced. Each frame update works
// out every layer's revs, asks weight for its share at the current engine revs, then sets volume
// and pitch or stops the source. Between two neighbours the shares add up to 1: with layers at 600
// and 1400, 1000 rpm gives each 0.5.
float engine_layers::weight(const std::vector<float>& rpm, std::size_t i, float r) {
    if (i >= rpm.size()) return 0.0f;
    const float at = rpm[i];
    if (r <= at) {
        if (i == 0) return 1.0f;
        const float below = rpm[i - 1];
        return at > below ? std::clamp((r - below) / (at - below), 0.0f, 1.0f) : 0.0f;
    }
    if (i + 1 == rpm.size()) return 1.0f;
    const float above = rpm[i + 1];
    // Neighbours at equal revs would divide by zero, so the share is 0 instead.
    return above > at ? std::clamp((above - r) / (above - at), 0.0f, 1.0f) : 0.0f;
}

float engine_layers::layer_rpm(std::size_t i, std::size_t n) {
    const float lo = vehicle_controller::idle_rpm, hi = vehicle_controller::max_rpm;
    // A single layer sits at idle, which also avoids dividing by n - 1 when that is zero.
    return n < 2 ? lo : lo + (hi - lo) * float(i) / float(n - 1);
}

void engine_layers::update() {
    if (!vehicle) return;
    std::vector<float> rpm(layers.size());
    for (std::size_t i = 0; i < rpm.size(); ++i) rpm[i] = layer_rpm(i, rpm.size());
    const float r = vehicle->engine_rpm();
    const float loudness = vehicle->engine_volume();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        engine::audio_source* s = layers[i] ? layers[i]->get_component<engine::audio_source>() : nullptr;
        if (!s) continue;
        const float w = vehicle->engine_running ? weight(rpm, i, r) : 0.0f;
        // Only the layers around the current revs keep playing; the others are stopped and started
        // again by play() once they regain a share.
        if (w <= 0.0f) {
            if (s->playing()) s->stop();
            continue;
        }
        s->loop = true;
        s->volume = w * loudness;
        // A layer made at 1000 rpm plays at pitch 1.5 when the engine turns at 1500. The floor of
        // 1 rpm prevents division by zero.
        s->pitch = std::clamp(r / std::max(rpm[i], 1.0f), 0.5f, 2.0f);
        if (!s->playing()) s->play();
    }
}

void engine_layers::describe(engine::type_builder<engine_layers>& t) {
    t.field("vehicle", &engine_layers::vehicle);
    t.field("layers", &engine_layers::layers);
}

HR_COMPONENT_AS(engine_layers, "engine_layers")

}  // namespace platform
