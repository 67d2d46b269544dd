// PNG (and the other formats stb_image reads) decoded to RGBA for a texture. The size is
// read from the file's header first: a picture above the limit is refused before it is
// decoded, since 16000 pixels on a side already take a gigabyte of memory.
#pragma once

#include <cstddef>
#include <string>

#include "app/desktop/texture_patterns.h"

namespace desktop {

constexpr int max_image_side = 8192;

// False with `error` ("FILE: REASON") when the file cannot be read or decoded, or is
// larger than max_image_side on a side.
bool load_image(const std::string& path, rgba_image& out, std::string& error);
// The same for an image held in memory (a model's texture); `name` names it in `error`.
bool decode_image(const unsigned char* bytes, std::size_t size, const std::string& name, rgba_image& out,
                  std::string& error);

}  // namespace desktop
