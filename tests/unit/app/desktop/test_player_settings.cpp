// The player's settings file: what it keeps, what it refuses, and the keys of others it
// leaves alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/desktop/player_settings.h"
#include "support/temp_folder.h"

namespace {

// Loads and saves the settings through a file in a temporary folder, covering a missing file,
// foreign keys, unreadable content and single bad values. The fixture only forms the path; a test
// that needs a file puts its text there first, then loads it and compares the result with a
// default-constructed object. The load's return value and its message are checked together, since
// a load can fail and still deliver usable settings.
class player_settings : public ::testing::Test {
protected:
    void SetUp() override { file_ = dir_ / "heavyroute" / "settings.json"; }
    void write(const std::string& text) {
        std::filesystem::create_directories(file_.parent_path());
        std::ofstream(file_, std::ios::binary) << text;
    }
    support::temp_folder temp_{"hr-settings-test"};
    // dir_ is initialised from temp_, so it must stay declared after it.
    std::filesystem::path dir_ = temp_.path(), file_;
};

TEST_F(player_settings, a_missing_file_is_the_defaults_and_a_save_reads_back) {
    desktop::player_settings s;
    std::string msg;
    // No file counts as success with an empty message, so a first start shows no complaint.
    EXPECT_TRUE(s.load(file_, msg));
    EXPECT_EQ(msg, "");
    EXPECT_EQ(s, desktop::player_settings{});
    s.steer_sensitivity = 1.5f;
    s.steering_help = false;
    s.minimap_heading_up = true;
    s.camera_smoothing = 0.1f;
    s.quality = "low";
    s.ui_scale = 0.9f;
    s.volume = 0.25f;
    // Nothing has created the heavyroute folder yet, so save has to make it.
    ASSERT_TRUE(s.save(file_, msg)) << msg;
    desktop::player_settings back;
    EXPECT_TRUE(back.load(file_, msg)) << msg;
    EXPECT_EQ(back, s);
    EXPECT_FLOAT_EQ(back.volume, 0.25f);
    EXPECT_TRUE(back.minimap_heading_up);
}

TEST_F(player_settings, keys_of_others_survive_a_write) {
    write(R"({"quality": "low", "renderer_shadows": 2, "future": {"a": [1, 2]}, "volume": 0.5})");
    desktop::player_settings s;
    std::string msg;
    ASSERT_TRUE(s.load(file_, msg)) << msg;
    EXPECT_EQ(s.quality, "low");
    s.volume = 0.75f;
    ASSERT_TRUE(s.save(file_, msg));
    // Parsed straight from disk, because load would not show the keys that the settings object has
    // no field for.
    std::ifstream in(file_);
    const auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j.at("renderer_shadows"), 2);
    EXPECT_EQ(j.at("future").at("a"), nlohmann::json::array({1, 2}));
    EXPECT_EQ(j.at("quality"), "low");
    // 0.75 is exact in binary, so the float survives the trip to a double unchanged.
    EXPECT_DOUBLE_EQ(j.at("volume").get<double>(), 0.75);
}

TEST_F(player_settings, a_bad_file_gives_a_message_and_the_defaults) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"{\"volume\": 0.5", "not a JSON object"},
        {"[1, 2, 3]", "not a JSON object"},
        {"", "not a JSON object"},
    };
    for (const auto& c : cases) {
        write(c.text);
        desktop::player_settings s;
        // Moved off its default first, so the comparison below shows that a failed load resets the
        // object and doesn't merely leave it alone.
        s.volume = 0.1f;
        std::string msg;
        EXPECT_FALSE(s.load(file_, msg)) << c.text;
        EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
        EXPECT_NE(msg.find("default"), std::string::npos) << msg;
        EXPECT_EQ(s, desktop::player_settings{}) << c.text;
    }
    // One byte over the limit is enough to be refused, and the message names the limit.
    write(std::string(desktop::player_settings::max_file_bytes + 1, ' '));
    desktop::player_settings s;
    std::string msg;
    EXPECT_FALSE(s.load(file_, msg));
    EXPECT_NE(msg.find("64 KiB"), std::string::npos);
}

TEST_F(player_settings, a_bad_value_costs_that_setting_only) {
    write(R"({"steer_sensitivity": 9, "steering_help": "yes", "minimap": "south_up", "quality": "ultra",
              "ui_scale": 0.9, "volume": -1, "camera_smoothing": 0.2})");
    desktop::player_settings s;
    std::string msg;
    // One bad value makes the load return false, yet the good values from the same file are
    // applied. The message has to name every rejected key, not just the first.
    EXPECT_FALSE(s.load(file_, msg));
    for (const char* key : {"steer_sensitivity", "steering_help", "minimap", "quality", "volume"})
        EXPECT_NE(msg.find(key), std::string::npos) << key << " in: " << msg;
    const desktop::player_settings d;
    EXPECT_EQ(s.steer_sensitivity, d.steer_sensitivity);
    EXPECT_EQ(s.steering_help, d.steering_help);
    EXPECT_EQ(s.quality, d.quality);
    EXPECT_EQ(s.volume, d.volume);
    EXPECT_FLOAT_EQ(s.ui_scale, 0.9f) << "the good ones stand";
    EXPECT_FLOAT_EQ(s.camera_smoothing, 0.2f);
}

}  // namespace
