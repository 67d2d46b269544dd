// Asset and data folders.
#include "app/headless/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace headless {

// Finds the assets and the save folder by trying candidates in order. For assets,
// HEAVYROUTE_ASSETS wins unchecked, then the source tree if it holds the build list, then a folder
// beside the program's own: /usr/bin/heavyroute gives /usr/share/heavyroute/assets. For saves,
// default_data_dir collects the settings and data_dir_from chooses among them.
std::filesystem::path default_assets_dir(const char* argv0) {
    if (const char* env = std::getenv("HEAVYROUTE_ASSETS"); env && *env) return env;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(HR_SOURCE_ASSETS) / "scenes" / "build.json", ec))
        return HR_SOURCE_ASSETS;
    auto exe = std::filesystem::weakly_canonical(std::filesystem::path(argv0), ec);
    return exe.parent_path().parent_path() / "share" / "heavyroute" / "assets";
}

std::filesystem::path data_dir_from(const char* xdg, const char* home, const char* home_in_user_database) {
    // Relative values are ignored, as the XDG rules ask: they would depend on where the
    // game was started from.
    auto usable = [](const char* v) { return v && *v && std::filesystem::path(v).is_absolute(); };
    if (usable(xdg)) return std::filesystem::path(xdg) / "heavyroute";
    for (const char* h : {home, home_in_user_database})
        if (usable(h)) return std::filesystem::path(h) / ".local" / "share" / "heavyroute";
    // An empty path tells the caller that no usable folder was found.
    return {};
}

std::filesystem::path default_data_dir() {
    const char* home = std::getenv("HOME");
    std::string from_database;
    if (!home || !*home) {
        // sysconf may return -1 for no fixed limit, hence the fallback size.
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
        passwd pw{};
        passwd* found = nullptr;
        // getpwuid_r also returns 0 when the user has no entry, leaving found null.
        if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
            from_database = found->pw_dir;
    }
    return data_dir_from(std::getenv("XDG_DATA_HOME"), home, from_database.empty() ? nullptr : from_database.c_str());
}

}  // namespace headless
