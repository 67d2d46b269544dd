// Leak checking of the desktop client under AddressSanitizer: the GL driver's blocks,
// kept by libraries SDL would unload, are not reported, so a run of the client exits 0;
// a block the game's own code leaks is still reported, alone and by name.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class leak_reports : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HR_SANITIZED) GTEST_SKIP() << "only under AddressSanitizer (the asan preset)";
    }
    // The test runner's own ASAN_OPTIONS may turn the leak check off or abort on a
    // report; here it runs as a developer's would.
    std::map<std::string, const char*> env() const {
        return {{"SDL_VIDEODRIVER", "offscreen"}, {"ASAN_OPTIONS", "detect_leaks=1"}, {"LSAN_OPTIONS", nullptr}};
    }
    support::temp_folder temp_{"hr-leaks"};
    fs::path root_ = temp_.path();
};

TEST_F(leak_reports, the_desktop_client_exits_zero_with_the_leak_check_on) {
    const auto r = program::run({"--assets", HR_SOURCE_ASSETS, "--data-dir", (root_ / "data").string(), "--frames",
                                 "10", "--no-sound", "--size", "320x180"},
                                program::options().with_env(env()));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output.find("LeakSanitizer"), std::string::npos) << r.output;
}

TEST_F(leak_reports, a_leak_of_our_own_is_still_reported_and_alone) {
    const auto clean = program::run({HR_SOURCE_ASSETS}, program::options().with_env(env()).of(HR_LEAK_PROBE_EXE));
    EXPECT_EQ(clean.exit_code, 0) << clean.output;
    const auto r = program::run({HR_SOURCE_ASSETS, "leak"}, program::options().with_env(env()).of(HR_LEAK_PROBE_EXE));
    EXPECT_NE(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("Direct leak of 48 byte(s) in 1 object(s)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("leak_a_block_of_our_own"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("SUMMARY: AddressSanitizer: 48 byte(s) leaked in 1 allocation(s)."), std::string::npos)
        << r.output;
}

}  // namespace
