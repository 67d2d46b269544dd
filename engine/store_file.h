// The settings store's text in a file of the data folder. Nothing here follows a link:
// the file is opened without following one, and a save goes through a temporary file
// created exclusively under a fresh name, synced, then renamed over the file, so a link
// planted at any name in the folder is never written through.
#pragma once

#include <filesystem>

#include "engine/store_medium.h"

namespace engine {

class store_file : public store_medium {
public:
    explicit store_file(std::filesystem::path file);

    reading read(std::size_t max_bytes) override;
    bool keep_aside(std::string& where, std::string& error) override;
    bool replace(const std::string& text, std::string& error) override;
    std::string name() const override { return file_.string(); }

    // The temporary files of saves cut short by a crash ("store.json.tmp-XXXXXX").
    // Only for a folder no other game is using (the data folder's lock is held).
    void remove_leftovers() const;

private:
    std::filesystem::path file_;
};

}  // namespace engine
