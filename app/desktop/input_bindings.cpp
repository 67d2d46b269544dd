// Default keys and the bindings file.
#include "app/desktop/input_bindings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/diagnostic_log.h"

namespace desktop {
namespace {

// Keeps the table of actions with their default keys and turns key bindings into text and back.
// The table in all_actions drives the rest: the constructor copies its defaults, to_text writes
// its names and from_text accepts only those names. load checks the path step by step, reads the
// file whole and hands it to from_text, which fills a separate object and replaces this one only
// after the last line has been accepted. Whenever load or from_text fails, the bindings are the
// defaults and the error text says why.
std::string trim(std::string s) {
    auto sp = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), sp));
    s.erase(std::find_if_not(s.rbegin(), s.rend(), sp).base(), s.end());
    return s;
}

// The file holds a few hundred bytes; a limit far above that keeps a file that is not a
// bindings file at all from being read into memory.
constexpr std::uintmax_t max_file_bytes = 1 << 20;
constexpr std::size_t max_quoted = 60;

// A part of the file quoted in a message: control characters and bytes beyond ASCII
// shown as escapes, so that the message stays one readable line, and the length bounded.
std::string quote_of_file(const std::string& s) { return "'" + engine::one_line(s, max_quoted, true) + "'"; }

// The cast to unsigned char matters: a char above 127 may be negative, and std::tolower is
// undefined for such a value.
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The second column is the file format, so renaming an entry makes files with the old name fail as
// an unknown action. The order here is also the order of the lines in the file and of the key
// panel. An enum value without an entry would get no keys, and info and keys would throw for it.
const std::vector<action_info>& all_actions() {
    static const std::vector<action_info> t = {
        {action::steer_left, "steer_left", "steer left", {"Left", "A"}},
        {action::steer_right, "steer_right", "steer right", {"Right", "D"}},
        {action::throttle, "throttle", "accelerate", {"Up", "W"}},
        {action::brake, "brake", "brake", {"Down", "S"}},
        {action::engine, "engine", "engine start / stop", {"E"}},
        {action::forward, "forward", "drive forward", {"F"}},
        {action::reverse, "reverse", "drive in reverse", {"R"}},
        {action::horn, "horn", "horn (hold)", {"H", "Space"}},
        {action::left_indicator, "left_indicator", "left indicator", {"Q"}},
        {action::right_indicator, "right_indicator", "right indicator", {"Z"}},
        {action::headlights, "headlights", "headlights", {"L"}},
        {action::mirror, "mirror", "mirror view", {"M"}},
        {action::seat_belt, "seat_belt", "seat belt", {"B"}},
        {action::announcement, "announcement", "announcement", {"N"}},
        {action::camera, "camera", "switch camera", {"C"}},
        {action::control_scheme, "control_scheme", "control scheme", {"K"}},
        {action::brake_sound, "brake_sound", "brake control", {"X"}},
        {action::respawn, "respawn", "respawn", {"Backspace"}},
        {action::door, "door", "bus door", {"O"}},
        {action::toll_pay, "toll_pay", "toll: pay 100 coins", {"T"}},
        {action::toll_video, "toll_video", "toll: watch a video", {"V"}},
        {action::pause, "pause", "pause", {"Escape", "P"}},
        {action::help, "help", "this help", {"F1"}},
        {action::fullscreen, "fullscreen", "fullscreen", {"F11"}},
        {action::screenshot, "screenshot", "screenshot", {"F12"}},
        {action::captions, "captions", "captions on / off", {"F2"}},
        {action::settings, "settings", "settings", {"F3"}},
    };
    return t;
}

const action_info& info(action a) {
    for (auto& i : all_actions())
        if (i.id == a) return i;
    throw std::out_of_range("unknown action");
}

input_bindings::input_bindings() {
    for (auto& i : all_actions()) keys_[i.id] = i.defaults;
}

// One key may serve several actions; they come back in enum order, since the map is sorted by
// action. A key bound to nothing gives an empty list.
std::vector<action> input_bindings::actions_for(const std::string& key) const {
    std::vector<action> out;
    const std::string k = lower(key);
    for (auto& [a, ks] : keys_)
        for (auto& name : ks)
            if (lower(name) == k) {
                out.push_back(a);
                // One match per action is enough: without the break, keys written as "A, a" would
                // list the action twice.
                break;
            }
    return out;
}

// The text reads back to the same bindings as long as no key name holds a comma or a '#'. An
// action without keys is written as "horn =", which reads back as an empty list.
std::string input_bindings::to_text() const {
    std::ostringstream out;
    out << "# heavyroute controls: action = key, key  (SDL key names; delete this file for the defaults)\n";
    for (auto& i : all_actions()) {
        out << i.name << " =";
        const auto& ks = keys_.at(i.id);
        for (std::size_t n = 0; n < ks.size(); ++n) out << (n ? ", " : " ") << ks[n];
        out << "\n";
    }
    return out.str();
}

// A later line for the same action replaces the earlier one, and a line with nothing after the "="
// leaves the action without keys. With an empty key_known, key names are not checked.
bool input_bindings::from_text(const std::string& text, const std::function<bool(const std::string&)>& key_known,
                               std::string& error) {
    input_bindings read;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Captures the line number by reference, so the message names the line reached when it is
    // called. Blank and comment lines are counted too, which matches what an editor shows.
    auto bad = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        *this = input_bindings();
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        const auto hash = line.find('#');
        // Cut before trimming, so "horn = H  # loud" becomes "horn = H" and a line with only a
        // comment becomes empty.
        if (hash != std::string::npos) line.erase(hash);
        line = trim(line);
        if (line.empty()) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) return bad("expected 'action = key, key', got " + quote_of_file(line));
        const std::string name = trim(line.substr(0, eq));
        const action_info* found = nullptr;
        for (auto& i : all_actions())
            if (name == i.name) found = &i;
        if (!found) return bad("unknown action " + quote_of_file(name));
        std::vector<std::string> ks;
        std::istringstream list(line.substr(eq + 1));
        std::string key;
        while (std::getline(list, key, ',')) {
            key = trim(key);
            // Stray commas are harmless: "A,,D," gives A and D.
            if (key.empty()) continue;
            if (key_known && !key_known(key)) return bad("unknown key " + quote_of_file(key) + " for " + name);
            ks.push_back(key);
        }
        read.keys_[found->id] = ks;
    }
    *this = read;
    error.clear();
    return true;
}

std::filesystem::path input_bindings::file_in(const std::filesystem::path& data_dir) {
    return data_dir / "controls.txt";
}

// A missing file counts as success, because the defaults are then in force.
bool input_bindings::load(const std::filesystem::path& file, const std::function<bool(const std::string&)>& key_known,
                          std::string& error) {
    *this = input_bindings();
    std::error_code ec;
    const auto st = std::filesystem::status(file, ec);
    // status follows links, so a link to nothing looks like a missing file here; symlink_status
    // looks at the link itself and tells the two apart.
    if (!std::filesystem::exists(st)) {
        // A link to nothing is not replaced: writing through it would make a file
        // wherever it points.
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) {
            error = file.string() + ": a link to a file that is not there; using the default keys";
            return false;
        }
        save(file);
        error.clear();
        return true;
    }
    // A folder has no keys, and a device or a pipe would be read without end.
    if (!std::filesystem::is_regular_file(st)) {
        error = file.string() + ": not a file; using the default keys";
        return false;
    }
    // Exactly 1048576 bytes still passes. If the size cannot be found, the check is passed over
    // and opening the file decides.
    if (auto size = std::filesystem::file_size(file, ec); !ec && size > max_file_bytes) {
        error = file.string() + ": larger than " + std::to_string(max_file_bytes >> 20) + " MB; using the default keys";
        return false;
    }
    // Binary mode delivers the bytes unchanged; a carriage return at a line's end is white space
    // to trim and goes there.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read; using the default keys";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (from_text(text.str(), key_known, error)) return true;
    error = file.string() + ": " + error + "; using the default keys";
    return false;
}

// Replaces an existing file. The error from making the folder is not looked at, since without the
// folder the stream fails to open and the result is false.
bool input_bindings::save(const std::filesystem::path& file) const {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file);
    out << to_text();
    return bool(out);
}

}  // namespace desktop
