// Reading and writing the player's settings file.
#include "app/desktop/player_settings.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/common/deployment_config.h"

namespace desktop {

namespace {

// Moves the settings between memory and a JSON file: load() reads and parses the text and hands it
// to from_json(), which checks each value, and save() writes what to_json() gives. Both report
// through a message that starts empty. Keys outside this list are held in others_ and written
// back. A new setting needs its key here as well as in to_json() and from_json().
const char* const known_keys[] = {"steer_sensitivity", "steering_help", "minimap", "camera_smoothing",
                                  "quality",           "ui_scale",      "volume"};

void note(std::string& message, const std::string& what) {
    if (!message.empty()) message += "; ";
    message += what;
}

// A missing key or a bad value leaves `out` as it was; both ends of the range are allowed. The
// finite check matters because NaN compares false with both limits and would pass as in range.
void number(const nlohmann::json& j, const char* key, float lo, float hi, float& out, std::string& message) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo || it->get<double>() > hi) {
        std::ostringstream m;
        m << "\"" << key << "\" must be a number from " << lo << " to " << hi;
        note(message, m.str());
        return;
    }
    out = float(it->get<double>());
}

// Two decimals are all a slider gives; the file reads better without float noise.
double tidy(float v) { return std::round(double(v) * 100.0) / 100.0; }

}  // namespace

nlohmann::json player_settings::to_json() const {
    // The kept keys go in first, so a setting of the same name overwrites them.
    nlohmann::json j = others_;
    j["steer_sensitivity"] = tidy(steer_sensitivity);
    j["steering_help"] = steering_help;
    j["minimap"] = minimap_heading_up ? "heading_up" : "north_up";
    j["camera_smoothing"] = tidy(camera_smoothing);
    j["quality"] = quality;
    j["ui_scale"] = tidy(ui_scale);
    j["volume"] = tidy(volume);
    return j;
}

void player_settings::from_json(const nlohmann::json& j, std::string& message) {
    if (!j.is_object()) {
        note(message, "not a JSON object");
        return;
    }
    // Replaced, not merged: unknown keys from an earlier read are dropped, while a known setting
    // missing from `j` keeps its present value.
    others_ = nlohmann::json::object();
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : known_keys) known = known || it.key() == k;
        if (!known) others_[it.key()] = it.value();
    }
    number(j, "steer_sensitivity", 0.5f, 2.0f, steer_sensitivity, message);
    number(j, "camera_smoothing", 0.0f, 1.0f, camera_smoothing, message);
    number(j, "ui_scale", 0.75f, 1.0f, ui_scale, message);
    number(j, "volume", 0.0f, 1.0f, volume, message);
    if (auto it = j.find("steering_help"); it != j.end()) {
        if (it->is_boolean())
            steering_help = it->get<bool>();
        else
            note(message, "\"steering_help\" must be true or false");
    }
    if (auto it = j.find("minimap"); it != j.end()) {
        // Comparing a JSON value of another kind with a string gives false rather than throwing,
        // so a number here ends in the message, and get<std::string>() for the quality below meets
        // only strings.
        if (*it == "north_up" || *it == "heading_up")
            minimap_heading_up = *it == "heading_up";
        else
            note(message, "\"minimap\" must be \"north_up\" or \"heading_up\"");
    }
    if (auto it = j.find("quality"); it != j.end()) {
        if (*it == "low" || *it == "high")
            quality = it->get<std::string>();
        else
            note(message, "\"quality\" must be \"low\" or \"high\"");
    }
}

bool player_settings::load(const std::filesystem::path& file, std::string& message) {
    // The reset comes before anything can fail, so each early return leaves plain defaults.
    message.clear();
    *this = player_settings{};
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) return true;
    const auto size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) {
        message = file.string() + ": cannot be read; the default settings are used";
        return false;
    }
    // Tested before the text is read into memory; a file of exactly 65536 bytes is still accepted.
    if (size > max_file_bytes) {
        message = file.string() + ": larger than 64 KiB; the default settings are used";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last argument turns exceptions off: malformed text gives a discarded value, tested next.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        message = file.string() + ": not a JSON object; the default settings are used";
        return false;
    }
    std::string faults;
    from_json(j, faults);
    if (faults.empty()) return true;
    // True because of the reset above: from_json() itself only leaves a rejected setting
    // unchanged.
    message = file.string() + ": " + faults + "; those settings are at their defaults";
    return false;
}

bool player_settings::save(const std::filesystem::path& file, std::string& message) const {
    message.clear();
    if (file.empty()) {
        message = "no config folder for the settings";
        return false;
    }
    std::error_code ec;
    // A failure here is not tested separately: without the folder the file below cannot be opened,
    // and that is reported.
    std::filesystem::create_directories(file.parent_path(), ec);
    // Beside the target, so the rename stays within one folder; the process id keeps two running
    // clients from writing the same temporary file.
    const std::filesystem::path tmp = file.string() + ".tmp-" + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << to_json().dump(2) << "\n";
        // Pushes buffered text out first, so a failed write, such as on a full disk, shows in the
        // stream's state before the old file is replaced.
        out.flush();
        if (!out) {
            std::filesystem::remove(tmp, ec);
            message = file.string() + ": cannot be written";
            return false;
        }
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        message = file.string() + ": cannot be written";
        return false;
    }
    return true;
}

std::filesystem::path player_settings::default_path() {
    const std::filesystem::path deployment = app::deployment_config::default_override_path();
    if (deployment.empty()) return {};
    return deployment.parent_path() / "settings.json";
}

// Compares what would be written: sliders at 0.351 and 0.354 both round to 0.35 and count as
// equal, while a difference in the kept keys counts as a change.
bool player_settings::operator==(const player_settings& o) const { return to_json() == o.to_json(); }

}  // namespace desktop
