// The settings store: values across a relaunch, the file format, unreadable files kept
// aside, failed saves (a full disk among them) that must leave the last good file alone,
// and writers of a player's progress killed at random moments in the middle of saving.
//
// Index of this file:
// [SECTION] Values and format
// [SECTION] Unreadable files
// [SECTION] Failed saves and their retries: the pause, the last try at quit, the size limit, links
// [SECTION] A full disk (a small tmpfs)
// [SECTION] A player's progress under SIGKILL
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/diagnostic_log.h"
#include "engine/settings_store.h"
#include "engine/store_file.h"
#include "support/random_seed.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// store.json.corrupt-yyyymmddThhmmss
bool is_aside_name(const std::string& name) {
    const std::string prefix = "store.json.corrupt-";
    if (name.size() != prefix.size() + 15 || name.rfind(prefix, 0) != 0) return false;
    for (std::size_t i = 0; i < 15; ++i) {
        char c = name[prefix.size() + i];
        if (i == 8 ? c != 'T' : !std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

class settings_store : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = root_ / "data" / "store.json";
        log_.set_echo(false);
    }

    std::vector<fs::path> kept_aside() const {
        std::vector<fs::path> out;
        if (!fs::exists(file_.parent_path())) return out;
        for (auto& e : fs::directory_iterator(file_.parent_path()))
            if (e.path().filename().string().rfind("store.json.corrupt-", 0) == 0) out.push_back(e.path());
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
        engine::diagnostic_log quiet;
        quiet.set_echo(false);
        return engine::settings_store(file_, quiet).read(key);
    }

    support::temp_folder temp_{"hr-store"};
    fs::path root_ = temp_.path(), file_;
    engine::diagnostic_log log_;
};

// [SECTION] Values and format

TEST_F(settings_store, unknown_keys_read_zero_and_nothing_is_saved_until_a_write) {
    engine::settings_store s(file_, log_);
    EXPECT_EQ(s.read("coins"), 0);
    EXPECT_EQ(s.read(""), 0);
    EXPECT_FALSE(s.dirty());
    s.flush();
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(settings_store, values_survive_a_relaunch) {
    const std::vector<std::pair<std::string, std::int32_t>> values = {
        {"coins", 5242880}, {"c", 1},    {"levels", 0},        {"min", int32_min},
        {"max", int32_max}, {"neg", -1}, {"caf\u00e9 key", 7},
    };
    {
        engine::settings_store s(file_, log_);
        for (auto& [k, v] : values) s.write(k, v);
        EXPECT_TRUE(s.dirty());
        s.flush();
        EXPECT_FALSE(s.dirty());
    }
    engine::settings_store again(file_, log_);
    for (auto& [k, v] : values) EXPECT_EQ(again.read(k), v) << k;
    EXPECT_EQ(again.values().size(), values.size());
    EXPECT_EQ(again.read("cars"), 0);
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(settings_store, file_is_pretty_printed_with_sorted_keys) {
    engine::settings_store s(file_, log_);
    s.write("coins", 5242880);
    s.write("c", 1);
    s.flush();
    EXPECT_EQ(slurp(file_), "{\n  \"c\": 1,\n  \"coins\": 5242880\n}\n");
    EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));
}

TEST_F(settings_store, only_a_real_change_makes_it_dirty) {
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

TEST_F(settings_store, hand_edited_file_loads) {
    spit(file_, "  {\"coins\" :10,\n\"c\":1 , \"levelss\": -2147483648, \"x\": 2147483647}");
    engine::settings_store s(file_, log_);
    EXPECT_EQ(s.read("coins"), 10);
    EXPECT_EQ(s.read("c"), 1);
    EXPECT_EQ(s.read("levelss"), int32_min);
    EXPECT_EQ(s.read("x"), int32_max);
    EXPECT_TRUE(kept_aside().empty());
    EXPECT_TRUE(log_.lines().empty());
}

// [SECTION] Unreadable files

TEST_F(settings_store, unreadable_file_is_kept_aside_reported_and_not_overwritten) {
    struct bad_case {
        const char* what;
        std::string contents;
        const char* reason;
    };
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
        fs::remove_all(file_.parent_path());
        engine::diagnostic_log log;
        log.set_echo(false);
        spit(file_, c.contents);

        engine::settings_store s(file_, log);
        EXPECT_TRUE(s.values().empty());
        EXPECT_FALSE(s.dirty());
        EXPECT_FALSE(fs::exists(file_));
        auto aside = kept_aside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(is_aside_name(aside[0].filename().string())) << aside[0];
        EXPECT_EQ(slurp(aside[0]), c.contents);
        const std::string head = "settings store: " + file_.string() + " could not be read (";
        const std::string tail = "); kept as " + aside[0].string() + ", starting empty";
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        const std::string& line = lines[0];
        EXPECT_EQ(line.rfind(head, 0), 0u) << line;
        EXPECT_TRUE(line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
            << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;

        s.write("c", 1);
        s.flush();
        EXPECT_EQ(on_disk("c"), 1);
        EXPECT_EQ(slurp(aside[0]), c.contents);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

// Two bad files within the same second must not share a name.
TEST_F(settings_store, every_bad_file_gets_its_own_aside_name) {
    for (const char* junk : {"first junk", "second junk", "third junk"}) {
        spit(file_, junk);
        engine::settings_store s(file_, log_);
    }
    auto aside = kept_aside();
    ASSERT_EQ(aside.size(), 3u);
    std::vector<std::string> contents;
    for (auto& p : aside) contents.push_back(slurp(p));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first junk", "second junk", "third junk"}));
    EXPECT_EQ(log_lines_starting("settings store: ").size(), 3u);
}

// [SECTION] Failed saves and their retries: the pause, the last try at quit, the size limit, links

// As root no permission bit stops a save, so the process's file size limit makes every
// write into the temporary file fail, as a full disk would. Writes past the limit raise
// SIGXFSZ, which is ignored meanwhile so that they fail with EFBIG instead.
class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit r = old_;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~file_size_limit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, old_handler_);
    }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;

private:
    rlimit old_{};
    sighandler_t old_handler_ = SIG_DFL;
};

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(settings_store, failed_save_keeps_the_previous_file_and_retries_once_the_wait_is_over) {
    double now = 100;
    engine::settings_store s(file_, log_);
    s.set_clock([&] { return now; });
    s.write("coins", 100);
    s.flush();
    const std::string good = slurp(file_);
    const std::string failure = "settings store: could not save " + file_.string();
    {
        file_size_limit limit(8);
        s.write("coins", 200);
        for (int frame = 0; frame < 5; ++frame) s.flush();
        now += 0.5;
        s.flush();
    }
    EXPECT_TRUE(s.dirty());
    EXPECT_EQ(slurp(file_), good);
    EXPECT_EQ(entries(file_.parent_path()), (std::vector<std::string>{"store.json"})) << "no temporary file left";
    ASSERT_EQ(log_lines_starting(failure).size(), 1u);
    EXPECT_NE(log_lines_starting(failure)[0].find("File too large"), std::string::npos)
        << log_lines_starting(failure)[0];
    EXPECT_NE(s.not_saving().find("File too large"), std::string::npos) << s.not_saving();

    s.flush();
    EXPECT_TRUE(s.dirty()) << "no new try within a second of the failure";
    now += 0.5;
    s.flush();
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(s.not_saving(), "");
    EXPECT_EQ(on_disk("coins"), 200);

    {
        file_size_limit limit(8);
        s.write("coins", 300);
        s.flush();
    }
    EXPECT_EQ(on_disk("coins"), 200);
    EXPECT_EQ(log_lines_starting(failure).size(), 2u) << "a new failure streak is reported again";
}

// A medium that fails until told otherwise, counting the tries.
class flaky_medium : public engine::store_medium {
public:
    explicit flaky_medium(int& tries, bool& broken) : tries_(tries), broken_(broken) {}
    reading read(std::size_t) override { return {}; }
    bool keep_aside(std::string&, std::string&) override { return false; }
    bool replace(const std::string&, std::string& error) override {
        ++tries_;
        if (broken_) error = "No space left on device";
        return !broken_;
    }
    std::string name() const override { return "flaky"; }

private:
    int& tries_;
    bool& broken_;
};

// A save synced to disk every frame would hammer a failing disk: the tries come 1 s after
// the failure, then 2, 4, 8 and 16 s, then every 30 s; a success starts the pause afresh.
TEST_F(settings_store, failing_saves_are_retried_with_a_pause_that_doubles_to_half_a_minute) {
    int tries = 0;
    bool broken = true;
    double now = 0;
    engine::settings_store s(std::make_unique<flaky_medium>(tries, broken), log_);
    s.set_clock([&] { return now; });
    s.write("coins", 1);
    std::vector<double> tried_at;
    for (int frame = 0; frame <= 200 * 60; ++frame) {
        now = frame / 60.0;
        const int before = tries;
        s.flush();
        if (tries != before) tried_at.push_back(std::round(now * 100) / 100);
    }
    EXPECT_EQ(tried_at, (std::vector<double>{0, 1, 3, 7, 15, 31, 61, 91, 121, 151, 181}));
    EXPECT_EQ(s.not_saving(), "No space left on device");
    EXPECT_EQ(log_lines_starting("settings store: could not save flaky").size(), 1u);

    broken = false;
    now = 211;
    s.flush();
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(s.not_saving(), "");
    broken = true;
    s.write("coins", 2);
    s.flush();
    now = 211.9;
    s.flush();
    EXPECT_EQ(tries, 13);
    now = 212;
    s.flush();
    EXPECT_EQ(tries, 14);
}

// At the end of the run the unsaved progress gets one more try whatever the pause, and
// a last failure is said on stderr, where a player who started the game from a terminal
// sees it after the window closed.
TEST_F(settings_store, the_last_try_at_quit_ignores_the_pause_and_a_failure_is_said_on_stderr) {
    int tries = 0;
    bool broken = true;
    double now = 0;
    engine::settings_store s(std::make_unique<flaky_medium>(tries, broken), log_);
    s.set_clock([&] { return now; });
    s.write("coins", 1);
    s.flush();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(s.flush_at_exit());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "heavyroute: progress of this run is lost: it could not be saved to flaky (No space left on device)\n");
    EXPECT_EQ(tries, 2);
    broken = false;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(s.flush_at_exit());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(tries, 3);
    EXPECT_TRUE(s.flush_at_exit()) << "nothing left to save";
    EXPECT_EQ(tries, 3);
}

// What the store writes it reads back: a save at the read limit to the byte loads again
// (pretty-printed it would not fit, so it is written compact), and one byte more is not
// written at all, the previous file staying as it was.
TEST_F(settings_store, a_save_at_the_read_limit_round_trips_and_a_larger_one_is_refused) {
    constexpr std::size_t limit = engine::settings_store::max_bytes;
    // {"k0000000":0,...}\n: 13 bytes a key, 3 for the braces and the newline.
    const std::size_t keys = (limit - 3) / 13;
    auto fill = [&](engine::settings_store& s, std::size_t total) {
        for (std::size_t i = 0; i + 1 < keys; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "k%07zu", i);
            s.write(key, 0);
        }
        // The last key takes up what is left, 12 bytes of each entry being the rest.
        s.write("z" + std::string(total - 3 - 13 * (keys - 1) - 5, 'z'), 0);
    };
    {
        engine::settings_store s(file_, log_);
        fill(s, limit);
        s.flush();
        ASSERT_FALSE(s.dirty()) << s.not_saving();
    }
    EXPECT_EQ(fs::file_size(file_), limit);
    engine::settings_store again(file_, log_);
    EXPECT_EQ(again.values().size(), keys);
    EXPECT_TRUE(kept_aside().empty());
    EXPECT_TRUE(log_.lines().empty()) << log_.lines()[0];

    const std::string good = slurp(file_);
    engine::settings_store bigger(file_, log_);
    bigger.write("z" + std::string(limit - 3 - 13 * (keys - 1) - 5, 'z'), 1);
    bigger.write("y", 0);
    bigger.flush();
    EXPECT_TRUE(bigger.dirty());
    EXPECT_NE(bigger.not_saving().find("more than the 4 MB it is read back with"), std::string::npos)
        << bigger.not_saving();
    EXPECT_EQ(slurp(file_), good);
}

// A link planted at the old fixed temporary name, at the store's own name or at a
// leftover temporary name never gets its target written: the files outside the folder
// stay byte for byte, and the store becomes a file of its own.
TEST_F(settings_store, planted_links_are_never_written_through) {
    const fs::path outside = root_ / "outside";
    spit(outside / "victim", "someone else's file\n");
    spit(outside / "saved", "{\"coins\": 7}");
    fs::create_directories(file_.parent_path());
    fs::create_symlink(outside / "victim", file_.string() + ".tmp");
    fs::create_symlink(outside / "victim", file_.string() + ".tmp-abc123");
    fs::create_symlink(outside / "saved", file_);
    if (fs::exists("/dev/full")) fs::create_symlink("/dev/full", file_.string() + ".tmp-full00");
    spit(file_.string() + ".tmp-left00", "half a save");

    engine::store_file(file_).remove_leftovers();
    engine::settings_store s(file_, log_);
    EXPECT_EQ(s.read("coins"), 0) << "a link is not the store";
    ASSERT_EQ(kept_aside().size(), 1u);
    EXPECT_TRUE(fs::is_symlink(kept_aside()[0]));
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_NE(log_.lines()[0].find("not a regular file but a symbolic link"), std::string::npos) << log_.lines()[0];
    s.write("coins", 500);
    s.flush();
    EXPECT_FALSE(s.dirty());

    EXPECT_EQ(slurp(outside / "victim"), "someone else's file\n");
    EXPECT_EQ(slurp(outside / "saved"), "{\"coins\": 7}");
    EXPECT_EQ(fs::symlink_status(file_).type(), fs::file_type::regular);
    EXPECT_EQ(on_disk("coins"), 500);
    auto names = entries(file_.parent_path());
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) { return n.rfind("store.json.corrupt-", 0) == 0; }),
                names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"store.json", "store.json.tmp"}))
        << "leftover temporary files are removed, links and all; the old name is not ours to touch";
    EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// [SECTION] A full disk (a small tmpfs)

// A tmpfs of a few pages of its own, so the test can fill a real file system to the last
// byte without touching the machine's disks. Unmounted however the test ends.
class small_disk {
public:
    explicit small_disk(fs::path dir) : dir_(std::move(dir)) {
        fs::create_directories(dir_);
        if (mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") == 0)
            mounted_ = true;
        else
            error_ = std::strerror(errno);
    }
    ~small_disk() {
        if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    }
    small_disk(const small_disk&) = delete;
    small_disk& operator=(const small_disk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    const fs::path& dir() const { return dir_; }

    // Fills the disk with one file, then gives `spare` bytes of it back.
    void fill_leaving(const fs::path& filler, off_t spare) {
        int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const std::string page(4096, 'x');
        off_t size = 0;
        for (;;) {
            ssize_t n = ::write(fd, page.data(), page.size());
            if (n > 0) {
                size += n;
                continue;
            }
            ASSERT_TRUE(n < 0 && errno == ENOSPC) << std::strerror(errno);
            break;
        }
        ASSERT_GE(size, spare);
        ASSERT_EQ(ftruncate(fd, size - spare), 0) << std::strerror(errno);
        close(fd);
    }

private:
    fs::path dir_;
    bool mounted_ = false;
    std::string error_;
};

// With the disk full the save fails, whether no byte of the new file fits or only its
// first pages do: the previous file stays as it was, byte for byte, no half-written
// temporary file is left to take the space, the failure is logged once, and the next
// frame after space comes back saves.
TEST_F(settings_store, full_disk_keeps_the_previous_file_and_saves_once_there_is_room) {
    struct full_case {
        const char* what;
        int cab_keys;  // extra keys, to make the file span several pages
        off_t spare;   // bytes left free
    };
    const full_case cases[] = {
        {"no room at all", 0, 0},
        {"room for the first page of the file only", 800, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        small_disk disk(root_ / ("disk-" + std::to_string(&c - cases)));
        if (!disk.mounted())
            GTEST_SKIP() << "cannot mount a small tmpfs to fill (needs root or CAP_SYS_ADMIN): " << disk.error();
        const fs::path file = disk.dir() / "store.json";
        const fs::path filler = disk.dir() / "filler";
        engine::diagnostic_log log;
        log.set_echo(false);

        double now = 0;
        engine::settings_store s(file, log);
        s.set_clock([&] { return now; });
        s.write("c", 1);
        s.write("coins", 5242880);
        s.write("levels", 4);
        for (int i = 0; i < c.cab_keys; ++i) s.write("cab toggle " + std::to_string(i), i);
        s.flush();
        ASSERT_FALSE(s.dirty());
        const std::string good = slurp(file);
        ASSERT_GT(good.size(), static_cast<std::size_t>(c.spare));

        disk.fill_leaving(filler, c.spare);
        if (HasFatalFailure()) return;
        s.write("coins", 5242380);
        s.write("levels", 5);
        for (int frame = 0; frame < 3; ++frame) s.flush();
        EXPECT_TRUE(s.dirty());
        EXPECT_EQ(slurp(file), good);
        EXPECT_EQ(entries(disk.dir()), (std::vector<std::string>{"filler", "store.json"}));
        std::vector<std::string> failures;
        for (auto& l : log.lines())
            if (l.rfind("settings store: could not save " + file.string(), 0) == 0) failures.push_back(l);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find("No space left on device"), std::string::npos) << failures[0];
        EXPECT_EQ(log.lines().size(), 1u);

        fs::remove(filler);
        now += 1;
        s.flush();
        EXPECT_FALSE(s.dirty());
        EXPECT_EQ(entries(disk.dir()), (std::vector<std::string>{"store.json"}));
        engine::diagnostic_log quiet;
        quiet.set_echo(false);
        engine::settings_store again(file, quiet);
        EXPECT_EQ(again.read("coins"), 5242380);
        EXPECT_EQ(again.read("levels"), 5);
        EXPECT_EQ(again.values().size(), static_cast<std::size_t>(3 + c.cab_keys));
        EXPECT_TRUE(quiet.lines().empty());
    }
}

// [SECTION] A player's progress under SIGKILL

// The keys the game keeps a player's progress in, as a play session writes them.
constexpr const char* progress_keys[] = {"c", "coins", "levels", "levelss", "cars", "carss"};
constexpr std::size_t key_count = std::size(progress_keys);
enum key_index : std::size_t { k_c, k_coins, k_levels, k_levelss, k_cars, k_carss };
using progress = std::array<std::int32_t, key_count>;

// Shared between the test and its writer process, and read after the writer was killed:
// the writer fills the slot of a save before it names it in flight, so both named slots
// are whole whenever the kill lands.
struct writer_page {
    std::atomic<std::uint64_t> flushed;    // the last save flush() came back from
    std::atomic<std::uint64_t> in_flight;  // the save under way; == flushed between saves
    progress slot[2];                      // the values of save n are in slot[n % 2]
    std::atomic<std::uint64_t> saves;      // over all rounds
};

// One frame of play: the first run's grant, a level won (only ever raising the level
// reached), a toll paid, a vehicle bought. Only the keys that change are written.
progress play_a_frame(const progress& now, std::mt19937& rng) {
    progress next = now;
    auto add_coins = [&](std::int64_t amount) {
        next[k_coins] = static_cast<std::int32_t>(std::clamp<std::int64_t>(next[k_coins] + amount, 0, int32_max));
    };
    if (next[k_c] <= 0) {
        add_coins(5242880);
        next[k_c] = 1;
        return next;
    }
    std::uniform_int_distribution<int> event(0, 9), level(1, 10);
    switch (event(rng)) {
        case 0:
        case 1:
        case 2: {  // a pick level won
            next[k_levels] = std::max(next[k_levels], level(rng) + 1);
            add_coins(500);
            break;
        }
        case 3:
        case 4: {  // a parking level won
            next[k_levelss] = std::max(next[k_levelss], level(rng) + 1);
            add_coins(500);
            break;
        }
        case 5:
        case 6:
        case 7:  // a toll
            if (next[k_coins] >= 100) add_coins(-100);
            break;
        case 8:
            if (next[k_cars] <= 0 && next[k_coins] >= 3000) {
                next[k_cars] = 1;
                add_coins(-3000);
            }
            break;
        default:
            if (next[k_carss] <= 0 && next[k_coins] >= 7000) {
                next[k_carss] = 1;
                add_coins(-7000);
            }
            break;
    }
    return next;
}

progress read_progress(const engine::settings_store& s) {
    progress p{};
    for (std::size_t k = 0; k < key_count; ++k) p[k] = s.read(progress_keys[k]);
    return p;
}

std::string show(const progress& p) {
    std::string out;
    for (std::size_t k = 0; k < key_count; ++k)
        out += std::string(k ? " " : "") + progress_keys[k] + "=" + std::to_string(p[k]);
    return out;
}

// Exit codes of a writer that stopped on its own instead of being killed.
enum writer_exit { writer_timed_out = 2, writer_found_other_values = 3, writer_save_failed = 4 };

// The writer process of one round: opens the store the last round left, checks it holds
// the last save the test accepted, and saves frame after frame until it is killed.
[[noreturn]] void run_writer(const fs::path& file, writer_page& page, unsigned seed, int round, int ready_fd,
                             pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    std::seed_seq seq{seed, static_cast<unsigned>(round)};
    std::mt19937 rng(seq);
    engine::diagnostic_log log;
    log.set_echo(false);
    engine::settings_store s(file, log);
    std::uint64_t n = page.flushed.load();
    progress now = page.slot[n % 2];
    if (read_progress(s) != now || !log.lines().empty()) _exit(writer_found_other_values);
    char c = 1;
    (void)!::write(ready_fd, &c, 1);
    close(ready_fd);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
        const progress next = play_a_frame(now, rng);
        page.slot[(n + 1) % 2] = next;
        page.in_flight.store(n + 1);
        for (std::size_t k = 0; k < key_count; ++k)
            if (next[k] != now[k]) s.write(progress_keys[k], next[k]);
        const bool saving = s.dirty();
        s.flush();
        if (s.dirty()) _exit(writer_save_failed);
        page.flushed.store(++n);
        if (saving) page.saves.fetch_add(1);
        now = next;
    }
    _exit(writer_timed_out);
}

// Hundreds of writer processes in turn, each killed at a random moment, most of them in
// the middle of a save. After each kill the file must open cleanly and hold, as a whole,
// either the last save the writer finished or the one it was making; and no level reached
// or vehicle bought is ever lost. The writes and delays come from a fixed seed;
// HR_STORE_KILL_SEED=N draws others.
TEST_F(settings_store, killed_writer_leaves_the_last_or_the_next_save_and_never_loses_progress) {
    const test::random_seed drawn = test::seed_from_env("STORE_KILL");
    const unsigned seed = drawn.value;
    SCOPED_TRACE(drawn.replay);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delay_us(0, 12000);
    constexpr int rounds = 300;

    // A kill tests what the process leaves behind, which the page cache keeps on any file
    // system; kept in memory, thousands of saves fit in the few seconds of the test.
    std::optional<support::temp_folder> in_memory;
    try {
        in_memory.emplace("hr-store-kill", "/dev/shm");
        file_ = in_memory->path() / "data" / "store.json";
    } catch (const std::runtime_error&) {
    }

    void* mem = mmap(nullptr, sizeof(writer_page), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    std::unique_ptr<void, void (*)(void*)> unmap(mem, [](void* p) { munmap(p, sizeof(writer_page)); });
    auto& page = *new (mem) writer_page{};
    const pid_t parent = getpid();
    progress reached{};  // the file of the round before
    int killed_in_flight = 0, in_flight_landed = 0;

    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            run_writer(file_, page, seed, round, ready[1], parent);
        }
        // An assertion that returns early must not leave the writer running.
        std::unique_ptr<pid_t, void (*)(pid_t*)> reaper(&child, [](pid_t* p) {
            if (kill(*p, SIGKILL) == 0) waitpid(*p, nullptr, 0);
        });
        close(ready[1]);
        char c = 0;
        const bool started = ::read(ready[0], &c, 1) == 1;
        close(ready[0]);
        if (started) std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        (void)reaper.release();  // reaped: nothing is left to kill
        ASSERT_TRUE(started && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own with exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << " ("
            << writer_found_other_values << ": the file was not the last accepted save, " << writer_save_failed
            << ": a save failed)";

        const std::uint64_t done = page.flushed.load(), going = page.in_flight.load();
        ASSERT_TRUE(going == done || going == done + 1) << done << " " << going;
        engine::diagnostic_log log;
        log.set_echo(false);
        engine::settings_store s(file_, log);
        ASSERT_TRUE(log.lines().empty()) << log.lines()[0];
        ASSERT_TRUE(kept_aside().empty());
        for (auto& [key, v] : s.values())
            ASSERT_NE(std::find(std::begin(progress_keys), std::end(progress_keys), key), std::end(progress_keys))
                << "a key nobody wrote: " << key;
        const progress got = read_progress(s);
        const progress& before = page.slot[done % 2];
        const progress& after = page.slot[going % 2];
        ASSERT_TRUE(got == before || got == after)
            << "file:      " << show(got) << "\nlast save: " << show(before) << "\nin flight: " << show(after);
        for (std::size_t k : {k_c, k_levels, k_levelss, k_cars, k_carss})
            EXPECT_GE(got[k], reached[k]) << progress_keys[k] << " went down";
        EXPECT_GE(got[k_coins], 0);
        reached = got;

        if (going != done) {
            ++killed_in_flight;
            if (got != before) ++in_flight_landed;
        }
        // The next writer resumes from what the file holds.
        const std::uint64_t kept = got == before ? done : going;
        page.flushed.store(kept);
        page.in_flight.store(kept);
    }
    // Kills between two saves would prove nothing about a save cut short.
    EXPECT_GT(killed_in_flight, 0);
    RecordProperty("rounds", rounds);
    RecordProperty("saves", static_cast<int>(page.saves.load()));
    RecordProperty("killed_in_flight", killed_in_flight);
    RecordProperty("in_flight_landed", in_flight_landed);
}

}  // namespace
