// The engine's sound as several looped recordings of the same engine at different revs
// (three or four: idle, low, middle, high), made at revs spread evenly from the
// controller's idle to its highest revs, cross-faded as the revs move between them:
// each layer sounds loudest at its own revs and fades out toward its neighbours', and is
// pitched by how far the engine is from the revs it was made at. The whole follows the
// vehicle controller's engine volume and is silent with the engine off.
#pragma once

#include <vector>

#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/type_registry.h"
#include "platform/vehicle_controller.h"

namespace platform {

class engine_layers : public engine::component {
public:
    vehicle_controller* vehicle = nullptr;
    std::vector<engine::object*> layers;  // objects with a looped audio source, lowest revs first

    // The revs layer `i` of `n` was made at.
    static float layer_rpm(std::size_t i, std::size_t n);

    // A layer's share of the sound at `engine_rpm`: 1 at its own revs, falling linearly
    // to 0 at its neighbours'; the lowest keeps 1 below its revs, the highest above its.
    static float weight(const std::vector<float>& rpm, std::size_t layer, float engine_rpm);

    void update() override;
    static void describe(engine::type_builder<engine_layers>& t);
};

}  // namespace platform
