// The persistent settings store: 32-bit integers by key (coins, owned vehicles, level
// progress, cab toggles), kept in one small JSON file in the data directory. A key that
// was never written reads 0. The file is replaced atomically, so a crash or a power cut
// leaves either the old or the new contents, never a mix.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class diagnostic_log;

class settings_store {
public:
    // Loads `file` if it exists. A file that cannot be read is moved aside (never
    // overwritten) and the store starts empty.
    settings_store(std::filesystem::path file, diagnostic_log& log);

    std::int32_t read(std::string_view key) const;
    void write(std::string_view key, std::int32_t value);
    // Called by the engine at the end of every frame; does nothing unless a write changed
    // something. A failed save keeps the store dirty, so the next frame tries again.
    void flush();
    bool dirty() const { return dirty_; }

    const std::map<std::string, std::int32_t, std::less<>>& values() const { return values_; }
    const std::filesystem::path& file() const { return file_; }

private:
    void load();
    void keep_aside(const std::string& reason);
    bool save(std::string& error);

    std::filesystem::path file_;
    diagnostic_log& log_;
    std::map<std::string, std::int32_t, std::less<>> values_;
    bool dirty_ = false;
    bool failing_ = false;    // inside a streak of failed saves, already reported
    bool read_only_ = false;  // an unreadable file could not be moved aside: never replace it
};

}  // namespace engine
