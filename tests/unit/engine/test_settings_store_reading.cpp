// Reading the settings store when what lies at its place is hostile: something that is
// not a file, a file far too large, numbers at the edges of the integer types, keys made
// to garble the log. Each is kept aside under its own name, the store starts empty, and
// the one log line names the file and the fault.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/diagnostic_log.h"
#include "engine/settings_store.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder, and the store path in it does not exist until the test
// puts something there.
class settings_store_reading : public ::testing::Test {
protected:
    void SetUp() override { file_ = root_ / "store.json"; }
    // Passing 0 to rfind lets a match start only at the front of the name, so store.json itself is
    // not counted.
    std::vector<fs::path> kept_aside() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(root_))
            if (e.path().filename().string().rfind("store.json.corrupt-", 0) == 0) out.push_back(e.path());
        return out;
    }
    // Must stay declared before root_, whose initializer calls temp_.path(); members are built in
    // declaration order.
    support::temp_folder temp_{"hr-store-read"};
    fs::path root_ = temp_.path(), file_;
};

TEST_F(settings_store_reading, what_is_not_a_store_file_is_kept_aside_unread) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* reason;
    } cases[] = {
        {"folder", [](const fs::path& f) { fs::create_directory(f); }, "not a regular file"},
        {"device that never ends", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "not a regular file"},
        {"pipe no one writes to", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); },
         "not a regular file"},
        {"file of gigabytes",
         [](const fs::path& f) {
             // The file must exist before resize_file can stretch it. The cast comes before the
             // shift because 8 << 30, which is 8 GiB, does not fit a 32-bit int.
             std::ofstream(f) << "{\"coins\": 5}";
             fs::resize_file(f, std::uintmax_t(8) << 30);  // sparse: no disk space taken
         },
         "larger than"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, so the count of one below belongs to this case
        // alone. remove_all is needed for the folder, and it removes a symlink without following
        // it.
        for (auto& p : kept_aside()) fs::remove_all(p);
        c.make(file_);
        // Taken before the store moves the entry, and without following links, so /dev/zero's link
        // is compared as a link.
        const auto kind = fs::symlink_status(file_).type();
        engine::diagnostic_log log;
        log.set_echo(false);
        engine::settings_store s(file_, log);
        EXPECT_TRUE(s.values().empty());
        EXPECT_FALSE(fs::exists(fs::symlink_status(file_)));
        const auto aside = kept_aside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fs::symlink_status(aside[0]).type(), kind);
        ASSERT_EQ(log.lines().size(), 1u);
        // The match stops before the closing bracket, since "larger than" is only the start of its
        // reason.
        EXPECT_NE(log.lines()[0].find(file_.string() + " could not be read (" + c.reason), std::string::npos)
            << log.lines()[0];
    }
}

TEST_F(settings_store_reading, bad_values_and_keys_are_named_on_one_short_line) {
    // In the control character case the JSON escapes decode to a real newline and escape byte,
    // expected in the log as \x0A and \x1B. The key of 100000 letters is expected cut to 64 and
    // three dots.
    const struct {
        const char* what;
        std::string text;
        std::string reason;
    } cases[] = {
        {"two to the 63", R"({"coins": 9223372036854775808})", "\"coins\" is not a 32-bit integer"},
        {"largest 64-bit unsigned", R"({"coins": 18446744073709551615})", "\"coins\" is not a 32-bit integer"},
        {"smallest 64-bit integer", R"({"coins": -9223372036854775808})", "\"coins\" is not a 32-bit integer"},
        {"below the smallest 64-bit integer", R"({"coins": -9223372036854775809})",
         "\"coins\" is not a 32-bit integer"},
        {"control characters in the key", "{\"co\\nins\\u001b[2J\": \"x\"}",
         "\"co\\x0Ains\\x1B[2J\" is not a 32-bit integer"},
        {"key of a hundred kilobytes", "{\"" + std::string(100000, 'k') + "\": null}",
         "\"" + std::string(64, 'k') + "...\" is not a 32-bit integer"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& p : kept_aside()) fs::remove_all(p);
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the store reads it.
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << c.text;
        engine::diagnostic_log log;
        log.set_echo(false);
        engine::settings_store s(file_, log);
        EXPECT_TRUE(s.values().empty());
        EXPECT_EQ(kept_aside().size(), 1u);
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string line = log.lines()[0];
        // Here the closing bracket is matched too, so nothing may follow the reason inside the
        // brackets.
        EXPECT_NE(line.find(file_.string() + " could not be read (" + c.reason + ")"), std::string::npos)
            << line.substr(0, 300);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_LT(line.size(), 400u);
    }
}

}  // namespace
