// The developer log: kept in memory for the scenario checks, echoed to stderr and, when a
// file is open, appended there line by line so a crash loses at most the line in flight.
#include "engine/diagnostic_log.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <system_error>

namespace engine {

void diagnostic_log::open_file(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::out | std::ios::app);
    std::lock_guard lock(mutex_);
    if (!out) {
        std::cerr << "diagnostic log: cannot open " << file.string() << ", logging to memory only\n";
        return;
    }
    file_ = std::move(out);
}

void diagnostic_log::set_echo(bool to_stderr) {
    std::lock_guard lock(mutex_);
    echo_ = to_stderr;
}

void diagnostic_log::write(std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
    if (file_.is_open()) {
        file_ << line << '\n';
        file_.flush();
    }
    if (echo_) std::cerr << line << '\n';
}

std::vector<std::string> diagnostic_log::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool diagnostic_log::contains(std::string_view line) const {
    std::lock_guard lock(mutex_);
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

std::string one_line(std::string_view s, std::size_t max_bytes, bool escape_non_ascii) {
    std::string out;
    for (unsigned char c : s) {
        if (out.size() >= max_bytes) return out + "...";
        if (c < 0x20 || c == 0x7f || (escape_non_ascii && c > 0x7f)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace engine
