// `heavyroute --bench-frames` on an asset tree whose driving scene cannot load: it stops
// with the file and the fault named and exit code 1, instead of timing another scene.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The game's assets made of links, down to the files of scenes/gameplay/, so that one of
// those can be replaced without touching the game's own.
fs::path tree_with(const fs::path& root, const std::string& scene_part, const std::string& text) {
    const fs::path game = HR_SOURCE_ASSETS;
    fs::path tree = root / "assets";  // returned: moves out
    fs::create_directories(tree / "scenes" / "gameplay");
    for (auto& e : fs::directory_iterator(game))
        if (e.path().filename() != "scenes") fs::create_symlink(e.path(), tree / e.path().filename());
    for (auto& e : fs::directory_iterator(game / "scenes"))
        if (e.path().filename() != "gameplay") fs::create_symlink(e.path(), tree / "scenes" / e.path().filename());
    for (auto& e : fs::directory_iterator(game / "scenes" / "gameplay"))
        if (e.path().filename() != scene_part)
            fs::create_symlink(e.path(), tree / "scenes" / "gameplay" / e.path().filename());
    std::ofstream(tree / "scenes" / "gameplay" / scene_part) << text;
    return tree;
}

TEST(bench_frames, a_driving_scene_that_does_not_load_is_an_error_not_a_benchmark) {
    const support::temp_folder root_temp{"hr-bench"};
    const fs::path root = root_temp.path();
    const fs::path tree = tree_with(root, "hud.json", "{\"objects\": [garbage");
    const auto r = program::run({"--assets", tree.string(), "--data-dir", (root / "data").string(), "--bench-frames",
                                 "5", "--size", "320x180", "--no-sound"},
                                program::options().with_env({{"SDL_VIDEODRIVER", "offscreen"}}));
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(r.output.rfind("heavyroute: --bench-frames: ", 0), 0u) << r.output;
    EXPECT_NE(r.output.find("hud.json is not valid JSON"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("bench: "), std::string::npos) << r.output;
}

}  // namespace
