// The scratch folders of the headless runs when the run is stopped from outside: each of
// SIGINT, SIGTERM and SIGHUP removes the folder, and the process still ends by that
// signal, so a shell or a CI runner sees the exit status it expects (130, 143, 129).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// Starts the real program with TMPDIR pointing at an empty folder, waits for its scratch folder to
// appear there, sends a signal, and checks how the process ended and that the folder is gone. This
// listing serves both ends: one entry shows that the run has begun, none that it has tidied up.
// long.scn and out.txt therefore lie beside that folder and not in it.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    return out;
}

TEST(scratch_folder, a_stopping_signal_removes_it_and_still_ends_the_run) {
    // mkdtemp writes the final name over the X characters, so it needs a string of its own that it
    // may change.
    std::string pattern = (fs::temp_directory_path() / "hr-scratch-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    const fs::path tmp = root / "tmp";
    fs::create_directories(tmp);
    // The wait is long so that the run is still busy when the signal comes.
    std::ofstream(root / "long.scn") << "start\nwait 1000000\n";

    const struct {
        std::vector<std::string> args;
        int sig;
    } cases[] = {
        {{"--assets", HR_SOURCE_ASSETS, "--monkey", "100000"}, SIGINT},
        {{"--assets", HR_SOURCE_ASSETS, "--autoplay", "all"}, SIGTERM},
        {{"--assets", HR_TEST_DATA "/engine_assets", "--scenario", (root / "long.scn").string()}, SIGHUP},
        {{"--assets", HR_TEST_DATA "/engine_assets", "--scenario", (root / "long.scn").string()}, SIGINT},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.args[2] + " " + strsignal(c.sig));
        program::process p(c.args, {{"TMPDIR", tmp.c_str()}}, root / "out.txt");
        ASSERT_GT(p.pid(), 0);
        // The poll ends when the folder appears, when the process ends by itself, or after 60
        // seconds, so a run that hangs cannot hang the test.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (names_in(tmp).empty() && p.running() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(names_in(tmp).size(), 1u) << "the run made its scratch folder";
        EXPECT_EQ(names_in(tmp)[0].rfind("heavyroute-", 0), 0u) << names_in(tmp)[0];
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A run that had already finished would have removed its folder the ordinary way, and the
        // signal would prove nothing.
        ASSERT_TRUE(p.running()) << "still running when signalled";
        kill(p.pid(), c.sig);
        const auto r = p.wait();
        // A handler that tidied up and then called exit would leave an exit code here and no
        // signal.
        EXPECT_EQ(r.signal, c.sig) << "exit code " << r.exit_code << "\n" << r.output;
        EXPECT_TRUE(names_in(tmp).empty()) << names_in(tmp)[0];
        // A folder left by a failed case would break the count of one in the next case.
        for (auto& n : names_in(tmp)) fs::remove_all(tmp / n);
    }
    fs::remove_all(root);
}

}  // namespace
