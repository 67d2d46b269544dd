// The layers include only what lies below them (docs/architecture.md): the engine names
// no package or game code, a package no game code, the game no front end, and a front
// end reaches the game only through game/front_end.h. Read from the source tree, so a
// stray include fails here before it grows into a dependency.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct layer {
    std::string dir;                   // under the source root
    std::vector<std::string> may_use;  // include prefixes of the project it may name
};

const std::vector<layer>& layers() {
    static const std::vector<layer> l = {
        {"engine/", {"engine/"}},
        {"platform/", {"engine/", "platform/"}},
        {"game/", {"engine/", "platform/", "game/"}},
        {"app/common/", {"engine/", "platform/", "game/front_end.h", "app/common/"}},
        {"app/headless/", {"engine/", "platform/", "game/front_end.h", "app/common/", "app/headless/"}},
        {"app/desktop/", {"engine/", "platform/", "game/front_end.h", "app/common/", "app/headless/", "app/desktop/"}},
        // The page draws with the desktop's renderer and scene interface, which include
        // neither SDL nor the desktop's window.
        {"app/web/",
         {"engine/", "platform/", "game/front_end.h", "app/common/", "app/headless/", "app/desktop/", "app/web/"}},
        {"app/main.cpp", {"engine/", "platform/", "game/front_end.h", "app/"}},
    };
    return l;
}

bool allowed(const layer& l, const std::string& inc) {
    for (const auto& p : l.may_use)
        if (inc.rfind(p, 0) == 0) return true;
    return false;
}

TEST(layers, each_layer_includes_only_what_lies_below_it) {
    const fs::path root = fs::path(HR_SOURCE_ASSETS).parent_path();
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    const std::vector<std::string> project = {"engine/", "platform/", "game/", "app/"};
    int files = 0;
    for (const auto& l : layers()) {
        const fs::path at = root / l.dir;
        if (!fs::exists(at)) continue;
        std::vector<fs::path> sources;
        if (fs::is_regular_file(at))
            sources.push_back(at);
        else
            for (auto& e : fs::recursive_directory_iterator(at))
                if (e.path().extension() == ".h" || e.path().extension() == ".cpp") sources.push_back(e.path());
        for (const auto& f : sources) {
            ++files;
            std::ifstream in(f);
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                const std::string inc = m[1];
                bool ours = false;
                for (const auto& p : project) ours = ours || inc.rfind(p, 0) == 0;
                if (ours && !allowed(l, inc))
                    ADD_FAILURE() << fs::relative(f, root).string() << ":" << n << ": includes " << inc;
            }
        }
    }
    EXPECT_GT(files, 100) << "the source tree was not found under " << root;
}

}  // namespace
