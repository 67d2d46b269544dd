// The heavyroute executable (or another program of the tests) started from a test with
// its arguments, a chosen environment and working folder, and its output and exit caught:
// run() waits for it, a process left running may be signalled by the test first. Past its
// time limit the program is killed, so a hung program fails its test with what it said
// instead of running into the test runner's timeout.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace program {

struct outcome {
    int exit_code = -1;      // when it exited
    int signal = 0;          // when a signal ended it
    bool timed_out = false;  // killed at its time limit
    std::string output;      // stdout and stderr together, in the order written

    // The exit status as a shell gives it: 128 + N for a program ended by signal N.
    int status() const { return signal ? 128 + signal : exit_code; }
};

struct options {
    // Entries replace or, with a null value, remove variables of the test's own environment.
    std::map<std::string, const char*> env;
    std::filesystem::path working_dir;  // the test's own when empty
    std::chrono::seconds time_limit{110};
    // The output is also written here when given, for a test to read while it runs.
    std::filesystem::path output_file;
    std::string program = HR_HEAVYROUTE_EXE;

    options& with_env(std::map<std::string, const char*> e) {
        env = std::move(e);
        return *this;
    }
    options& in(std::filesystem::path dir) {
        working_dir = std::move(dir);
        return *this;
    }
    options& limit(std::chrono::seconds s) {
        time_limit = s;
        return *this;
    }
    options& of(std::string exe) {
        program = std::move(exe);
        return *this;
    }
};

// A command line of the tests' own tables split at its spaces; its words hold none.
inline std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

class process {
public:
    process(const std::vector<std::string>& args, options opts) : opts_(std::move(opts)) {
        started_ = std::chrono::steady_clock::now();
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (!opts_.env.count(v.substr(0, v.find('=')))) vars.push_back(v);
        }
        for (auto& [name, value] : opts_.env)
            if (value) vars.push_back(name + "=" + value);
        std::vector<char*> envp, argv;
        for (auto& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
        envp.push_back(nullptr);
        std::string exe = opts_.program;
        argv.push_back(exe.data());
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);

        if (opts_.output_file.empty())
            out_fd_ = memfd_create("program-output", MFD_CLOEXEC);
        else
            out_fd_ = open(opts_.output_file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out_fd_ < 0) return;

        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out_fd_, 1);
        posix_spawn_file_actions_adddup2(&fa, out_fd_, 2);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        if (!opts_.working_dir.empty()) posix_spawn_file_actions_addchdir_np(&fa, opts_.working_dir.c_str());
        // The stopping signals as a terminal would deliver them, whatever the test runner
        // ignores or blocks.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t def, none;
        sigemptyset(&def);
        sigemptyset(&none);
        for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&def, s);
        posix_spawnattr_setsigdefault(&attr, &def);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        if (posix_spawn(&pid_, exe.c_str(), &fa, &attr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        posix_spawnattr_destroy(&attr);
    }
    ~process() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_fd_ >= 0) close(out_fd_);
    }
    process(const process&) = delete;
    process& operator=(const process&) = delete;

    pid_t pid() const { return pid_; }
    bool running() {
        if (pid_ <= 0 || waited_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == 0) return true;
        record(status);
        return false;
    }
    // Waits for the end, or kills the program at its time limit.
    outcome wait() {
        if (pid_ > 0 && !waited_) {
            const auto deadline = started_ + opts_.time_limit;
            while (running() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!waited_) {
                kill(pid_, SIGKILL);
                result_.timed_out = true;
                int status = 0;
                while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
                }
                record(status);
            }
        }
        result_.output.clear();
        if (out_fd_ >= 0) {
            char buf[4096];
            off_t at = 0;
            for (ssize_t n; (n = pread(out_fd_, buf, sizeof buf, at)) > 0; at += n) result_.output.append(buf, n);
        }
        return result_;
    }

private:
    void record(int status) {
        waited_ = true;
        if (WIFEXITED(status)) result_.exit_code = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
    }

    options opts_;
    std::chrono::steady_clock::time_point started_;
    int out_fd_ = -1;
    pid_t pid_ = -1;
    bool waited_ = false;
    outcome result_;
};

inline outcome run(const std::vector<std::string>& args, options opts = {}) {
    process p(args, std::move(opts));
    return p.wait();
}

}  // namespace program
