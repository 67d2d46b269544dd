// A model's nodes as the renderer's meshes, built once per model: each node's triangles
// in groups that draw alike (plain, glowing with one emissive colour, or with one
// texture), with the material's base colour and the file's baked occlusion multiplied
// into the vertex colours (a material named glow_... glows by night: its vertices carry
// the glow as a negative colour share, as the shapes' lamps do). And where each node of a model is drawn relative to
// the object showing it, for a whole model or for one node's subtree.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "app/desktop/mesh_builder.h"
#include "engine/model.h"

namespace desktop {

struct model_piece {
    int node = -1;
    mesh_data mesh;
    glm::vec4 color{1.0f};     // the object colour the piece takes (textured pieces)
    glm::vec3 emissive{0.0f};  // light of its own
    int image = -1;            // into model::images, or -1
};

std::vector<model_piece> model_pieces(const engine::model& m);

struct node_pose {
    int node;
    glm::mat4 transform;  // into the frame of the object showing the model
};

// `node` -1 draws the whole model less the `skipped` subtrees; otherwise that node's
// subtree with the node's pivot at the object's origin.
std::vector<node_pose> node_poses(const engine::model& m, int node, const std::vector<int>& skipped);

}  // namespace desktop
