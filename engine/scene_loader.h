// Reads a scene file (JSON) into objects that are not yet live. Every fault is found
// here, with the file, the object path and the field named, so that a scene that loads
// is complete and the game code needs to check nothing.
//
// A scene file:
//   { "include": ["common.json"],                 // assets and prefabs of other files
//     "assets": { "clips": {..}, "sprites": {..}, "textures": {..}, "materials": {..}, "skies": {..} },
//     "prefabs": { "cone": { object } },
//     "render": { "sky": "day", "ambient": 1.0 },
//     "objects": [ object, ... ] }
// An object:
//   { "name": "Panel", "tag": "Untagged", "active": true,
//     "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//     "prefab": "cone",                             // start from a prefab, then override
//     "components": [ { "type": "text", "text": "0", ... } ],
//     "children": [ object, ... ] }
// Links are strings: an object path from a scene root ("/Canvas/Panel"), which also
// names the component of the linked type on that object, or an asset name.
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/runtime.h"

namespace engine {

struct built_scene {
    std::vector<std::unique_ptr<object>> roots;
    render_settings render;
};

// The scene names of assets/scenes/build.json, in build-index order.
std::vector<std::string> read_build_list(const std::filesystem::path& file);

class scene_loader {
public:
    explicit scene_loader(runtime& rt) : rt_(rt) {}
    std::optional<built_scene> load(const std::filesystem::path& file);
    // Every fault found, one per line.
    const std::string& error() const { return error_; }

private:
    struct pending_links {
        object* obj;
        component* comp;
        nlohmann::json values;  // the component's JSON
    };
    std::optional<built_scene> load_checked(const std::filesystem::path& file);
    // `chain`: the files that include this one, outermost first.
    bool read_file(const std::filesystem::path& file, std::vector<std::string>& chain);
    void read_assets(const nlohmann::json& j, const std::string& where);
    std::unique_ptr<object> build_object(const nlohmann::json& j, object* parent, const std::string& parent_path,
                                         int depth);
    // `chain`: the prefabs being expanded, the outermost first.
    nlohmann::json expand_prefab(const nlohmann::json& j, const std::string& where, std::vector<std::string>& chain);
    void fail(const std::string& where, const std::string& what);

    runtime& rt_;
    std::filesystem::path file_;
    std::filesystem::path scenes_dir_;
    nlohmann::json prefabs_ = nlohmann::json::object();
    nlohmann::json root_;
    std::vector<pending_links> links_;
    std::vector<std::unique_ptr<asset>> new_assets_;
    std::string error_;
    int errors_ = 0;
    int files_read_ = 0;
    std::size_t objects_built_ = 0;
    // Prefabs that objects enclosing the one being built come from: a prefab met again
    // among them holds itself and would never end.
    std::vector<std::string> enclosing_prefabs_;
};

}  // namespace engine
