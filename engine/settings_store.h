// The persistent settings store: 32-bit integers by key (coins, owned vehicles, level
// progress, cab toggles), kept as one small JSON object on a medium (a file of the data
// folder on the desktop). A key that was never written reads 0. The text is replaced as
// a whole, so a crash or a power cut leaves either the old or the new contents, and what
// the store writes it always reads back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/store_medium.h"

namespace engine {

class diagnostic_log;

class settings_store {
public:
    // Loads `file` (a store_file) if it exists. Unreadable contents are moved aside
    // (never overwritten) and the store starts empty.
    settings_store(std::filesystem::path file, diagnostic_log& log);
    settings_store(std::unique_ptr<store_medium> medium, diagnostic_log& log);

    // Larger saved text is not the store, and read whole it could take all the memory
    // there is; the store never writes more.
    static constexpr std::size_t max_bytes = 4u << 20;

    std::int32_t read(std::string_view key) const;
    void write(std::string_view key, std::int32_t value);
    // Called by the engine at the end of every frame; does nothing unless a write changed
    // something. After a failed save the store stays dirty and tries again 1 s later,
    // then after 2, 4, ... up to 30 s between tries.
    void flush();
    // The last try, when the run ends: saves whatever is unsaved, whatever the back-off,
    // and says on stderr when progress is lost.
    bool flush_at_exit();
    bool dirty() const { return dirty_; }
    // Why changes are not reaching the medium, in a few words for the notice the player
    // sees ("No space left on device"; the log has the whole story); empty while every
    // change is saved or about to be.
    std::string not_saving() const;

    // Seconds on a steady clock; the real one unless a test sets its own.
    void set_clock(std::function<double()> now) { now_ = std::move(now); }

    const std::map<std::string, std::int32_t, std::less<>>& values() const { return values_; }
    std::string name() const { return medium_->name(); }

private:
    void load();
    void keep_aside(const std::string& reason);
    bool save(std::string& error);

    std::unique_ptr<store_medium> medium_;
    diagnostic_log& log_;
    std::function<double()> now_;
    std::map<std::string, std::int32_t, std::less<>> values_;
    bool dirty_ = false;
    bool failing_ = false;    // inside a streak of failed saves, already reported
    bool read_only_ = false;  // unreadable contents could not be moved aside: never replace them
    std::string failure_;     // the last failed save's cause, for the player
    double next_try_ = 0;     // while failing, no save before this time
    double backoff_ = 1;      // seconds until the try after the next failure
};

}  // namespace engine
