// The developer log: exact-line lookups, the file copy, stderr echo, and lines written from
// several threads at once (advert events arrive off the main thread).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/diagnostic_log.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Every test here gets its own temporary folder and a log whose stderr echo is off. A test writes
// lines through the log, then compares what it holds in memory, through lines() and contains(),
// with the file read back from disk or with captured stderr. With echo off, text captured around
// log_ is what the log reports about itself, not the lines written to it.
class diagnostic_log : public ::testing::Test {
protected:
    void SetUp() override { log_.set_echo(false); }

    // Reads the file while the log may still have it open, so the tests rely on a line having
    // reached the file by the time write() returns. A file that can't be opened gives an empty
    // list.
    static std::vector<std::string> file_lines(const fs::path& p) {
        std::ifstream in(p);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    // Member order matters: dir_ is initialised from temp_, and log_, declared last, is destroyed
    // first, so the log is gone before the folder object is.
    support::temp_folder temp_{"hr-log"};
    fs::path dir_ = temp_.path();
    engine::diagnostic_log log_;
};

TEST_F(diagnostic_log, contains_matches_whole_lines_only) {
    log_.write("interstitial loaded");
    log_.write("banner failed: no fill");
    EXPECT_TRUE(log_.contains("interstitial loaded"));
    EXPECT_FALSE(log_.contains("interstitial"));
    EXPECT_FALSE(log_.contains("interstitial loaded "));
    EXPECT_FALSE(log_.contains("banner failed"));
    EXPECT_EQ(log_.lines(), (std::vector<std::string>{"interstitial loaded", "banner failed: no fill"}));
}

TEST_F(diagnostic_log, file_is_appended_and_its_directories_created) {
    const fs::path file = dir_ / "logs" / "deep" / "run.log";
    // Made by hand because std::ofstream creates no directories. The second half of the test
    // leaves that job to open_file.
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "from the last run\n";

    log_.open_file(file);
    log_.write("first");
    log_.write("second");
    EXPECT_EQ(file_lines(file), (std::vector<std::string>{"from the last run", "first", "second"}));

    // A second log, so this part starts with no file open and no lines held.
    engine::diagnostic_log fresh;
    fresh.set_echo(false);
    const fs::path other = dir_ / "not" / "yet" / "there.log";
    fresh.open_file(other);
    fresh.write("made it");
    EXPECT_EQ(file_lines(other), (std::vector<std::string>{"made it"}));
}

TEST_F(diagnostic_log, unopenable_file_is_reported_once_and_memory_log_carries_on) {
    // A plain file stands where a directory is needed, so the path below it can't be created
    // whatever rights the test runs with.
    std::ofstream(dir_ / "plain") << "a file, so no directory can be made below it";
    // The capture spans both open_file and write, so the count of one newline also shows that
    // write does not repeat the report.
    testing::internal::CaptureStderr();
    log_.open_file(dir_ / "plain" / "run.log");
    log_.write("still logged");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("run.log"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(log_.contains("still logged"));
}

// A link at the log's name, to a file outside the folder or to a device, is refused:
// the target stays byte for byte, the refusal is said once, and the run logs to memory.
TEST_F(diagnostic_log, a_link_at_the_logs_name_is_never_written_through) {
    const fs::path victim = dir_ / "outside.txt";
    std::ofstream(victim) << "not the game's\n";
    fs::create_directories(dir_ / "data");
    fs::create_symlink(victim, dir_ / "data" / "heavyroute.log");
    testing::internal::CaptureStderr();
    log_.open_file(dir_ / "data" / "heavyroute.log");
    log_.write("a line");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "diagnostic log: cannot open " + (dir_ / "data" / "heavyroute.log").string() +
                       " (it is a symbolic link), logging to memory only\n");
    // Checked apart from the message: a log could print the refusal and still have appended or
    // truncated through the link.
    EXPECT_EQ(file_lines(victim), (std::vector<std::string>{"not the game's"}));
    EXPECT_TRUE(log_.contains("a line"));
    // The link itself must also survive; replacing it with a regular file would fail here.
    EXPECT_TRUE(fs::is_symlink(dir_ / "data" / "heavyroute.log"));
}

TEST_F(diagnostic_log, echo_goes_to_stderr_unless_switched_off) {
    // No set_echo call on this one, which shows that echo is on by default.
    engine::diagnostic_log echoing;
    testing::internal::CaptureStderr();
    echoing.write("echoed");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "echoed\n");

    testing::internal::CaptureStderr();
    log_.write("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(diagnostic_log, lines_from_several_threads_stay_whole) {
    const fs::path file = dir_ / "run.log";
    log_.open_file(file);
    // 4 threads of 400 lines make 1600 distinct lines. Each thread also calls contains() at i = 0,
    // 50, ... 350, so reads run among the writes.
    constexpr int threads = 4, per_thread = 400;
    auto line_of = [](int t, int i) { return "thread " + std::to_string(t) + " event " + std::to_string(i) + " done"; };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int i = 0; i < per_thread; ++i) {
                log_.write(line_of(t, i));
                if (i % 50 == 0) (void)log_.contains("nothing");
            }
        });
    // Joined before anything is compared, and before the locals that the threads hold by reference
    // go away.
    for (auto& th : pool) th.join();

    // The order between threads is not fixed, so lines are counted rather than compared in
    // sequence. A lost line leaves a key out, a torn one adds a strange key, and a doubled one
    // counts 2.
    std::map<std::string, int> want;
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < per_thread; ++i) want[line_of(t, i)] = 1;
    for (const auto& lines : {log_.lines(), file_lines(file)}) {
        std::map<std::string, int> got;
        for (auto& l : lines) ++got[l];
        EXPECT_EQ(got, want);
    }
}

// What a hostile file puts in a message must come out as one bounded line.
TEST(diagnostic_log_one_line, escapes_control_bytes_and_bounds_the_length) {
    struct row {
        std::string in;
        // Bounds the text before the "..." mark, but an escape is not split: three newlines with
        // max 5 give two escapes, 8 characters, then the mark. Text of exactly max characters gets
        // no mark.
        std::size_t max;
        // When true, bytes above 0x7F are escaped too; when false they pass through, which keeps
        // UTF-8 text readable.
        bool non_ascii;
        std::string out;
    };
    const std::vector<row> rows = {
        {"plain text", std::string::npos, false, "plain text"},
        {"a\nb\r\x1b[2J\x7f", std::string::npos, false, "a\\x0Ab\\x0D\\x1B[2J\\x7F"},
        {"caf\xc3\xa9", std::string::npos, false, "caf\xc3\xa9"},
        {"caf\xc3\xa9", std::string::npos, true, "caf\\xC3\\xA9"},
        {std::string(100, 'x'), 10, false, std::string(10, 'x') + "..."},
        {std::string(10, 'x'), 10, false, std::string(10, 'x')},
        {std::string(3, '\n'), 5, false, "\\x0A\\x0A..."},
        {"", 0, false, ""},
    };
    for (const auto& r : rows) EXPECT_EQ(engine::one_line(r.in, r.max, r.non_ascii), r.out) << r.in;
}

}  // namespace
