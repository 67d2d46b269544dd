// Asset and data folders.
#include "app/headless/paths.h"

#include <cstdlib>

namespace headless {

std::filesystem::path default_assets_dir(const char* argv0) {
    if (const char* env = std::getenv("HEAVYROUTE_ASSETS"); env && *env) return env;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(HR_SOURCE_ASSETS) / "scenes" / "build.json", ec))
        return HR_SOURCE_ASSETS;
    auto exe = std::filesystem::weakly_canonical(std::filesystem::path(argv0), ec);
    return exe.parent_path().parent_path() / "share" / "heavyroute" / "assets";
}

std::filesystem::path default_data_dir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && std::filesystem::path(x).is_absolute())
        return std::filesystem::path(x) / "heavyroute";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local" / "share" / "heavyroute";
    return std::filesystem::temp_directory_path() / "heavyroute";
}

}  // namespace headless
