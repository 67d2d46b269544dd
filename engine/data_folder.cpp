// Claiming the data folder. The lock is an flock on a file in the folder, which the kernel
// drops when the process ends however it ends, so a crash never leaves the folder locked.
// The process id written into the lock file is only there to name the other game.
#include "engine/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

namespace engine {

namespace {

// Claims a folder in a fixed order: make what is missing, check the folder's type, owner and mode,
// open the lock file, lock it, and only then write the process id. The checks come first so that
// no lock file is made in a folder that is refused. On success the open descriptor, and the lock
// with it, passes to the returned object; the failures after the open close it themselves.
std::string errno_text(int err) { return std::generic_category().message(err); }

// mkdir -p with every folder it makes private; folders already there are left as they are.
bool make_private(const std::filesystem::path& dir, std::string& error) {
    std::vector<std::filesystem::path> missing;
    struct stat st {};
    // Climbs until a folder exists: for /a/b/c with only /a there, missing becomes c, b, and the
    // loop below makes them in reverse, b before c.
    for (auto p = dir; !p.empty() && ::stat(p.c_str(), &st) != 0; p = p.parent_path()) {
        if (errno != ENOENT) {
            error = "cannot look at " + p.string() + ": " + errno_text(errno);
            return false;
        }
        missing.push_back(p);
        // The root is its own parent, so the climb would never end there.
        if (p == p.parent_path()) break;
    }
    // EEXIST is accepted because another process may have made the folder since the look above;
    // claim checks the result either way.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot make the data folder " + it->string() + ": " + errno_text(errno);
            return false;
        }
    return true;
}

// Reads at most 31 bytes, so the zeroed buffer stays terminated. An empty or unreadable file gives
// no text, and the message then just names no process.
std::string holder_of(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    long pid = 0;
    if (n > 0 && std::sscanf(buf, "%ld", &pid) == 1 && pid > 0) return " (process " + std::to_string(pid) + ")";
    return {};
}

}  // namespace

std::unique_ptr<data_folder> data_folder::claim(const std::filesystem::path& dir, refusal& why, std::string& error) {
    // Stands for each early return below; only a lock held elsewhere changes it to in_use.
    why = refusal::unsafe;
    if (!make_private(dir, error)) return nullptr;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        error = "cannot look at the data folder " + dir.string() + ": " + errno_text(errno);
        return nullptr;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "the data folder " + dir.string() + " is not a folder";
        return nullptr;
    }
    if (st.st_uid != ::geteuid()) {
        error = "the data folder " + dir.string() + " belongs to another user (uid " + std::to_string(st.st_uid) +
                "); give a folder of your own with --data-dir DIR";
        return nullptr;
    }
    if (st.st_mode & S_IWOTH) {
        char mode[8];
        // The mask drops the file type bits but keeps the sticky bit, so such a folder shows as
        // 1777.
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        error = "the data folder " + dir.string() + " can be written by other users (mode " + mode +
                "); make it private (chmod 700) or give another with --data-dir DIR";
        return nullptr;
    }
    const auto lock_file = dir / lock_name;
    // Opened without O_TRUNC, since the file may hold the running game's process id. O_CLOEXEC
    // matters because an flock lasts while any copy of the descriptor is open: a program started
    // by the game could otherwise keep the folder locked after it ends.
    const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open the lock file " + lock_file.string() + ": " +
                (errno == ELOOP ? std::string("it is a symbolic link") : errno_text(errno));
        return nullptr;
    }
    if (struct stat lst{}; ::fstat(fd, &lst) != 0 || !S_ISREG(lst.st_mode)) {
        ::close(fd);
        error = "the lock file " + lock_file.string() + " is not a regular file";
        return nullptr;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Saved at once, as the calls that build the message may change errno.
        const int err = errno;
        if (err == EWOULDBLOCK) {
            why = refusal::in_use;
            error = "the game is already running with the data folder " + dir.string() + holder_of(fd) +
                    "; close that game first, or give another folder with --data-dir DIR";
        } else {
            error = "cannot lock " + lock_file.string() + ": " + errno_text(err);
        }
        ::close(fd);
        return nullptr;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first so that no digits of a longer, older id remain. A failure is ignored, because
    // the lock does not depend on the text.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    why = refusal::none;
    // The constructor is private, which std::make_unique could not call.
    return std::unique_ptr<data_folder>(new data_folder(dir, fd));
}

data_folder::~data_folder() { ::close(lock_fd_); }

}  // namespace engine
