// Scratch folders and the thread that removes them on a stopping signal. A signal
// handler could not remove a folder tree safely (nothing it may call allocates), so the
// signals are blocked everywhere and taken with sigwait() by a thread of their own.
#include "app/headless/scratch_folder.h"

#include <pthread.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace headless {

namespace {

std::mutex& folders_mutex() {
    static std::mutex m;
    return m;
}

std::vector<std::filesystem::path>& folders() {
    static std::vector<std::filesystem::path> v;
    return v;
}

constexpr int stopping_signals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

scratch_folder::scratch_folder(const std::string& kind) {
    std::string tmpl = (std::filesystem::temp_directory_path() / ("heavyroute-" + kind + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = tmpl;
    std::lock_guard lock(folders_mutex());
    folders().push_back(path_);
}

std::filesystem::path scratch_folder::for_run(const std::string& kind, const std::filesystem::path& players_dir,
                                              std::optional<scratch_folder>& scratch) {
    if (!players_dir.empty()) return players_dir;
    try {
        return scratch.emplace(kind).path();
    } catch (const std::exception& e) {
        std::cerr << "heavyroute: " << e.what() << "\n";
        return {};
    }
}

scratch_folder::~scratch_folder() {
    {
        std::lock_guard lock(folders_mutex());
        auto& v = folders();
        v.erase(std::remove(v.begin(), v.end(), path_), v.end());
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void scratch_folder::remove_on_signals() {
#if HR_NO_THREADS
    // The web build has no thread to wait for signals with (nor signals from a page).
    return;
#endif
    static std::once_flag once;
    std::call_once(once, [] {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : stopping_signals) {
            struct sigaction old {};
            if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;  // nohup and friends
            sigaddset(&set, sig);
        }
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        std::thread([set] {
            int sig = 0;
            while (sigwait(&set, &sig) != 0) {
            }
            {
                std::lock_guard lock(folders_mutex());
                // The run goes on meanwhile and may put a file back into a folder being
                // removed; a second pass takes it.
                for (int pass = 0; pass < 2; ++pass)
                    for (auto& f : folders()) {
                        std::error_code ec;
                        std::filesystem::remove_all(f, ec);
                    }
            }
            signal(sig, SIG_DFL);
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, sig);
            pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
            raise(sig);
        }).detach();
    });
}

}  // namespace headless
