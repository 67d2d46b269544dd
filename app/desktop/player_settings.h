// The player's own settings on this machine: steering, the minimap, the camera, graphics
// quality, UI scale and sound volume. Kept as a small JSON object in settings.json in the
// config folder ($XDG_CONFIG_HOME/heavyroute, beside an operator's deployment.json),
// never in the saved game, so a new game or a lost save keeps them.
//
//   { "steer_sensitivity": 1.0, "steering_help": true, "minimap": "north_up",
//     "camera_smoothing": 0.35, "quality": "high", "ui_scale": 1.0, "volume": 1.0 }
//
// Keys it does not know (another part of the client's, a newer version's) are kept as
// they are when the file is written again. A file that cannot be read gives a message
// and the defaults; a value out of its range or of the wrong kind gives a message and
// that setting's default, the others stand. Writes go through a temporary file and a
// rename, so a crash leaves the old file or the new one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace desktop {

struct player_settings {
    static constexpr std::size_t max_file_bytes = 64 * 1024;

    float steer_sensitivity = 1.0f;   // 0.5 .. 2: the wheel, joystick and tilt's response
    bool steering_help = true;        // the largest steering angle falls with speed
    bool minimap_heading_up = false;  // false: north up
    float camera_smoothing = 0.35f;   // 0 .. 1 s
    std::string quality = "high";     // "low" or "high"
    float ui_scale = 1.0f;            // 0.75 .. 1: smaller controls, more picture
    float volume = 1.0f;              // 0 .. 1

    // Reads `file`. A missing file is the defaults without a message; otherwise false
    // with `message` saying what was wrong (the settings then hold what could be used).
    bool load(const std::filesystem::path& file, std::string& message);
    bool save(const std::filesystem::path& file, std::string& message) const;

    nlohmann::json to_json() const;
    // Takes what it can from `j`; `message` lists what it could not.
    void from_json(const nlohmann::json& j, std::string& message);

    // $XDG_CONFIG_HOME/heavyroute/settings.json when that is an absolute path, else
    // ~/.config/heavyroute/settings.json; empty when neither can be formed.
    static std::filesystem::path default_path();

    bool operator==(const player_settings& o) const;

private:
    nlohmann::json others_ = nlohmann::json::object();  // keys of others, kept
};

}  // namespace desktop
