// The asset library of a run.
#include "engine/assets.h"

#include <cmath>

namespace engine {

const char* asset_kind_name(asset_kind k) {
    switch (k) {
        case asset_kind::clip:
            return "clip";
        case asset_kind::sprite:
            return "sprite";
        case asset_kind::texture:
            return "texture";
        case asset_kind::material:
            return "material";
        case asset_kind::sky:
            return "sky";
    }
    return "?";
}

std::vector<float> audio_clip::layer_weights(float position) const {
    std::vector<float> w(layers.size(), 0.0f);
    if (layers.empty()) return w;
    if (!(position > layers.front().at)) {  // also NaN
        w.front() = 1.0f;
        return w;
    }
    if (position >= layers.back().at) {
        w.back() = 1.0f;
        return w;
    }
    std::size_t i = 0;
    while (layers[i + 1].at <= position) ++i;
    const float span = layers[i + 1].at - layers[i].at;
    const float u = span > 0.0f ? (position - layers[i].at) / span : 1.0f;
    // Equal power, not equal gain: the layers are different noises, so their powers add,
    // and a linear fade would leave a dip of 3 dB half way.
    constexpr float quarter_turn = 1.5707963f;
    w[i] = std::cos(u * quarter_turn);
    w[i + 1] = std::sin(u * quarter_turn);
    return w;
}

asset* asset_library::find(asset_kind k, const std::string& name) const {
    auto it = assets_.find({k, name});
    return it == assets_.end() ? nullptr : it->second.get();
}

asset& asset_library::add(std::unique_ptr<asset> a) {
    auto key = std::make_pair(a->kind(), a->name());
    auto& slot = assets_[key];
    if (!slot) slot = std::move(a);
    return *slot;
}

}  // namespace engine
