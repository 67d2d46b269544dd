// Screen capture.
#include "app/desktop/screenshot.h"

#include <GLES3/gl3.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <ctime>
#include <cstring>
#include <string>

namespace desktop {

std::uint32_t frame_pixels::at(int x, int y) const {
    const std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

frame_pixels read_framebuffer(int width, int height) {
    frame_pixels f;
    f.width = width;
    f.height = height;
    std::vector<std::uint8_t> up(std::size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
    f.rgba.resize(up.size());
    const std::size_t row = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y) std::memcpy(&f.rgba[std::size_t(y) * row], &up[std::size_t(height - 1 - y) * row], row);
    for (std::size_t i = 3; i < f.rgba.size(); i += 4) f.rgba[i] = 255;
    return f;
}

bool write_png(const std::filesystem::path& file, const frame_pixels& f) {
    if (f.width <= 0 || f.height <= 0) return false;
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    return stbi_write_png(file.string().c_str(), f.width, f.height, 4, f.rgba.data(), f.width * 4) != 0;
}

std::filesystem::path screenshot_name(const std::filesystem::path& data_dir) {
    std::filesystem::path dir = data_dir;
    if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x) dir = x;
    else if (const char* home = std::getenv("HOME"); home && std::filesystem::is_directory(std::filesystem::path(home) / "Pictures"))
        dir = std::filesystem::path(home) / "Pictures";
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::filesystem::path p = dir / ("heavyroute-" + std::string(stamp) + ".png");
    for (int n = 2; std::filesystem::exists(p); ++n) p = dir / ("heavyroute-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
    return p;
}

}  // namespace desktop
