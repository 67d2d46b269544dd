// Procedural main textures for materials that name a pattern instead of a PNG: the
// parking floors, asphalt, grass and the like, made once at start-up in two colours.
// Patterns: checker, stripes, asphalt, grass, grid, bricks, parking (bay outlines), gravel,
// dots; anything else is the first colour.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace desktop {

struct rgba_image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // rows top to bottom, 4 bytes a pixel
};

rgba_image make_pattern(const std::string& pattern, glm::vec4 color_a, glm::vec4 color_b, int size = 128);

}  // namespace desktop
