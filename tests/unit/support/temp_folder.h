// A folder of a test's own under the system's temporary folder ($TMPDIR or /tmp), made
// with a unique name and removed with everything in it when the test is done. With
// HR_KEEP_TEMP set, the folder of a failed test is kept and its path printed, to look at
// what the game left there.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace support {

class temp_folder {
public:
    // `label` starts the folder's name, so a folder left behind says which test made it.
    // `base` is where it is made instead, as /dev/shm for a folder kept in memory.
    explicit temp_folder(const std::string& label = "hr-test",
                         const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::string pattern = (base / (label + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder for " + label);
        path_ = pattern;
    }
    ~temp_folder() {
        if (::testing::Test::HasFailure() && getenv("HR_KEEP_TEMP")) {
            std::fprintf(stderr, "kept the failed test's folder %s\n", path_.c_str());
            return;
        }
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    operator const std::filesystem::path&() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }
    std::string string() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace support
