// The texture loader's size limit: a picture at the limit loads, one pixel more or a
// header claiming 16000x16000 is refused from the header alone, with the file named.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/desktop/image_file.h"
#include "support/temp_folder.h"

extern "C" unsigned char* stbi_write_png_to_mem(const unsigned char* pixels, int stride_bytes, int x, int y, int n,
                                                int* out_len);

namespace {

namespace fs = std::filesystem;

std::string png_of(int w, int h) {
    std::vector<unsigned char> px(std::size_t(w) * h * 4, 200);
    int len = 0;
    unsigned char* png = stbi_write_png_to_mem(px.data(), w * 4, w, h, 4, &len);
    std::string out(reinterpret_cast<char*>(png), std::size_t(len));
    std::free(png);
    return out;
}

// The width and height of the IHDR chunk, big-endian after the 8-byte signature and the
// chunk's length and name; the pixels that follow are those of the small picture.
std::string claiming(std::string png, std::uint32_t w, std::uint32_t h) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char((w >> (24 - 8 * i)) & 255);
        png[20 + i] = char((h >> (24 - 8 * i)) & 255);
    }
    return png;
}

TEST(image_file, pictures_above_the_side_limit_are_refused_before_decoding) {
    const support::temp_folder dir_temp{"hr-image"};
    const fs::path dir = dir_temp.path();
    auto file = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    const struct {
        std::string path;
        std::string error;  // "" when it loads
    } cases[] = {
        {file("at_limit.png", png_of(8192, 1)), ""},
        {file("tall_at_limit.png", png_of(1, 8192)), ""},
        {file("one_over.png", png_of(8193, 1)),
         (dir / "one_over.png").string() + ": 8193x1 pixels, larger than the 8192 a side a texture may have"},
        {file("huge.png", claiming(png_of(4, 4), 16000, 16000)),
         (dir / "huge.png").string() + ": 16000x16000 pixels, larger than the 8192 a side a texture may have"},
        {file("garbage.png", "not a picture at all"),
         (dir / "garbage.png").string() + ": cannot be read as an image ("},
        {(dir / "missing.png").string(), (dir / "missing.png").string() + ": cannot be read as an image ("},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        desktop::rgba_image img;
        std::string error;
        const bool ok = desktop::load_image(c.path, img, error);
        if (c.error.empty()) {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(img.pixels.size(), std::size_t(img.width) * img.height * 4);
            EXPECT_EQ(std::max(img.width, img.height), 8192);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            EXPECT_TRUE(img.pixels.empty());
        }
    }
}

}  // namespace
