// The developer log of a run: lines for whoever debugs the game, never shown to players.
// Advert events arrive on the advertising package's own thread, so every member is safe
// to call from any thread.
#pragma once

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class diagnostic_log {
public:
    // Appends to `file` from now on (earlier lines of this run are not copied there).
    // A log that cannot be opened must not stop the game: it says so once on stderr.
    void open_file(const std::filesystem::path& file);
    void set_echo(bool to_stderr);
    void write(std::string_view line);
    std::vector<std::string> lines() const;
    bool contains(std::string_view line) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::ofstream file_;
    bool echo_ = true;
};

}  // namespace engine
