// settings.json: one key rewritten at a time, every other key kept, and the first run's
// choice of the picture preset from its frame times.
#include "app/desktop/settings_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "app/desktop/quality_picker.h"

namespace {

// Tests the desktop's settings file in a fresh temporary folder, then the choice of a picture
// preset from frame times, then the presets' names. The fixture's file() lies one folder down, and
// only write() makes that folder, so a test can also begin with no folder at all. contents()
// parses the file by itself, which lets a test check what is on disk without asking the code under
// test.
class settings_file_test : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hr-settings-test-XXXXXX";
        // mkdtemp changes the array in place and returns a pointer to it. dir_ takes a copy, so it
        // outlives the array.
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void write(const std::string& text) {
        std::filesystem::create_directories(file().parent_path());
        std::ofstream(file()) << text;
    }
    nlohmann::json contents() {
        std::ifstream in(file());
        return nlohmann::json::parse(in);
    }
    std::filesystem::path file() const { return dir_ / "heavyroute" / "settings.json"; }
    std::filesystem::path dir_;
};

TEST_F(settings_file_test, SettingAKeyKeepsEveryOtherKey) {
    write(R"({"steering": "tilt", "volume": 0.5, "quality": "low", "panel": {"open": true}})");
    const desktop::settings_file s(file());
    EXPECT_EQ(s.text("quality"), "low");
    std::string err;
    ASSERT_TRUE(s.set("quality", "high", err)) << err;
    const nlohmann::json j = contents();
    EXPECT_EQ(j["quality"], "high");
    EXPECT_EQ(j["steering"], "tilt");
    EXPECT_EQ(j["volume"], 0.5);
    EXPECT_EQ(j["panel"]["open"], true);
    // A finished save must leave no file with the .new ending beside the settings.
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".new"));
}

TEST_F(settings_file_test, MissingOrBrokenFilesReadAsEmptyAndAreWrittenWhole) {
    struct row {
        const char* name;
        const char* text;  // nullptr: no file at all
    };
    // The last row is valid JSON with a number where a text belongs. It must read as no value,
    // just like a missing or broken file.
    for (const row& r : {row{"no file", nullptr}, row{"cut short", R"({"quality": "lo)"}, row{"an array", "[1, 2]"},
                         row{"quality not a text", R"({"quality": 3})"}}) {
        SCOPED_TRACE(r.name);
        // The folder goes as well as the file, so in the first row set() has to create both.
        std::filesystem::remove_all(dir_ / "heavyroute");
        if (r.text) write(r.text);
        const desktop::settings_file s(file());
        EXPECT_FALSE(s.text("quality").has_value());
        std::string err;
        ASSERT_TRUE(s.set("quality", "low", err)) << err;
        // The same object gives the value it has just written, so it need not be made again after
        // a save.
        EXPECT_EQ(s.text("quality"), "low");
    }
}

TEST_F(settings_file_test, AnUnwritableFolderIsReported) {
    write("{}");
    // A file where the folder should be.
    const desktop::settings_file s(dir_ / "heavyroute" / "settings.json" / "settings.json");
    std::string err;
    // settings.json is a regular file here, so no folder can be made under that name, whatever
    // rights the test runs with.
    EXPECT_FALSE(s.set("quality", "low", err));
    EXPECT_FALSE(err.empty());
    // An empty path is refused with a return value and not with an exception.
    EXPECT_FALSE(desktop::settings_file({}).set("quality", "low", err));
}

TEST(quality_picker, ChoosesFromTheMedianOfBusyFramesAfterTheFirstOnes) {
    using desktop::quality_picker;
    struct row {
        const char* name;
        double seconds;  // every timed frame
        desktop::render_quality expected;
    };
    // The middle row fixes the edge: 0.012 seconds per frame still gives high. Every timed frame
    // in a row has the same length, so the median is that length.
    for (const row& r : {row{"fast", 0.008, desktop::render_quality::high}, row{"at the budget", 0.012, desktop::render_quality::high},
                         row{"slow", 0.02, desktop::render_quality::low}}) {
        SCOPED_TRACE(r.name);
        quality_picker p;
        // Quiet frames (a menu) and the slow first frames of a scene do not count.
        for (int i = 0; i < 500; ++i) EXPECT_FALSE(p.frame(1.0, quality_picker::busy_draws - 1));
        // One draw fewer than busy_draws was quiet, while exactly busy_draws is busy and uses up
        // the skipped frames. At 1.0 second each, these would pull the fast row towards low if
        // they were counted.
        for (int i = 0; i < quality_picker::skipped; ++i) EXPECT_FALSE(p.frame(1.0, quality_picker::busy_draws));
        std::optional<desktop::render_quality> chosen;
        // The loop stops at the first choice and allows no more than `timed` frames, so a picker
        // that needs one more fails the check below.
        for (int i = 0; i < quality_picker::timed && !chosen; ++i) chosen = p.frame(r.seconds, 40);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, r.expected);
        EXPECT_TRUE(p.done());
        // The choice is given once, and frames after it return nothing.
        EXPECT_FALSE(p.frame(r.seconds, 40));
    }
}

TEST(render_quality, NamesReadBackAndNothingElseIsAccepted) {
    for (auto q : {desktop::render_quality::low, desktop::render_quality::high}) {
        desktop::render_quality back{};
        ASSERT_TRUE(desktop::parse_quality(desktop::quality_name(q), back));
        EXPECT_EQ(back, q);
    }
    // Starts as high so that the last check can show a refused name leaves the caller's value
    // alone. "Low" and "high " show that case and trailing spaces count.
    desktop::render_quality q = desktop::render_quality::high;
    for (const char* bad : {"", "Low", "medium", "high "}) EXPECT_FALSE(desktop::parse_quality(bad, q)) << bad;
    EXPECT_EQ(q, desktop::render_quality::high);
}

}  // namespace
