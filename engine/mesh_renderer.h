// What an object looks like: either a model from assets/models/ (a glTF binary, drawn
// with its node hierarchy at the object's transform) or a shape built in code, with its
// size, colour and an optional material with a main texture.
//
// A model is drawn whole, less the nodes named in `skip` (names apart by spaces; drawn by other objects, such
// as wheels the vehicle moves), or, when `node` names one of its nodes, that node and its
// children alone, with the node's pivot at the object's origin. The model keeps its own
// size and colours: `size` and `color` are for shapes; a `material` given to a model
// replaces the texture of its textured parts, over their own UVs, and tints them by its
// colour (a glass that shows a camera's picture). `shown_with` draws
// the renderer only while that object is active too (lit lamps follow the cab's switch);
// `blink` flashes it on and off with that period in seconds (indicator lamps).
//
// Shapes fill the box of their size centred on the object (x width, y height, z length):
//   box, plane (flat, at the top of its box), cylinder (upright), sphere, cone,
//   road (asphalt, edge lines, dashed centre line along z), kerb, barrier (striped arm
//   along x), rail (two rails on sleepers along z), bay_lines (parking bay outline),
//   fireworks (sparks that keep bursting).
// Parts of shapes that are lamps or windows glow by night on their own; `emissive` is
// light a shape gives off whatever lights it. An unknown shape is drawn as a box. The
// builders are app/desktop/mesh_builder.cpp.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/model.h"
#include "engine/type_registry.h"

namespace engine {

class object;

class mesh_renderer : public component {
public:
    std::string shape = "box";
    glm::vec3 size{1.0f};
    glm::vec3 color{0.8f};
    engine::material* material = nullptr;
    std::string model;  // "models/bus.glb", relative to the assets folder
    std::string node;
    std::string skip;
    object* shown_with = nullptr;
    float blink = 0.0f;

    // Set by the scene loader from `model` and `node`: the model read, the node drawn
    // (-1: the whole model) and the nodes left out.
    const engine::model* loaded = nullptr;
    int node_index = -1;
    std::vector<int> skipped;

    // Reads the named model through the run's library and finds the nodes; false with
    // `error` set when the model is broken or lacks a named node.
    bool resolve(model_library& models, std::string& error);
    // Light a shape gives off whatever lights it (a lit headlight); a model's own
    // materials carry their emissive colours.
    glm::vec3 emissive{0.0f};
    static void describe(type_builder<mesh_renderer>& t);
};

}  // namespace engine
