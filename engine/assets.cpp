// The asset library of a run.
#include "engine/assets.h"

namespace engine {

const char* asset_kind_name(asset_kind k) {
    switch (k) {
        case asset_kind::clip: return "clip";
        case asset_kind::sprite: return "sprite";
        case asset_kind::texture: return "texture";
        case asset_kind::material: return "material";
        case asset_kind::sky: return "sky";
    }
    return "?";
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
