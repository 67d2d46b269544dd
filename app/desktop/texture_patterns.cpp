// Pattern generators. Deterministic (a fixed hash, no random state) so that screenshots
// of the same scene come out the same.
#include "app/desktop/texture_patterns.h"

#include <algorithm>
#include <cmath>

namespace desktop {
namespace {

float hash(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h ^ (h >> 16)) / 4294967295.0f;
}

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

rgba_image make_pattern(const std::string& pattern, glm::vec4 a, glm::vec4 b, int size) {
    // The patterns are drawn in eighths of the side: a smaller side would divide by zero.
    size = std::max(size, 8);
    rgba_image img;
    img.width = img.height = size;
    img.pixels.resize(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = float(x) / size, v = float(y) / size;
            float t = 0.0f;  // 0 colour a, 1 colour b
            if (pattern == "checker")
                t = ((x * 8 / size) + (y * 8 / size)) % 2;
            else if (pattern == "stripes")
                t = (x * 8 / size) % 2;
            else if (pattern == "asphalt")
                t = 0.35f * hash(x, y) + 0.15f * hash(x / 4, y / 4);
            else if (pattern == "gravel")
                t = hash(x / 2, y / 2) > 0.6f ? 0.8f : 0.2f * hash(x, y);
            else if (pattern == "grass")
                t = 0.5f * hash(x, y) + 0.3f * hash(x / 8, y / 8);
            else if (pattern == "grid")
                t = (x % (size / 8) < 2 || y % (size / 8) < 2) ? 1.0f : 0.0f;
            else if (pattern == "bricks") {
                const int row = y * 8 / size;
                const int off = (row % 2) * size / 8;
                t = (y % (size / 8) < 2 || (x + off) % (size / 4) < 2) ? 1.0f : 0.1f * hash(x, y);
            } else if (pattern == "parking") {
                // Four bays across, with a lane along the bottom quarter.
                const bool divider = std::fmod(u * 4.0f, 1.0f) < 0.04f && v < 0.7f;
                const bool end_line = std::fabs(v - 0.7f) < 0.015f;
                t = (divider || end_line) ? 1.0f : 0.12f * hash(x, y);
            } else if (pattern == "dots") {
                const float cu = std::fmod(u * 8, 1.0f) - 0.5f, cv = std::fmod(v * 8, 1.0f) - 0.5f;
                t = cu * cu + cv * cv < 0.09f ? 1.0f : 0.0f;
            }
            const glm::vec4 c = glm::mix(a, b, t);
            auto* p = &img.pixels[(std::size_t(y) * size + x) * 4];
            p[0] = byte(c.r);
            p[1] = byte(c.g);
            p[2] = byte(c.b);
            p[3] = byte(c.a);
        }
    return img;
}

}  // namespace desktop
