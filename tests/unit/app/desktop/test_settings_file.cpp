// settings.json: one key rewritten at a time, every other key kept, and the first run's
// choice of the picture preset from its frame times.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "app/desktop/quality_picker.h"
#include "app/desktop/settings_file.h"
#include "support/temp_folder.h"

namespace {

// Rewrites single keys of a JSON settings file on disk, then tests the picker that chooses a
// picture preset from frame times and the conversion of preset names. The file tests share a
// fixture that writes the starting text and parses the result independently of the class under
// test. The picker is fed frame by frame until it gives its one answer.
class settings_file : public ::testing::Test {
protected:
    void write(const std::string& text) {
        std::filesystem::create_directories(file().parent_path());
        std::ofstream(file()) << text;
    }
    nlohmann::json contents() {
        std::ifstream in(file());
        return nlohmann::json::parse(in);
    }
    std::filesystem::path file() const { return dir_ / "heavyroute" / "settings.json"; }
    support::temp_folder temp_{"hr-settings-test"};
    std::filesystem::path dir_ = temp_.path();
};

TEST_F(settings_file, setting_a_key_keeps_every_other_key) {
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
    // A successful write may not leave a file with the .new suffix beside the settings.
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".new"));
}

TEST_F(settings_file, missing_or_broken_files_read_as_empty_and_are_written_whole) {
    struct row {
        const char* name;
        const char* text;  // nullptr: no file at all
    };
    // The last row is valid JSON with the wrong type under the key: it reads as absent, and set
    // replaces the number with text.
    for (const row& r : {row{"no file", nullptr}, row{"cut short", R"({"quality": "lo)"}, row{"an array", "[1, 2]"},
                         row{"quality not a text", R"({"quality": 3})"}}) {
        SCOPED_TRACE(r.name);
        // Each row starts without the folder, so the row with no file also proves that set creates
        // it.
        std::filesystem::remove_all(dir_ / "heavyroute");
        if (r.text) write(r.text);
        const desktop::settings_file s(file());
        EXPECT_FALSE(s.text("quality").has_value());
        std::string err;
        ASSERT_TRUE(s.set("quality", "low", err)) << err;
        // The same object sees the new value without being built again.
        EXPECT_EQ(s.text("quality"), "low");
    }
}

TEST_F(settings_file, an_unwritable_folder_is_reported) {
    // This makes settings.json a regular file, so the path below, which uses it as a folder, can't
    // be created.
    write("{}");
    // A file where the folder should be.
    const desktop::settings_file s(dir_ / "heavyroute" / "settings.json" / "settings.json");
    std::string err;
    EXPECT_FALSE(s.set("quality", "low", err));
    EXPECT_FALSE(err.empty());
    // An empty path fails too. Only the result is checked, as err still holds the text of the
    // previous failure.
    EXPECT_FALSE(desktop::settings_file({}).set("quality", "low", err));
}

TEST(settings_file_quality_picker, chooses_from_the_median_of_busy_frames_after_the_first_ones) {
    using desktop::quality_picker;
    struct row {
        const char* name;
        double seconds;  // every timed frame
        desktop::render_quality expected;
    };
    // A frame time equal to the budget still earns the high preset; only a slower one drops to
    // low.
    for (const row& r :
         {row{"fast", 0.008, desktop::render_quality::high}, row{"at the budget", 0.012, desktop::render_quality::high},
          row{"slow", 0.02, desktop::render_quality::low}}) {
        SCOPED_TRACE(r.name);
        quality_picker p;
        // Quiet frames (a menu) and the slow first frames of a scene do not count.
        for (int i = 0; i < 500; ++i) EXPECT_FALSE(p.frame(1.0, quality_picker::busy_draws - 1));
        // These frames are busy enough to count but fall in the skipped stretch. At a full second
        // each, they would spoil the fast row if they were timed.
        for (int i = 0; i < quality_picker::skipped; ++i) EXPECT_FALSE(p.frame(1.0, quality_picker::busy_draws));
        std::optional<desktop::render_quality> chosen;
        // Every timed frame has the same length, so the median is that length. The loop ends at
        // the first answer, which must come within the timed number of frames.
        for (int i = 0; i < quality_picker::timed && !chosen; ++i) chosen = p.frame(r.seconds, 40);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, r.expected);
        EXPECT_TRUE(p.done());
        // The choice is handed out once; later frames return nothing.
        EXPECT_FALSE(p.frame(r.seconds, 40));
    }
}

TEST(settings_file_render_quality, names_read_back_and_nothing_else_is_accepted) {
    for (auto q : {desktop::render_quality::low, desktop::render_quality::high}) {
        desktop::render_quality back{};
        ASSERT_TRUE(desktop::parse_quality(desktop::quality_name(q), back));
        EXPECT_EQ(back, q);
    }
    desktop::render_quality q = desktop::render_quality::high;
    for (const char* bad : {"", "Low", "medium", "high "}) EXPECT_FALSE(desktop::parse_quality(bad, q)) << bad;
    // A rejected name leaves the output as it was, so a caller keeps its earlier value.
    EXPECT_EQ(q, desktop::render_quality::high);
}

}  // namespace
