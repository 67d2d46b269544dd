// The data folder a run keeps the saved game and the log in, claimed for the life of
// the run: made private (mode 0700) when it is new, refused when someone else could plant
// files in it, and locked, so that a second game on the same folder stops before it reads
// or writes anything there instead of saving over the first one's progress.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class data_folder {
public:
    enum class refusal { none, in_use, unsafe };

    // The folder, made if missing, checked and locked; nullptr with `why` and `error`
    // set when it cannot be used.
    static std::unique_ptr<data_folder> claim(const std::filesystem::path& dir, refusal& why, std::string& error);
    ~data_folder();
    data_folder(const data_folder&) = delete;
    data_folder& operator=(const data_folder&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    static constexpr const char* lock_name = "heavyroute.lock";

private:
    data_folder(std::filesystem::path dir, int fd) : dir_(std::move(dir)), lock_fd_(fd) {}

    std::filesystem::path dir_;
    int lock_fd_;  // holds the flock; closing it releases the folder
};

}  // namespace engine
