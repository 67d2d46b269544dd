// `heavyroute --time-to-first-step` run as a program: on the game's assets it reaches the
// driving scene's first physics step, and on an asset tree with a hostile scene in place
// of one of the game's it stops with the file and the fault named, never with a crash.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The temporary paths and the source tree hold no spaces.
program::outcome run(const std::string& args) {
    return program::run(program::words(args), program::options().limit(std::chrono::seconds(120)));
}

// The game's assets, made of links, with one scene file of our own in place of the game's.
class hostile_tree {
public:
    hostile_tree() {
        const fs::path game = HR_SOURCE_ASSETS;
        fs::create_directories(root_ / "scenes");
        for (auto& e : fs::directory_iterator(game))
            if (e.path().filename() != "scenes") fs::create_symlink(e.path(), root_ / e.path().filename());
        for (auto& e : fs::directory_iterator(game / "scenes"))
            fs::create_symlink(e.path(), root_ / "scenes" / e.path().filename());
    }
    hostile_tree(const hostile_tree&) = delete;
    hostile_tree& operator=(const hostile_tree&) = delete;
    void replace_scene(const std::string& name, const std::string& text) {
        fs::remove(root_ / "scenes" / name);
        std::ofstream(root_ / "scenes" / name) << text;
    }
    const fs::path& root() const { return root_.path(); }

private:
    support::temp_folder root_{"hr-first-step"};
};

TEST(first_step, the_game_reaches_the_first_step_of_pick_level_one) {
    const auto r = run("--assets " HR_SOURCE_ASSETS " --time-to-first-step");
    EXPECT_EQ(r.status(), 0) << r.output;
    EXPECT_NE(r.output.find("first physics step after "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" ms\n"), std::string::npos) << r.output;
}

TEST(first_step, a_hostile_scene_stops_the_run_with_the_file_and_fault_named) {
    const struct {
        const char* scene;
        const char* text;
        const char* expected;
    } cases[] = {
        {"gameplay.json",
         R"({"prefabs": {"p": {"name": "x", "children": [{"prefab": "p", "name": "y"}]}}, "objects": [{"prefab": "p"}]})",
         "gameplay.json: /x/y: prefab 'p' holds itself"},
        {"gameplay.json", R"({"include": ["../../../../../../etc/passwd"], "objects": []})",
         "gameplay.json: include: must name a file inside the scenes folder"},
        {"gameplay.json", R"({"objects": [{"name": "P", "position": [1e300, 0, 0]}]})",
         "gameplay.json: /P: position: expected [x, y, z]"},
        {"start.json", R"({"objects": [{"name": "P", "components": [{"type": "startgamee")",
         "the start-up scene does not load"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        hostile_tree tree;
        tree.replace_scene(c.scene, c.text);
        const auto r = run("--assets " + tree.root().string() + " --time-to-first-step");
        EXPECT_EQ(r.status(), 1) << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("first physics step after"), std::string::npos) << r.output;
    }
}

}  // namespace
