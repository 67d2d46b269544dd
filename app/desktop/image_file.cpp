// The image loader over stb_image.
#include "app/desktop/image_file.h"

#include <stb_image.h>

#include <cstring>

namespace desktop {
namespace {

// Both loaders take the same path: read the dimensions, refuse a side above the limit, decode to
// four channels, then give stb's buffer to keep, which copies and frees it. `out` is written only
// on success and `error` only on failure.
bool fits_a_texture(const std::string& name, int w, int h, std::string& error) {
    if (w <= max_image_side && h <= max_image_side) return true;
    error = name + ": " + std::to_string(w) + "x" + std::to_string(h) + " pixels, larger than the " +
            std::to_string(max_image_side) + " a side a texture may have";
    return false;
}

// stb's decoded RGBA pixels into `out`, and freed.
void keep(unsigned char* px, int w, int h, rgba_image& out) {
    out.width = w;
    out.height = h;
    out.pixels.assign(px, px + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(px);
}

}  // namespace

bool load_image(const std::string& path, rgba_image& out, std::string& error) {
    int w = 0, h = 0, n = 0;
    if (!stbi_info(path.c_str(), &w, &h, &n)) {
        const char* why = stbi_failure_reason();
        error = path + ": cannot be read as an image (" + (why ? why : "unknown reason") + ")";
        return false;
    }
    if (!fits_a_texture(path, w, h, error)) return false;
    // The final 4 makes stb deliver four channels whatever the file holds, which the w * h * 4
    // copy in keep depends on.
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!px) {
        const char* why = stbi_failure_reason();
        error = path + ": cannot be decoded (" + (why ? why : "unknown reason") + ")";
        return false;
    }
    keep(px, w, h, out);
    return true;
}

bool decode_image(const unsigned char* bytes, std::size_t size, const std::string& name, rgba_image& out,
                  std::string& error) {
    int w = 0, h = 0, n = 0;
    // stb takes the length as an int, so more than 1 GiB is turned away first; the tests run left
    // to right, and the cast is not reached for such a size.
    if (size == 0 || size > std::size_t(1) << 30 || !stbi_info_from_memory(bytes, int(size), &w, &h, &n)) {
        error = name + ": cannot be read as an image";
        return false;
    }
    if (!fits_a_texture(name, w, h, error)) return false;
    unsigned char* px = stbi_load_from_memory(bytes, int(size), &w, &h, &n, 4);
    if (!px) {
        error = name + ": cannot be decoded";
        return false;
    }
    keep(px, w, h, out);
    return true;
}

}  // namespace desktop
