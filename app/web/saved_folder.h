// The run's data folder (the key bindings and the log) in the browser's local storage:
// one key a file, "data/<name>". The front end reads and writes its files in memory as on
// the desktop; at start the folder is filled from the keys, and after every frame each
// file that changed is written back to its key in one atomic write, and a file that went
// loses its key. The settings store has its own medium (local_storage_medium).
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace web {

class saved_folder {
public:
    explicit saved_folder(std::filesystem::path dir) : dir_(std::move(dir)) {}
    // Fills the folder from the keys; false with a message when it cannot be made.
    bool restore(std::string& error);
    // Writes back what changed since the last call.
    void sync();
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::map<std::string, std::string> saved_;  // file name -> the text its key holds
};

}  // namespace web
