// Parsing, checking and saving the settings store's JSON. A failing medium (a full disk,
// a folder taken away) is retried with a growing pause, so that a save synced to disk is
// not attempted sixty times a second, and the player is told while progress is not kept.
#include "engine/settings_store.h"

#include <chrono>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/diagnostic_log.h"
#include "engine/store_file.h"

namespace engine {

namespace {

constexpr double first_backoff = 1, last_backoff = 30;

double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

settings_store::settings_store(std::filesystem::path file, diagnostic_log& log)
    : settings_store(std::make_unique<store_file>(std::move(file)), log) {}

settings_store::settings_store(std::unique_ptr<store_medium> medium, diagnostic_log& log)
    : medium_(std::move(medium)), log_(log), now_(steady_seconds) {
    load();
}

std::int32_t settings_store::read(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void settings_store::write(std::string_view key, std::int32_t value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
        dirty_ = true;
    } else if (it->second != value) {
        it->second = value;
        dirty_ = true;
    }
}

void settings_store::load() {
    auto got = medium_->read(max_bytes);
    if (got.what == store_medium::found::nothing) return;
    if (got.what == store_medium::found::unknown) {
        log_.write("settings store: cannot look at " + name() + " (" + got.reason + "); starting empty");
        return;
    }
    if (got.what == store_medium::found::unreadable) {
        keep_aside(got.reason);
        return;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(got.text);
    } catch (const nlohmann::json::parse_error& e) {
        keep_aside(got.text.empty() ? "empty file" : "not valid JSON at byte " + std::to_string(e.byte));
        return;
    } catch (const nlohmann::json::exception&) {
        // A number too large even for a double ("1e999") is refused by the parser
        // with a range error rather than a syntax one; for the store it is as bad.
        keep_aside("not valid JSON: a number out of range");
        return;
    }
    if (!doc.is_object()) {
        keep_aside("not a JSON object");
        return;
    }
    std::map<std::string, std::int32_t, std::less<>> loaded;
    for (auto& [key, v] : doc.items()) {
        bool fits = false;
        if (v.is_number_unsigned()) {
            fits = v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
        } else if (v.is_number_integer()) {
            auto i = v.get<std::int64_t>();
            fits = i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max();
        }
        if (!fits) {
            keep_aside("\"" + one_line(key, 64) + "\" is not a 32-bit integer");
            return;
        }
        loaded.emplace(key, static_cast<std::int32_t>(v.get<std::int64_t>()));
    }
    values_ = std::move(loaded);
}

void settings_store::keep_aside(const std::string& reason) {
    std::string aside, error;
    if (!medium_->keep_aside(aside, error)) {
        read_only_ = true;
        log_.write("settings store: " + name() + " could not be read (" + reason + ") nor kept as " + aside + " (" +
                   error + "); starting empty, nothing will be saved this run");
        return;
    }
    log_.write("settings store: " + name() + " could not be read (" + reason + "); kept as " + aside +
               ", starting empty");
}

void settings_store::flush() {
    if (!dirty_ || read_only_) return;
    const double now = now_();
    if (failing_ && now < next_try_) return;
    std::string error;
    if (save(error)) {
        dirty_ = false;
        failing_ = false;
        failure_.clear();
        backoff_ = first_backoff;
        return;
    }
    if (!failing_)
        log_.write("settings store: could not save " + name() + " (" + error + "); kept the previous file, will retry");
    failing_ = true;
    // The player is told the cause ("No space left on device"); the log has the path.
    const auto colon = error.rfind(": ");
    failure_ = colon == std::string::npos ? error : error.substr(colon + 2);
    next_try_ = now + backoff_;
    backoff_ = std::min(backoff_ * 2, last_backoff);
}

bool settings_store::flush_at_exit() {
    if (!dirty_) return true;
    std::string error = "the saved game could not be read nor moved aside";
    if (!read_only_ && save(error)) {
        dirty_ = false;
        failing_ = false;
        failure_.clear();
        return true;
    }
    const std::string line = "progress of this run is lost: it could not be saved to " + name() + " (" + error + ")";
    log_.write("settings store: " + line);
    std::cerr << "heavyroute: " << line << "\n";
    return false;
}

std::string settings_store::not_saving() const {
    if (read_only_ && dirty_) return "the saved game could not be read nor moved aside";
    return failing_ ? failure_ : std::string();
}

bool settings_store::save(std::string& error) {
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, v] : values_) doc[key] = v;
    // Pretty for whoever opens the file; compact when only that fits the read limit.
    std::string text = doc.dump(2) + "\n";
    if (text.size() > max_bytes) text = doc.dump() + "\n";
    if (text.size() > max_bytes) {
        error = "the saved game would be " + std::to_string(text.size()) + " bytes, more than the " +
                std::to_string(max_bytes >> 20) + " MB it is read back with";
        return false;
    }
    return medium_->replace(text, error);
}

}  // namespace engine
