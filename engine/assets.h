// Assets that scene files name and components link: audio clips, sprites, textures,
// materials and sky materials. They are plain state: the desktop client draws and plays
// them, the headless runner only compares them. One asset library per run owns them all,
// so a link stays valid across scene loads.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class asset_kind { clip, sprite, texture, material, sky };
const char* asset_kind_name(asset_kind k);

class asset {
public:
    asset(asset_kind k, std::string n) : kind_(k), name_(std::move(n)) {}
    virtual ~asset() = default;
    asset_kind kind() const { return kind_; }
    const std::string& name() const { return name_; }

private:
    asset_kind kind_;
    std::string name_;
};

class audio_clip : public asset {
public:
    explicit audio_clip(std::string n) : asset(asset_kind::clip, std::move(n)) {}
    static constexpr asset_kind static_kind = asset_kind::clip;
    std::string file;     // under assets/sounds/
    double length = 1.0;  // seconds
    std::string caption;  // shown for spoken prompts when captions are on
    // The clip's place in the mix, on top of its source's volume: the sources' volumes are
    // the game's own (an engine's limits, say), and files of one kind are levelled alike,
    // so how loud a kind of sound sits against the others is set here.
    float gain = 1.0f;
    // Looped recordings of one sound at points across a range (an engine at idle, at
    // low, mid and high revs), in rising order of `at` (0..1). A player that can mix
    // plays them all and weighs them by the source's layer position; `file` is what one
    // that cannot plays instead.
    struct layer {
        std::string file;
        float at = 0.0f;
        float gain = 1.0f;  // how loud this recording sits against the others
        bool operator==(const layer&) const = default;
    };
    std::vector<layer> layers;

    // The gain of each layer at `position`: the two layers either side of it cross-fade
    // with equal power (the squares sum to 1), the nearest end layer plays alone beyond
    // the ends. Empty without layers.
    std::vector<float> layer_weights(float position) const;
};

class texture : public asset {
public:
    explicit texture(std::string n) : asset(asset_kind::texture, std::move(n)) {}
    static constexpr asset_kind static_kind = asset_kind::texture;
    std::string file;     // a PNG, or empty for a procedural pattern
    std::string pattern;  // "checker", "stripes", "asphalt", ...
    glm::vec4 color_a{1.0f}, color_b{0.5f, 0.5f, 0.5f, 1.0f};
};

class sprite : public asset {
public:
    explicit sprite(std::string n) : asset(asset_kind::sprite, std::move(n)) {}
    static constexpr asset_kind static_kind = asset_kind::sprite;
    std::string file;
    std::string glyph;  // drawn symbol when there is no file ("D", "N", "R", a lock, ...)
    glm::vec4 color{1.0f};
};

class material : public asset {
public:
    explicit material(std::string n) : asset(asset_kind::material, std::move(n)) {}
    static constexpr asset_kind static_kind = asset_kind::material;
    glm::vec4 color{1.0f};
    texture* main_texture = nullptr;
};

class sky_material : public asset {
public:
    explicit sky_material(std::string n) : asset(asset_kind::sky, std::move(n)) {}
    static constexpr asset_kind static_kind = asset_kind::sky;
    glm::vec3 top{0.3f, 0.5f, 0.9f}, horizon{0.8f, 0.9f, 1.0f}, ground{0.35f, 0.33f, 0.3f};
};

class asset_library {
public:
    asset* find(asset_kind k, const std::string& name) const;
    template <class T>
    T* find(const std::string& name) const {
        return static_cast<T*>(find(T::static_kind, name));
    }
    // Adds an asset. An asset of that kind and name that is already there is kept (links
    // to it may be live), and the new definition is dropped.
    asset& add(std::unique_ptr<asset> a);
    bool contains(asset_kind k, const std::string& name) const { return find(k, name) != nullptr; }

private:
    std::map<std::pair<asset_kind, std::string>, std::unique_ptr<asset>> assets_;
};

}  // namespace engine
