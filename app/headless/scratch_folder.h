// The throw-away data folder of a headless run (a scenario file, the autopilot, the
// monkey): made private under the temporary directory, removed when the run ends, and
// also when the process is stopped with SIGINT, SIGTERM or SIGHUP, after which the
// process still dies of that signal, as a script expects.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace headless {

class scratch_folder {
public:
    // `kind` names the run in the folder's name: heavyroute-KIND-XXXXXX. Throws
    // std::runtime_error when no folder can be made.
    explicit scratch_folder(const std::string& kind);
    ~scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // A run's data folder: `players_dir` when one is given, else a new scratch folder of
    // `kind`, kept in `scratch`; empty, and said on stderr, when none can be made.
    static std::filesystem::path for_run(const std::string& kind, const std::filesystem::path& players_dir,
                                         std::optional<scratch_folder>& scratch);

    // Takes SIGINT, SIGTERM and SIGHUP off every thread and onto one that removes the
    // scratch folders there are, then lets the signal end the process. Call before any
    // other thread starts; a signal the process was started ignoring stays ignored.
    static void remove_on_signals();

private:
    std::filesystem::path path_;
};

}  // namespace headless
