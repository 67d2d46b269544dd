// The platform scenario commands, run through the program on a small driving scene.
#include <gtest/gtest.h>

#include <string>

#include "support/program_run.h"

namespace {

// Hands back only the captured output, so the tests below judge a scenario by its printed lines
// and not by an exit code.
std::string run(const std::string& file) {
    return program::run({"--assets", HR_TEST_DATA "/platform_assets", "--scenario", HR_TEST_DATA "/scenarios/" + file})
        .output;
}

TEST(commands_platform, drive_traffic_pedals_spawns_and_pins) {
    EXPECT_EQ(run("platform_drive.scn"), "1 passed, 0 failed\n");
}

TEST(commands_platform, a_failed_speed_expectation_says_what_it_found) {
    const std::string out = run("platform_fails.scn");
    // The match starts at the colon because the path before it depends on where the test data
    // lives; the 3 still pins the failing line.
    EXPECT_NE(out.find(":3: expected vehicle speed > 50, got 0"), std::string::npos) << out;
    EXPECT_NE(out.find("0 passed, 1 failed"), std::string::npos) << out;
}

TEST(commands_platform, swapped_clips_are_named_both_ways) {
    const std::string out = run("platform_fails_clips.scn");
    EXPECT_NE(out.find(":3: expected vehicle clips high idle, got idle high"), std::string::npos) << out;
}

}  // namespace
