// Mesh descriptions and the binding of a renderer to its model.
#include "engine/mesh_renderer.h"

#include <sstream>

#include "engine/object.h"

namespace engine {

void mesh_renderer::describe(type_builder<mesh_renderer>& t) {
    t.field("shape", &mesh_renderer::shape).optional();
    t.field("size", &mesh_renderer::size).optional();
    t.field("color", &mesh_renderer::color).optional();
    t.field("material", &mesh_renderer::material).optional();
    t.field("model", &mesh_renderer::model).optional();
    t.field("node", &mesh_renderer::node).optional();
    t.field("skip", &mesh_renderer::skip).optional();
    t.field("shown_with", &mesh_renderer::shown_with).optional();
    t.field("blink", &mesh_renderer::blink).optional();
    t.field("emissive", &mesh_renderer::emissive).optional();
}

// Call it again after changing `model`, `node` or `skip`: each call starts from nothing, so
// skipped nodes never pile up.
bool mesh_renderer::resolve(model_library& models, std::string& error) {
    loaded = nullptr;
    node_index = -1;
    skipped.clear();
    if (model.empty()) {
        if (!node.empty() || !skip.empty()) {
            error = "node and skip need a model";
            return false;
        }
        // A shape has nothing to look up, so `loaded` stays null and that counts as success.
        return true;
    }
    const engine::model* m = models.get(model, error);
    if (!m) return false;
    if (!node.empty()) {
        node_index = m->find_node(node);
        if (node_index < 0) {
            error = "model " + model + " has no node '" + node + "'";
            return false;
        }
    }
    // Splits at white space, so "wheel_l wheel_r" gives two lookups and an empty `skip` gives
    // none. A node whose name holds a space cannot be listed here.
    std::istringstream names(skip);
    for (std::string s; names >> s;) {
        const int i = m->find_node(s);
        if (i < 0) {
            error = "model " + model + " has no node '" + s + "' (in skip)";
            return false;
        }
        skipped.push_back(i);
    }
    // Set last, so `loaded` is non-null only once every name was found; after a failure
    // `node_index` and `skipped` may be partly filled.
    loaded = m;
    return true;
}

HR_COMPONENT_AS(mesh_renderer, "mesh")

}  // namespace engine
