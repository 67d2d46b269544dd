// The player's preferences on this machine: settings.json in the config folder
// ($XDG_CONFIG_HOME/heavyroute, else ~/.config/heavyroute, beside deployment.json), a JSON
// object of keys such as "quality". Several parts of the client keep their own keys in
// it, so a write reads the file again, changes its one key and keeps every other key as
// it was, and replaces the file whole so that a crash never leaves half of it.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace desktop {

class settings_file {
public:
    // The player's file is player_settings::default_path(), beside the deployment's.
    explicit settings_file(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& path() const { return file_; }
    // The text value of a key; nothing when the file, the key or a text there is missing
    // (a file that is not a JSON object reads as empty).
    std::optional<std::string> text(const std::string& key) const;
    // Sets one key; false with a message when the file cannot be written. A file that
    // does not hold a JSON object is replaced by one holding just this key.
    bool set(const std::string& key, const nlohmann::json& value, std::string& error) const;

private:
    nlohmann::json read() const;
    std::filesystem::path file_;
};

}  // namespace desktop
