// A player's progress when the game is killed in the middle of a level. A game process
// drives pick level 2 to its end, goes on to level 3 and pays its toll, and is killed
// with SIGKILL while level 3 runs; the game launched again on the same data folder must
// show the balance and the open levels saved before the kill.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/headless/scenario.h"
#include "engine/diagnostic_log.h"
#include "engine/runtime.h"
#include "engine/settings_store.h"
#include "support/random_seed.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using values = std::map<std::string, std::int32_t, std::less<>>;

const fs::path source_dir = fs::path(HR_TEST_DATA).parent_path().parent_path();

// Runs scenario lines as the runner runs a file's; "" when every line held, else the
// line and what went wrong.
std::string run_lines(headless::scenario_context& ctx, const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        ++ctx.line;
        try {
            std::vector<std::string> args;
            const headless::command_spec* c = headless::parse_line(line, args);
            if (!c) continue;
            if (c->needs_run && !ctx.started()) return line + ": needs a running program";
            c->run(ctx, args);
        } catch (const std::exception& e) {
            return ctx.file() + ":" + std::to_string(ctx.line) + ": " + line + ": " + e.what();
        }
    }
    return "";
}

std::vector<std::string> lines_of(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The game process: plays until it is killed. It reports once, through `report`, the
// values saved after the toll of level 3, or what failed on the way there.
[[noreturn]] void play_until_killed(const fs::path& data, int report, pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    auto say = [&](const std::string& text) {
        const std::string line = text + "\n";
        (void)!::write(report, line.data(), line.size());
    };
    const fs::path level2 = source_dir / "tests" / "scenarios" / "levels" / "pick_level2.scn";
    std::vector<std::string> lines = {"store c 1"};  // past the first run's grant
    const auto drive = lines_of(level2);
    if (drive.empty()) {
        say("error: cannot read " + level2.string());
        _exit(1);
    }
    lines.insert(lines.end(), drive.begin(), drive.end());
    // Level 2 ended with the completion panel: on to level 3, and its toll.
    for (const char* l :
         {"press /Canvas/panels/pick_complete/next", "frames 2", "expect scene gameplay",
          "expect static mainmanu.pk_levelno 3", "expect active /Levels/pk_level3 true",
          "enter /Levels/pk_level3/route/rp1", "enter /Levels/pk_level3/toll/toolcube", "press /Canvas/panels/toll/pay",
          "expect store coins 1300", "expect store levels 3", "frames 1"})
        lines.push_back(l);
    {
        headless::scenario_context ctx(source_dir / "assets", data, level2.string());
        if (auto failed = run_lines(ctx, lines); !failed.empty()) {
            say("error: " + failed);
            _exit(1);
        }
        if (ctx.rt().store().dirty()) {
            say("error: the store was not saved at the end of the frame");
            _exit(1);
        }
        say(nlohmann::json(ctx.rt().store().values()).dump());
        // Level 3 goes on, frame after frame, until the kill.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        try {
            while (std::chrono::steady_clock::now() < give_up) ctx.advance_frames(60);
        } catch (const std::exception&) {
        }
    }
    _exit(2);
}

// Reads one line from `fd`, waiting at most `limit`.
std::string read_line(int fd, std::chrono::seconds limit) {
    std::string out;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (out.empty() || out.back() != '\n') {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST(crash_mid_level, the_relaunched_game_has_the_coins_and_levels_saved_before_the_kill) {
    const test::random_seed seed = test::seed_from_env("CRASH_MID_LEVEL");
    SCOPED_TRACE(seed.replay);
    std::mt19937 rng(seed.value);

    const support::temp_folder data_temp{"hr-crash"};
    const fs::path data = data_temp.path();

    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t parent = getpid();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        play_until_killed(data, report[1], parent);
    }
    std::unique_ptr<pid_t, void (*)(pid_t*)> reaper(&child, [](pid_t* p) {
        if (kill(*p, SIGKILL) == 0) waitpid(*p, nullptr, 0);
    });
    close(report[1]);
    const std::string said = read_line(report[0], std::chrono::seconds(240));
    close(report[0]);
    ASSERT_FALSE(said.empty()) << "the game process said nothing";
    ASSERT_NE(said.rfind("error: ", 0), 0u) << said;
    const values saved = nlohmann::json::parse(said).get<values>();

    // Somewhere in the first frames of level 3 after the toll.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 300)(rng)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    (void)reaper.release();  // reaped: nothing is left to kill
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the game ended before the kill";

    {
        engine::diagnostic_log quiet;
        quiet.set_echo(false);
        EXPECT_EQ(engine::settings_store(data / "store.json", quiet).values(), saved) << "on disk after the kill";
    }

    headless::scenario_context ctx(source_dir / "assets", data, "relaunch");
    const std::string coins = std::to_string(saved.at("coins"));
    EXPECT_EQ(run_lines(ctx, {"start", "wait 3", "frames 1", "expect scene mainmanu",
                              "expect text mainmanu.txt \"" + coins + "\"", "press /Canvas/mainmnau_panel/play",
                              "wait 0.6", "press /Canvas/bus_selection_panel/go", "press /Canvas/mode_panel/pick",
                              "frames 1", "expect active picklevellockimg.levels[2] false",
                              "expect active picklevellockimg.levels[3] true", "press /Canvas/pick_level/level3",
                              "expect static mainmanu.pk_levelno 3"}),
              "");
    ASSERT_TRUE(ctx.started());
    for (const auto& [key, v] : saved) EXPECT_EQ(ctx.rt().store().read(key), v) << key;
    for (const auto& l : ctx.log().lines()) EXPECT_EQ(l.rfind("settings store:", 0), std::string::npos) << l;
    for (const auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
}

}  // namespace
