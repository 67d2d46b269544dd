// Pictures of the screen: the frame last drawn, read back from GL and written as PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace desktop {

struct frame_pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom
    // The pixel at (x, y) from the top-left, as 0xRRGGBB.
    std::uint32_t at(int x, int y) const;
};

// Reads the bound framebuffer (needs a current GL context).
frame_pixels read_framebuffer(int width, int height);
// Writes the picture whole or not at all: a failed write (a full disk among them) leaves
// no file behind and says why in `error`.
bool write_png(const std::filesystem::path& file, const frame_pixels& f, std::string& error);
// $XDG_PICTURES_DIR, else ~/Pictures when it exists, else the data dir; a new name each time.
std::filesystem::path screenshot_name(const std::filesystem::path& data_dir);

}  // namespace desktop
