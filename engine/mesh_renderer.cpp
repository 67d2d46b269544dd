// Mesh descriptions.
#include "engine/mesh_renderer.h"

namespace engine {

void mesh_renderer::describe(type_builder<mesh_renderer>& t) {
    t.field("shape", &mesh_renderer::shape);
    t.field("size", &mesh_renderer::size);
    t.field("color", &mesh_renderer::color);
    t.field("material", &mesh_renderer::material).optional();
    t.field("emissive", &mesh_renderer::emissive);
}

HR_COMPONENT_AS(mesh_renderer, "mesh")

}  // namespace engine
