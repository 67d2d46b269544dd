// The player's key bindings: which keys drive, work the cab and run the client. Kept in a
// small text file in the data dir that the player may edit, one action a line:
//
//   # heavyroute controls
//   steer_left = Left, A
//   horn = H
//
// Keys are SDL key names ("Left", "A", "Space", "Escape", "F1"). Actions the file leaves
// out keep their default keys. A file that cannot be read as a whole (an unknown action,
// an unknown key, a line without "=") is not used: the defaults apply and the message
// says which line is wrong.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace desktop {

enum class action {
    steer_left,
    steer_right,
    throttle,
    brake,
    engine,
    forward,
    reverse,
    horn,
    left_indicator,
    right_indicator,
    headlights,
    mirror,
    seat_belt,
    announcement,
    camera,
    control_scheme,
    brake_sound,
    respawn,
    door,
    toll_pay,
    toll_video,
    pause,
    help,
    fullscreen,
    screenshot,
    captions,
    settings,
};

struct action_info {
    action id;
    const char* name;         // in the file
    const char* description;  // in the help overlay
    std::vector<std::string> defaults;
};
const std::vector<action_info>& all_actions();
const action_info& info(action a);

class input_bindings {
public:
    input_bindings();  // the defaults
    const std::vector<std::string>& keys(action a) const { return keys_.at(a); }
    void set(action a, std::vector<std::string> keys) { keys_[a] = std::move(keys); }
    // The actions bound to a key name (case-insensitive).
    std::vector<action> actions_for(const std::string& key) const;

    std::string to_text() const;
    // Reads the file's text over the defaults. False, with `error` saying why, leaves the
    // bindings at the defaults.
    bool from_text(const std::string& text, const std::function<bool(const std::string&)>& key_known,
                   std::string& error);

    // The file in the data dir: written with the defaults when missing.
    static std::filesystem::path file_in(const std::filesystem::path& data_dir);
    bool load(const std::filesystem::path& file, const std::function<bool(const std::string&)>& key_known,
              std::string& error);
    bool save(const std::filesystem::path& file) const;

    bool operator==(const input_bindings& o) const { return keys_ == o.keys_; }

private:
    std::map<action, std::vector<std::string>> keys_;
};

}  // namespace desktop
