// The heavyroute executable (or another program of the tests) started from a test with a chosen environment and its output
// caught: run() waits for it, start() leaves it running for the test to signal.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace program {

struct outcome {
    int exit_code = -1;  // when it exited
    int signal = 0;      // when a signal ended it
    std::string output;  // stdout and stderr together
};

class process {
public:
    // `env` entries replace or, with a null value, remove variables of the test's own
    // environment. The output goes to `output_file`.
    process(const std::vector<std::string>& args, const std::map<std::string, const char*>& env,
            std::filesystem::path output_file, const std::string& program = HR_HEAVYROUTE_EXE)
        : output_(std::move(output_file)) {
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (!env.count(v.substr(0, v.find('=')))) vars.push_back(v);
        }
        for (auto& [name, value] : env)
            if (value) vars.push_back(name + "=" + value);
        std::vector<char*> envp, argv;
        for (auto& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
        envp.push_back(nullptr);
        std::string exe = program;
        argv.push_back(exe.data());
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);

        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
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
    outcome wait() {
        if (pid_ > 0 && !waited_) {
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            record(status);
        }
        std::ifstream in(output_);
        std::ostringstream s;
        s << in.rdbuf();
        result_.output = s.str();
        return result_;
    }

private:
    void record(int status) {
        waited_ = true;
        if (WIFEXITED(status)) result_.exit_code = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
    }

    std::filesystem::path output_;
    pid_t pid_ = -1;
    bool waited_ = false;
    outcome result_;
};

inline outcome run(const std::vector<std::string>& args, const std::map<std::string, const char*>& env,
                   const std::filesystem::path& output_file, const std::string& program = HR_HEAVYROUTE_EXE) {
    process p(args, env, output_file, program);
    return p.wait();
}

}  // namespace program
