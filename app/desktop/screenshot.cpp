// Screen capture.
#include "app/desktop/screenshot.h"

#include <GLES3/gl3.h>
#include <stb_image_write.h>

// Built into Debian's libstb but not declared by its header.
extern "C" unsigned char* stbi_write_png_to_mem(const unsigned char* pixels, int stride_bytes, int x, int y, int n,
                                                int* out_len);

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <system_error>

namespace desktop {

// Turns the bound framebuffer into a PNG on disk. read_framebuffer() yields unpadded RGBA rows
// with the top row first, write_png() encodes them in memory and writes the file, and
// screenshot_name() proposes a free path for it. at() packs a pixel as 0xRRGGBB, so 255, 128, 0
// gives 0xFF8000; it does no bounds check, so x and y must lie inside the picture.
std::uint32_t frame_pixels::at(int x, int y) const {
    const std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

frame_pixels read_framebuffer(int width, int height) {
    frame_pixels f;
    f.width = width;
    f.height = height;
    // Widened before multiplying, so a large picture does not overflow int.
    std::vector<std::uint8_t> up(std::size_t(width) * height * 4);
    // A pack alignment of 8 would pad rows of an odd width and overrun the buffer; 1 rules out
    // padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
    f.rgba.resize(up.size());
    const std::size_t row = std::size_t(width) * 4;
    // GL returns the bottom row first, so the rows are swapped end for end: with height 3, row 0
    // comes from row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(&f.rgba[std::size_t(y) * row], &up[std::size_t(height - 1 - y) * row], row);
    // Blending can leave any alpha in the framebuffer; the saved picture must be opaque.
    for (std::size_t i = 3; i < f.rgba.size(); i += 4) f.rgba[i] = 255;
    return f;
}

bool write_png(const std::filesystem::path& file, const frame_pixels& f, std::string& error) {
    if (f.width <= 0 || f.height <= 0) {
        error = "there is no picture";
        return false;
    }
    std::error_code ec;
    // An error here is not reported itself: if the directory is missing, the open below fails and
    // gives the reason.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Encoded in memory first: stbi_write_png() reports success whatever fwrite() did.
    int len = 0;
    // The encoder's buffer comes from malloc, so free releases it on every return path.
    std::unique_ptr<unsigned char, void (*)(void*)> png(
        stbi_write_png_to_mem(f.rgba.data(), f.width * 4, f.width, f.height, 4, &len), &std::free);
    if (!png) {
        error = "the picture could not be encoded";
        return false;
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::generic_category().message(errno);
        return false;
    }
    // Only ever a file of our own: unlinking a failed write must not take a device node
    // or whatever else sits at the name.
    if (struct stat st{}; ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "not a regular file";
        return false;
    }
    const unsigned char* p = png.get();
    std::size_t left = static_cast<std::size_t>(len);
    int err = 0;
    // write() may take only part of the data: 65536 of 100000 bytes leaves 34464 for the next
    // pass.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 counts as an I/O error, otherwise the loop could spin forever.
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // A file system that delays its errors reports them at fsync or close.
    if (!err && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
    // Closed even after a failed write, and the earlier error is the one kept.
    if (::close(fd) != 0 && !err) err = errno;
    if (err) {
        ::unlink(file.c_str());
        error = std::generic_category().message(err);
        return false;
    }
    return true;
}

// A non-empty XDG_PICTURES_DIR is taken even if it does not exist yet, since write_png() creates
// it; the Pictures folder under HOME must already exist; otherwise data_dir is used. The name is
// not reserved, so write one picture before asking for the next name.
std::filesystem::path screenshot_name(const std::filesystem::path& data_dir) {
    std::filesystem::path dir = data_dir;
    if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x)
        dir = x;
    else if (const char* home = std::getenv("HOME");
             home && std::filesystem::is_directory(std::filesystem::path(home) / "Pictures"))
        dir = std::filesystem::path(home) / "Pictures";
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::filesystem::path p = dir / ("heavyroute-" + std::string(stamp) + ".png");
    // The stamp counts whole seconds, so a second picture within the same second gets "-2", a
    // third "-3".
    for (int n = 2; std::filesystem::exists(p); ++n)
        p = dir / ("heavyroute-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
    return p;
}

}  // namespace desktop
