// The developer log: kept in memory for the scenario checks, echoed to stderr and, when a
// file is open, appended there line by line so a crash loses at most the line in flight.
#include "engine/diagnostic_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <system_error>

namespace engine {

diagnostic_log::~diagnostic_log() {
    if (fd_ >= 0) ::close(fd_);
}

void diagnostic_log::open_file(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // O_NONBLOCK keeps a pipe planted at the name from holding up the start.
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    std::string refusal;
    if (fd < 0) {
        refusal = errno == ELOOP ? "it is a symbolic link" : std::generic_category().message(errno);
    } else if (struct stat st{}; ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        refusal = "it is not a regular file";
        ::close(fd);
        fd = -1;
    }
    std::lock_guard lock(mutex_);
    if (fd < 0) {
        std::cerr << "diagnostic log: cannot open " << file.string() << " (" << refusal
                  << "), logging to memory only\n";
        return;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

void diagnostic_log::set_echo(bool to_stderr) {
    std::lock_guard lock(mutex_);
    echo_ = to_stderr;
}

void diagnostic_log::write(std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
    if (fd_ >= 0) {
        // One write per line, so lines of a log shared by mistake never interleave.
        std::string out(line);
        out += '\n';
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(fd_, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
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
