// Models: glTF 2.0 binaries (.glb) read into plain data the front ends draw: meshes of
// triangles with position, normal, texture coordinate and colour per vertex, a node
// hierarchy with names and rest transforms, and materials with a base colour, a
// base-colour texture (kept encoded, as the file holds it) and an emissive colour.
//
// Every fault of a file (not a glTF binary, cut short, an index out of range, a node that
// is its own ancestor, more data than a model of this game could need) is refused with a
// message naming the file; a model that reads is safe to draw as it stands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct model_vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0, 1, 0};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};  // COLOR_0: baked occlusion and tints, times the material
};

struct model_material {
    std::string name;
    glm::vec4 base_color{1.0f};
    glm::vec3 emissive{0.0f};
    int image = -1;  // into model::images, or -1
};

// An image as the file stores it (PNG or JPEG bytes); the front end decodes it.
struct model_image {
    std::string mime_type;
    std::vector<std::uint8_t> bytes;
};

struct model_primitive {
    std::vector<model_vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, each below vertices.size()
    int material = -1;                   // into model::materials, or -1 for plain white
};

struct model_node {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    glm::vec3 translation{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
    std::vector<model_primitive> primitives;  // the node's mesh, if any
    glm::mat4 local() const;
};

class model {
public:
    std::string file;  // as named in the scene, for messages
    std::vector<model_node> nodes;
    std::vector<int> roots;  // nodes without a parent, in file order
    std::vector<model_material> materials;
    std::vector<model_image> images;

    // Index of the first node of that name, or -1.
    int find_node(const std::string& name) const;
    // The node's transform into the model's frame, at rest.
    glm::mat4 rest_transform(int node) const;
    std::size_t triangle_count() const;
    // The box holding every vertex at rest: of the whole model in its frame (node -1),
    // or of a node and its children with the node's pivot at the origin, as a renderer
    // naming that node draws it.
    void bounds(int node, glm::vec3& lo, glm::vec3& hi) const;
};

// Limits far beyond the game's models (the bus is some thousands of triangles) that stop
// a damaged or hostile file from taking the memory or the time of the run.
constexpr std::uintmax_t max_model_file_bytes = 32u << 20;
constexpr std::size_t max_model_nodes = 4096;
constexpr std::size_t max_model_vertices = 1u << 21;

// Reads a .glb from memory; `name` names it in messages. Null with `error` set when the
// bytes are not a sound model.
std::unique_ptr<model> read_model(const std::uint8_t* data, std::size_t size, const std::string& name,
                                  std::string& error);
std::unique_ptr<model> read_model_file(const std::filesystem::path& file, const std::string& name, std::string& error);

// The models of a run, read once each and kept for the run: scene loads and the front
// ends share them.
class model_library {
public:
    explicit model_library(std::filesystem::path assets_dir) : dir_(std::move(assets_dir)) {}
    // `file` is relative to the assets folder ("models/bus.glb"). Null with `error` set
    // when the file is missing or broken; a broken file is read again on the next ask,
    // so a fixed file is picked up.
    const model* get(const std::string& file, std::string& error);

private:
    std::filesystem::path dir_;
    std::map<std::string, std::unique_ptr<model>> models_;
};

}  // namespace engine
