// The settings store: values across a relaunch, the file format, unreadable files kept
// aside, failed saves that must leave the last good file alone, and a writer killed at
// random moments in the middle of saving.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/diagnostic_log.h"
#include "engine/settings_store.h"

namespace {

namespace fs = std::filesystem;
// Drives the settings store against real files in a temporary folder. A store reads its file when
// it is made, write() changes values in memory and marks them dirty, and flush() saves them, so a
// second store on the same path stands for a relaunch. A file must therefore be in place before
// its store is made. The tests also read the diagnostic log, since each unreadable file and each
// streak of failed saves must be reported once. The last test uses processes of its own to stop a
// save at random points.
constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    // A missing or empty file adds no characters and gives an empty string. Binary mode keeps the
    // bytes as they are for exact comparison.
    s << in.rdbuf();
    return s.str();
}

void spit(const fs::path& p, const std::string& text) {
    // The fixture does not create the data folder, so it is made here when a test supplies its own
    // file.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// store.json.corrupt-yyyymmddThhmmss
bool is_aside_name(const std::string& name) {
    const std::string prefix = "store.json.corrupt-";
    // The prefix has 19 characters and the time 15, so the name must have 34. Checking the length
    // first keeps the index in the loop within the name.
    if (name.size() != prefix.size() + 15 || name.rfind(prefix, 0) != 0) return false;
    for (std::size_t i = 0; i < 15; ++i) {
        char c = name[prefix.size() + i];
        // Position 8 is the T between eight digits and six. The cast is needed because isdigit is
        // undefined for negative char values.
        if (i == 8 ? c != 'T' : !std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

class settings_store_test : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "hr-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // The data folder does not exist yet, so the first save has to create it.
        file_ = root_ / "data" / "store.json";
        log_.set_echo(false);
    }
    void TearDown() override {
        // With an error code the removal does not throw, so a leftover cannot turn a finished test
        // into a failure.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    std::vector<fs::path> kept_aside() const {
        std::vector<fs::path> out;
        // directory_iterator throws on a missing folder, and a test may ask before anything has
        // been saved.
        if (!fs::exists(file_.parent_path())) return out;
        for (auto& e : fs::directory_iterator(file_.parent_path()))
            if (e.path().filename().string().rfind("store.json.corrupt-", 0) == 0) out.push_back(e.path());
        // The order of a directory listing is unspecified, so it is sorted to give the same result
        // on each run.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<std::string> log_lines_starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& l : log_.lines())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }

    std::int32_t on_disk(std::string_view key) {
        // A log of its own keeps any complaint from this extra read out of log_, whose lines the
        // tests count.
        engine::diagnostic_log quiet;
        quiet.set_echo(false);
        // A new store has only the file to go by, so this gives the saved value even while the
        // test's own store holds a newer one.
        return engine::settings_store(file_, quiet).read(key);
    }

    fs::path root_, file_;
    engine::diagnostic_log log_;
};

TEST_F(settings_store_test, UnknownKeysReadZeroAndNothingIsSavedUntilAWrite) {
    engine::settings_store s(file_, log_);
    EXPECT_EQ(s.read("coins"), 0);
    EXPECT_EQ(s.read(""), 0);
    EXPECT_FALSE(s.dirty());
    // With nothing dirty a flush must not even create an empty file.
    s.flush();
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(settings_store_test, ValuesSurviveARelaunch) {
    // The set holds both ends of the 32-bit range, a negative number, a stored zero, a key that
    // begins another key and a key outside ASCII.
    const std::vector<std::pair<std::string, std::int32_t>> values = {
        {"coins", 5242880}, {"c", 1},    {"levels", 0},        {"min", int32_min},
        {"max", int32_max}, {"neg", -1}, {"caf\u00e9 key", 7},
    };
    {
        // The inner block ends this store before the next one reads the file.
        engine::settings_store s(file_, log_);
        for (auto& [k, v] : values) s.write(k, v);
        EXPECT_TRUE(s.dirty());
        s.flush();
        EXPECT_FALSE(s.dirty());
    }
    engine::settings_store again(file_, log_);
    for (auto& [k, v] : values) EXPECT_EQ(again.read(k), v) << k;
    // "levels" reads 0 whether it was saved or lost, so only the count of values shows that the
    // zero was really stored.
    EXPECT_EQ(again.values().size(), values.size());
    EXPECT_EQ(again.read("cars"), 0);
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(settings_store_test, FileIsPrettyPrintedWithSortedKeys) {
    engine::settings_store s(file_, log_);
    s.write("coins", 5242880);
    s.write("c", 1);
    s.flush();
    // "coins" was written first but "c" comes out first. The exact text also fixes the two-space
    // indent and the newline at the end.
    EXPECT_EQ(slurp(file_), "{\n  \"c\": 1,\n  \"coins\": 5242880\n}\n");
    EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));
}

TEST_F(settings_store_test, OnlyARealChangeMakesItDirty) {
    engine::settings_store s(file_, log_);
    s.write("coins", 500);
    s.flush();
    s.write("coins", 500);
    EXPECT_FALSE(s.dirty());
    s.write("coins", 1000);
    EXPECT_TRUE(s.dirty());
    s.flush();
    s.write("cars", 0);  // a new key is a change even though it still reads 0
    EXPECT_TRUE(s.dirty());
}

TEST_F(settings_store_test, HandEditedFileLoads) {
    // Uneven spacing, unsorted keys and both 32-bit limits are all accepted, so a file need not
    // look like one the store wrote.
    spit(file_, "  {\"coins\" :10,\n\"c\":1 , \"levelss\": -2147483648, \"x\": 2147483647}");
    engine::settings_store s(file_, log_);
    EXPECT_EQ(s.read("coins"), 10);
    EXPECT_EQ(s.read("c"), 1);
    EXPECT_EQ(s.read("levelss"), int32_min);
    EXPECT_EQ(s.read("x"), int32_max);
    EXPECT_TRUE(kept_aside().empty());
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(settings_store_test, UnreadableFileIsKeptAsideReportedAndNotOverwritten) {
    struct bad_case {
        const char* what;
        std::string contents;
        const char* reason;
    };
    // The rows run from text that does not parse, through JSON of the wrong shape, to single
    // values that do not fit. The number rows sit just past the edge: 2147483647 is the largest
    // value, so 2147483648 is refused. 500.0 and 5e3 are refused although they are whole numbers,
    // because they are not written as integers. The binary row gives its length, since it begins
    // with a zero byte that would otherwise end the string.
    const std::vector<bad_case> cases = {
        {"garbage", "coins=5242880", "not valid JSON"},
        {"binary junk", std::string("\x00\xff\xfe{", 4), "not valid JSON"},
        {"empty file", "", "empty file"},
        {"truncated mid-number", "{\n  \"c\": 1,\n  \"coins\": 52", "not valid JSON"},
        {"truncated mid-key", "{\n  \"c\": 1,\n  \"co", "not valid JSON"},
        {"trailing junk", "{\"c\": 1} {\"c\": 2}", "not valid JSON"},
        {"ill-formed UTF-8 key", "{\"\xc3\x28\": 1}", "not valid JSON"},
        {"array", "[1, 2]", "not a JSON object"},
        {"bare number", "5242880", "not a JSON object"},
        {"null", "null", "not a JSON object"},
        {"string value", "{\"c\": 1, \"coins\": \"500\"}", "\"coins\" is not a 32-bit integer"},
        {"float value", "{\"coins\": 1.5}", "\"coins\" is not a 32-bit integer"},
        {"integral float", "{\"coins\": 500.0}", "\"coins\" is not a 32-bit integer"},
        {"exponent", "{\"coins\": 5e3}", "\"coins\" is not a 32-bit integer"},
        {"boolean", "{\"coins\": true}", "\"coins\" is not a 32-bit integer"},
        {"null value", "{\"coins\": null}", "\"coins\" is not a 32-bit integer"},
        {"nested", "{\"coins\": {\"v\": 1}}", "\"coins\" is not a 32-bit integer"},
        {"above int32", "{\"coins\": 2147483648}", "\"coins\" is not a 32-bit integer"},
        {"below int32", "{\"coins\": -2147483649}", "\"coins\" is not a 32-bit integer"},
        {"beyond int64", "{\"coins\": 99999999999999999999}", "\"coins\" is not a 32-bit integer"},
        {"beyond double", "{\"coins\": 2E147483783}", "a number out of range"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file kept aside by the case before, so that exactly one is expected each
        // time.
        fs::remove_all(file_.parent_path());
        engine::diagnostic_log log;
        log.set_echo(false);
        spit(file_, c.contents);

        engine::settings_store s(file_, log);
        // One bad value rejects the whole file: in the "string value" row the good "c" is dropped
        // too.
        EXPECT_TRUE(s.values().empty());
        EXPECT_FALSE(s.dirty());
        // The file is moved and not copied, which frees its name for the next save.
        EXPECT_FALSE(fs::exists(file_));
        auto aside = kept_aside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(is_aside_name(aside[0].filename().string())) << aside[0];
        // The bytes must be unchanged, so whatever was in the file can still be recovered by hand.
        EXPECT_EQ(slurp(aside[0]), c.contents);
        // The log line is checked in three parts. For the empty file it is the head up to the
        // bracket, then "empty file", then the tail with the new name.
        const std::string head = "settings store: " + file_.string() + " could not be read (";
        const std::string tail = "); kept as " + aside[0].string() + ", starting empty";
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        const std::string& line = lines[0];
        EXPECT_EQ(line.rfind(head, 0), 0u) << line;
        // The length is compared first because the subtraction is unsigned. A line shorter than
        // the tail would wrap to a huge position, and compare would throw.
        EXPECT_TRUE(line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
            << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;

        // The store must go on working after a bad file. The new save touches neither the kept
        // file nor the log.
        s.write("c", 1);
        s.flush();
        EXPECT_EQ(on_disk("c"), 1);
        EXPECT_EQ(slurp(aside[0]), c.contents);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

// Two bad files within the same second must not share a name.
TEST_F(settings_store_test, EveryBadFileGetsItsOwnAsideName) {
    for (const char* junk : {"first junk", "second junk", "third junk"}) {
        spit(file_, junk);
        // Making the store is what moves the junk aside. It ends at once, and the next round puts
        // a new bad file under the same name.
        engine::settings_store s(file_, log_);
    }
    // kept_aside compares only the start of the name, so names with something added to tell them
    // apart are counted as well.
    auto aside = kept_aside();
    ASSERT_EQ(aside.size(), 3u);
    std::vector<std::string> contents;
    for (auto& p : aside) contents.push_back(slurp(p));
    // The order of the names need not be the order in which the files were made, so the contents
    // are sorted before they are compared.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first junk", "second junk", "third junk"}));
    EXPECT_EQ(log_lines_starting("settings store: ").size(), 3u);
}

// As root no permission bit stops a save, so the temporary file's name is taken by a
// directory with something in it, which neither open() nor a removal can get past.
TEST_F(settings_store_test, FailedSaveKeepsThePreviousFileAndRetries) {
    engine::settings_store s(file_, log_);
    s.write("coins", 100);
    s.flush();
    const std::string good = slurp(file_);
    const fs::path blocker = file_.string() + ".tmp";
    const std::string failure = "settings store: could not save " + file_.string();

    fs::create_directories(blocker / "inside");
    s.write("coins", 200);
    // Five failed flushes in a row, as in five frames, must give one line in the log and not five.
    for (int frame = 0; frame < 5; ++frame) s.flush();
    EXPECT_TRUE(s.dirty());
    // The last good file is compared byte for byte, since a failed save must not have begun to
    // change it.
    EXPECT_EQ(slurp(file_), good);
    EXPECT_EQ(log_lines_starting(failure).size(), 1u);
    // The folder in the way was not made by the store, so a failed save must not remove it.
    EXPECT_TRUE(fs::exists(blocker / "inside"));

    fs::remove_all(blocker);
    // No write comes between. The value is still dirty from the failed save, and this flush alone
    // must store it.
    s.flush();
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(on_disk("coins"), 200);

    fs::create_directories(blocker / "inside");
    s.write("coins", 300);
    s.flush();
    // The success in between ended the first streak, so these two failures add one line, and 1 + 1
    // gives the 2 expected below.
    s.flush();
    // The store holds 300 in memory while the file still has the 200 of the last good save.
    EXPECT_EQ(on_disk("coins"), 200);
    EXPECT_EQ(log_lines_starting(failure).size(), 2u) << "a new failure streak is reported again";
}

TEST_F(settings_store_test, DiskFullDuringSaveLeavesNoTempFile) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    engine::settings_store s(file_, log_);
    s.write("coins", 100);
    s.flush();
    const std::string good = slurp(file_);
    const fs::path tmp = file_.string() + ".tmp";
    fs::create_symlink("/dev/full", tmp);  // every write into the temporary file fails with ENOSPC

    s.write("coins", 200);
    s.flush();
    EXPECT_TRUE(s.dirty());
    EXPECT_EQ(slurp(file_), good);
    // symlink_status looks at the link itself and not at what it points to, so a link left behind
    // is seen whatever its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp)));
    ASSERT_EQ(log_lines_starting("settings store: could not save").size(), 1u);
    // The log line must carry the system's reason, here the text for ENOSPC, and not just say that
    // the save failed.
    EXPECT_NE(log_lines_starting("settings store: could not save")[0].find("No space left"), std::string::npos);

    // The failed save took the link away, so this flush can make an ordinary temporary file and
    // needs no new write to try again.
    s.flush();
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(on_disk("coins"), 200);
}

// A writer process saves a rising counter as fast as it can and is killed with SIGKILL at
// random moments; after each kill the file must read back whole, written by that writer,
// and never behind what was there before.
TEST_F(settings_store_test, KilledWriterNeverLeavesABrokenFile) {
    const unsigned seed = std::random_device{}();
    // The seed appears in a failure's output, so the same series of delays can be used again,
    // though the exact moment of each kill still depends on the scheduler.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delay_us(0, 8000);
    // Taken before the fork, so the child can tell whether its parent is still the one that made
    // it.
    const pid_t parent = getpid();
    std::int32_t last = 0;

    for (int round = 0; round < 20; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The kernel kills the writer if the test itself dies, so no writer goes on saving
            // after it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The parent may have died before the line above took effect, and then no signal would
            // come. A changed parent process shows this, and the child leaves.
            if (getppid() != parent) _exit(1);
            close(ready[0]);
            engine::diagnostic_log log;
            log.set_echo(false);
            engine::settings_store s(file_, log);
            // Each writer goes on from the number on disk, so the counter rises across all rounds
            // and can be compared with the round before.
            std::int32_t n = s.read("n");
            // A limit for the case in which no kill arrives.
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            for (bool first = true; std::chrono::steady_clock::now() < give_up; first = false) {
                ++n;
                s.write("n", n);
                // The keys are changed together before each flush, so a file that mixed two saves
                // would show n and minus_n that do not match.
                s.write("minus_n", -n);
                s.write("writer", static_cast<std::int32_t>(getpid()));
                s.flush();
                if (first) {
                    // The byte goes out after the first flush, so from then on there is a complete
                    // file by this writer, and the parent can kill at any moment.
                    char c = 1;
                    (void)!::write(ready[1], &c, 1);
                    close(ready[1]);
                }
            }
            // _exit leaves out the exit handlers and the buffered output that the child copied
            // from the test program, which would otherwise run or print twice.
            _exit(0);
        }
        // An assertion that returns early must not leave the writer running.
        std::unique_ptr<pid_t, void (*)(pid_t*)> reaper(&child, [](pid_t* p) {
            if (kill(*p, SIGKILL) == 0) waitpid(*p, nullptr, 0);
        });
        // With the parent's copy of the write end closed, a writer that dies early makes the read
        // return 0 and not block for ever.
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the writer died before its first save";
        close(ready[0]);
        // A delay of 0 to 8 milliseconds spreads the kills over different points of a save.
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child has been waited for and its number may be given to another process, so the
        // guard must not signal it any more.
        reaper.release();
        // The writer must have been stopped by the signal. A normal exit would mean that the round
        // tested no interrupted save.
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        engine::diagnostic_log log;
        log.set_echo(false);
        engine::settings_store s(file_, log);
        // Any line here would mean that the file could not be read whole. The first line is put in
        // the message only on failure, when there is one.
        ASSERT_TRUE(log.lines().empty()) << "round " << round << ": " << log.lines()[0];
        // The file must hold this round's process number. An older file would mean that the save
        // confirmed through the pipe was lost.
        EXPECT_EQ(s.read("writer"), child) << "round " << round;
        // This round's first save already counted one past the number it found, so even the
        // earliest kill must leave a larger value than before.
        EXPECT_GT(s.read("n"), last) << "round " << round;
        EXPECT_EQ(s.read("minus_n"), -s.read("n")) << "round " << round;
        last = s.read("n");
    }
    // Covers the writers too: each reads the file as it starts, and a broken one would have been
    // moved aside then.
    EXPECT_TRUE(kept_aside().empty());
}

}  // namespace
