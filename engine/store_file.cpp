// Reading and replacing the settings store's file. Saving writes a fresh temporary file
// beside it, syncs it, renames it over the file and syncs the folder, which is what makes
// the replacement survive a crash. An unreadable file is renamed aside for inspection:
// a player's coins are worth more than a clean start.
#include "engine/store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace engine {

namespace {

std::string errno_text(int err) { return std::generic_category().message(err); }

std::string utc_stamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%S", &tm);
    return buf;
}

bool write_all(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The directory entry of the rename is only durable once the directory itself is synced.
// Some file systems refuse fsync on a directory; the rename has happened by then, so that
// is not treated as a failed save.
void sync_directory(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

constexpr const char* temp_infix = ".tmp-";

}  // namespace

store_file::store_file(std::filesystem::path file) : file_(std::move(file)) {}

store_medium::reading store_file::read(std::size_t max_bytes) {
    reading r;
    // O_NONBLOCK: a pipe at the file's place must not hang the start until someone writes.
    int fd = ::open(file_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        if (err == ENOENT) return r;
        if (::lstat(file_.c_str(), &st) != 0) {
            r.what = found::unknown;
            r.reason = errno_text(errno);
            return r;
        }
        r.what = found::unreadable;
        r.reason =
            S_ISLNK(st.st_mode) ? "not a regular file but a symbolic link" : "cannot open it: " + errno_text(err);
        return r;
    }
    struct stat st {};
    r.what = found::unreadable;
    if (::fstat(fd, &st) != 0) {
        r.reason = "cannot look at it: " + errno_text(errno);
    } else if (!S_ISREG(st.st_mode)) {
        r.reason = "not a regular file";
    } else if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
        r.reason = "larger than " + std::to_string(max_bytes >> 20) + " MB";
    } else {
        // Read to one byte past the limit, in case the file grew since fstat.
        std::string text(max_bytes + 1, '\0');
        std::size_t got = 0;
        bool failed = false;
        while (got < text.size()) {
            ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (failed) {
            r.reason = "read error";
        } else if (got > max_bytes) {
            r.reason = "larger than " + std::to_string(max_bytes >> 20) + " MB";
        } else {
            text.resize(got);
            r.what = found::text;
            r.text = std::move(text);
        }
    }
    ::close(fd);
    return r;
}

bool store_file::keep_aside(std::string& where, std::string& error) {
    const std::string base = file_.string() + ".corrupt-" + utc_stamp();
    std::filesystem::path aside = base;
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n)
        aside = base + "-" + std::to_string(n);
    where = aside.string();
    // rename() moves a link itself, never what it points to.
    std::filesystem::rename(file_, aside, ec);
    if (ec) error = ec.message();
    return !ec;
}

bool store_file::replace(const std::string& text, std::string& error) {
    const std::filesystem::path dir = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "creating " + dir.string() + ": " + ec.message();
        return false;
    }
    // mkostemp creates the file with O_EXCL, which fails on any name already taken,
    // a link included, and gives it mode 0600.
    std::string tmp = file_.string() + temp_infix + "XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "creating a temporary file in " + dir.string() + ": " + errno_text(errno);
        return false;
    }
    const char* step = nullptr;
    if (!write_all(fd, text))
        step = "writing ";
    else if (::fsync(fd) != 0)
        step = "syncing ";
    int err = step ? errno : 0;
    if (::close(fd) != 0 && !step) {
        step = "closing ";
        err = errno;
    }
    if (!step && ::rename(tmp.c_str(), file_.c_str()) != 0) {
        error = "replacing " + file_.string() + ": " + errno_text(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (step) {
        error = step + tmp + ": " + errno_text(err);
        ::unlink(tmp.c_str());
        return false;
    }
    sync_directory(dir);
    return true;
}

void store_file::remove_leftovers() const {
    const std::string prefix = file_.filename().string() + temp_infix;
    std::error_code ec;
    const std::filesystem::path dir = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.rfind(prefix, 0) != 0) continue;
        // Only files: unlinking a link removes the link, never what it points to.
        const auto kind = std::filesystem::symlink_status(it->path(), ec).type();
        if (kind == std::filesystem::file_type::regular || kind == std::filesystem::file_type::symlink)
            ::unlink(it->path().c_str());
    }
}

}  // namespace engine
