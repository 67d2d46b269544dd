// The settings of one deployment of the game: the web pages the menu opens, the
// advertising identifiers, the behaviour of the simulated advertising network. The
// shipped file (assets/config/deployment.json) holds them all; an operator's file
// ($XDG_CONFIG_HOME/heavyroute/deployment.json) may replace any of them, key by key.
// Either file may be broken or written by someone hostile: a fault costs a log line and
// the value (or the file), never the game, and the shipped values stand in.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class diagnostic_log;
class runtime;
}  // namespace engine

namespace app {

class deployment_config {
public:
    static constexpr std::size_t max_file_bytes = 64 * 1024;
    static constexpr std::size_t max_value_bytes = 2048;

    deployment_config() = default;
    // Reads the shipped file, then the override on top (an empty path: no override).
    // A missing override is normal and not logged.
    deployment_config(const std::filesystem::path& shipped, const std::filesystem::path& override_file,
                      engine::diagnostic_log& log);

    // Text values; "" when the key is absent from both files.
    std::string text(std::string_view key) const;
    // Keys ending in "_url" hold web addresses; only absolute http:// and https://
    // addresses are kept, so this is one of those or "".
    std::string url(std::string_view key) const { return text(key); }
    double number(std::string_view key, double fallback) const;
    bool flag(std::string_view key, bool fallback) const;
    bool has(std::string_view key) const;

    // $XDG_CONFIG_HOME/heavyroute/deployment.json when that is an absolute path, else
    // ~/.config/heavyroute/deployment.json; empty when neither can be formed.
    static std::filesystem::path default_override_path();

private:
    using layer = std::map<std::string, nlohmann::json, std::less<>>;
    // The value of the key, from the override when it has one of the wanted type.
    const nlohmann::json* find(std::string_view key, nlohmann::json::value_t type) const;
    layer read_layer(const std::filesystem::path& file, bool missing_is_fault);

    layer shipped_;
    layer override_;
    engine::diagnostic_log* log_ = nullptr;
    std::string shipped_name_, override_name_;
};

// The deployment settings of a run: assets/config/deployment.json, with the operator's
// override on top. Headless runs (scenarios, the autopilot) leave the override out so
// that they behave the same on every machine.
deployment_config read_deployment_config(engine::runtime& rt);

}  // namespace app
