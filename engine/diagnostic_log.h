// The developer log of a run: lines for whoever debugs the game, never shown to players.
// Advert events arrive on the advertising package's own thread, so every member is safe
// to call from any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class diagnostic_log {
public:
    // Appends to `file` from now on (earlier lines of this run are not copied there).
    // A log that cannot be opened must not stop the game: it says so once on stderr. A
    // link or anything else that is not a regular file at that name is never written
    // through.
    void open_file(const std::filesystem::path& file);
    diagnostic_log() = default;
    ~diagnostic_log();
    diagnostic_log(const diagnostic_log&) = delete;
    diagnostic_log& operator=(const diagnostic_log&) = delete;
    void set_echo(bool to_stderr);
    void write(std::string_view line);
    std::vector<std::string> lines() const;
    bool contains(std::string_view line) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    int fd_ = -1;
    bool echo_ = true;
};

// Text from a file or from outside the game made fit for one log line: control bytes
// (and, when asked, bytes beyond ASCII) shown as \xNN, and cut with "..." once the result
// reaches `max_bytes`, so a hostile file can neither break the log's lines nor flood it.
std::string one_line(std::string_view s, std::size_t max_bytes = std::string_view::npos, bool escape_non_ascii = false);

}  // namespace engine
