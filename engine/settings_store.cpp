// Loading and saving of the settings store. Saving writes <file>.tmp, syncs it, renames
// it over the file and syncs the directory, which is what makes the replacement survive
// a crash. A player's coins are worth more than a clean start, so an unreadable file is
// renamed aside for inspection instead of being overwritten.
#include "engine/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/diagnostic_log.h"

namespace engine {

namespace {

std::string errno_text(int err) { return std::generic_category().message(err); }

// The store holds a few dozen small numbers. A file far larger is not the store, and read
// whole it could take all the memory there is.
constexpr std::uintmax_t max_file_bytes = 4u << 20;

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

}  // namespace

settings_store::settings_store(std::filesystem::path file, diagnostic_log& log) : file_(std::move(file)), log_(log) {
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
    std::error_code ec;
    auto st = std::filesystem::status(file_, ec);
    if (ec || !std::filesystem::exists(st)) {
        if (ec && ec != std::errc::no_such_file_or_directory)
            log_.write("settings store: cannot look at " + file_.string() + " (" + ec.message() + "); starting empty");
        return;
    }
    if (!std::filesystem::is_regular_file(st)) {
        keep_aside("not a regular file");
        return;
    }
    if (auto size = std::filesystem::file_size(file_, ec); !ec && size > max_file_bytes) {
        keep_aside("larger than " + std::to_string(max_file_bytes >> 20) + " MB");
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    if (!in.is_open()) {
        keep_aside("cannot open it: " + errno_text(errno));
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        keep_aside("read error");
        return;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        keep_aside(text.str().empty() ? "empty file" : "not valid JSON at byte " + std::to_string(e.byte));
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
    const std::string base = file_.string() + ".corrupt-" + utc_stamp();
    std::filesystem::path aside = base;
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n)
        aside = base + "-" + std::to_string(n);
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        read_only_ = true;
        log_.write("settings store: " + file_.string() + " could not be read (" + reason + ") nor kept as " +
                   aside.string() + " (" + ec.message() + "); starting empty, nothing will be saved this run");
        return;
    }
    log_.write("settings store: " + file_.string() + " could not be read (" + reason + "); kept as " + aside.string() +
               ", starting empty");
}

void settings_store::flush() {
    if (!dirty_ || read_only_) return;
    std::string error;
    if (save(error)) {
        dirty_ = false;
        failing_ = false;
        return;
    }
    if (!failing_)
        log_.write("settings store: could not save " + file_.string() + " (" + error +
                   "); kept the previous file, will retry");
    failing_ = true;
}

bool settings_store::save(std::string& error) {
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, v] : values_) doc[key] = v;
    const std::string text = doc.dump(2) + "\n";

    const std::filesystem::path dir = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "creating " + dir.string() + ": " + ec.message();
        return false;
    }

    const std::filesystem::path tmp = file_.string() + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "creating " + tmp.string() + ": " + errno_text(errno);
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
        error = step + tmp.string() + ": " + errno_text(err);
        ::unlink(tmp.c_str());
        return false;
    }
    sync_directory(dir);
    return true;
}

}  // namespace engine
