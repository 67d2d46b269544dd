// The command line as scripts see it: each bad use stops before anything runs, with one
// "heavyroute: ..." line naming the flag and exit code 2; help and version exit 0.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/program_run.h"

namespace {

// The argument text is cut into words, so a test row reads like a shell line but no argument can
// hold a space. The limit keeps a command line that is wrongly accepted from running on without
// end.
program::outcome run(const std::string& args) {
    return program::run(program::words(args), program::options().limit(std::chrono::seconds(60)));
}

// Without a newline, find gives npos and substr then returns the whole text, so a message with no
// line end still compares.
std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

// The message is the complete first line of output, without its newline.
struct bad_use {
    const char* args;
    const char* message;
};

TEST(command_line, each_bad_use_is_refused_with_its_message_and_exit_two) {
    // Several rows sit at an edge. 18446744073709551616 is 2^64, one more than a 64-bit seed can
    // hold, and has its own message. "12a" and "7x" begin with good digits, so a number must use
    // up its whole word. "nan" can be read as a floating-point value but is not positive. "10x10"
    // has the right shape and is still refused. The --scenario and --autoplay pair appears in both
    // orders because the message must not depend on which comes first.
    const bad_use cases[] = {
        {"--size", "heavyroute: --size needs a value"},
        {"--data-dir", "heavyroute: --data-dir needs a value"},
        {"--size 10x10", "heavyroute: --size needs WxH, as in 1280x720"},
        {"--size 1280x720x5", "heavyroute: --size needs WxH, as in 1280x720"},
        {"--size 1280x", "heavyroute: --size needs WxH, as in 1280x720"},
        {"--frames 0", "heavyroute: --frames needs a positive number of frames"},
        {"--frames 12a", "heavyroute: --frames needs a positive number of frames"},
        {"--bench-frames -3", "heavyroute: --bench-frames needs a positive number of frames"},
        {"--monkey 0", "heavyroute: --monkey needs a positive number of seconds"},
        {"--monkey nan", "heavyroute: --monkey needs a positive number of seconds"},
        {"--seed -1", "heavyroute: --seed needs a whole number"},
        {"--seed 7x", "heavyroute: --seed needs a whole number"},
        {"--seed 18446744073709551616", "heavyroute: --seed needs a whole number below 2^64 (18446744073709551616)"},
        {"--bogus", "heavyroute: unknown option '--bogus'"},
        {"pick 3", "heavyroute: unknown option 'pick'"},
        {"--scenario", "heavyroute: --scenario needs at least one file"},
        {"--autoplay", "heavyroute: --autoplay needs all, pick N or parking N"},
        {"--autoplay pick 11", "heavyroute: --autoplay needs all, pick N or parking N"},
        {"--attract --autoplay sideways", "heavyroute: --attract plays all, pick N or parking N"},
        {"--scenario a.scn --autoplay all",
         "heavyroute: --scenario and --autoplay are two runs: give one of them (the scenarios would be dropped)"},
        {"--autoplay all --scenario a.scn",
         "heavyroute: --scenario and --autoplay are two runs: give one of them (the scenarios would be dropped)"},
        {"--scenario a.scn --data-dir /nonexistent",
         "heavyroute: --scenario does not take --data-dir: it always starts from a fresh save in a scratch folder of "
         "its own"},
        {"--data-dir /nonexistent --time-to-first-step",
         "heavyroute: --time-to-first-step does not take --data-dir: it always starts from a fresh save in a scratch "
         "folder of its own"},
    };
    for (const auto& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status(), 2) << c.args << "\n" << r.output;
        // Only the first line is compared, since the usage text may follow it, as it does for an
        // unknown option.
        EXPECT_EQ(first_line(r.output), c.message) << c.args;
    }
}

TEST(command_line, an_unknown_option_is_followed_by_the_usage) {
    const auto r = run("--fulscreen");
    EXPECT_EQ(r.status(), 2);
    // The leading newline in the searched text demands that the usage starts a line of its own
    // after the message, never the output itself.
    EXPECT_NE(r.output.find("\nusage: heavyroute [options]\n"), std::string::npos) << r.output;
}

TEST(command_line, help_and_version_print_and_exit_zero) {
    for (const char* flag : {"--help", "-h"}) {
        const auto r = run(flag);
        EXPECT_EQ(r.status(), 0) << flag;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: no error line may come before the usage.
        EXPECT_EQ(r.output.rfind("usage: heavyroute [options]\n", 0), 0u) << r.output;
        EXPECT_NE(r.output.find("  --data-dir DIR"), std::string::npos);
    }
    const auto v = run("--version");
    EXPECT_EQ(v.status(), 0);
    // HR_VERSION is joined into the expected text at compile time, so a new version number needs
    // no edit here.
    EXPECT_EQ(v.output, "heavyroute " HR_VERSION "\n");
}

}  // namespace
