// Reading and rewriting settings.json.
#include "app/desktop/settings_file.h"

#include <fstream>
#include <system_error>

namespace desktop {

// Keeps single values in one JSON file and holds no copy in memory: text() and set() both start
// from read(), so they see what is on disk at that moment. An absent or malformed file reads as an
// empty object. set() changes its key in that fresh copy, writes the result beside the old file
// and renames it into place.
nlohmann::json settings_file::read() const {
    if (file_.empty()) return nlohmann::json::object();
    std::ifstream in(file_, std::ios::binary);
    if (!in) return nlohmann::json::object();
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    return j.is_object() ? j : nlohmann::json::object();
}

std::optional<std::string> settings_file::text(const std::string& key) const {
    const nlohmann::json j = read();
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool settings_file::set(const std::string& key, const nlohmann::json& value, std::string& error) const {
    if (file_.empty()) {
        error = "no config folder (neither XDG_CONFIG_HOME nor HOME is set)";
        return false;
    }
    nlohmann::json j = read();
    j[key] = value;
    std::error_code ec;
    // A failure here is not checked on its own; it shows when the stream below cannot be written.
    std::filesystem::create_directories(file_.parent_path(), ec);
    const std::filesystem::path tmp = file_.string() + ".new";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump(2) << "\n";
        if (!out.flush()) {
            error = "cannot write " + tmp.string();
            return false;
        }
    }
    std::filesystem::rename(tmp, file_, ec);
    if (ec) {
        // Built before the clean-up, because remove() overwrites ec.
        error = "cannot replace " + file_.string() + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace desktop
