// The data folder, mirrored into local storage.
#include "app/web/saved_folder.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "app/web/page.h"

namespace web {
namespace {

const std::string key_prefix = "data/";
// The log grows all run and is of no use to a later one; it stays in memory.
bool kept(const std::string& name) { return name.find('/') == std::string::npos && name != "heavyroute.log"; }

// An empty file counts as read, with empty text: streaming nothing marks `s` as failed, not `in`.
bool read_file(const std::filesystem::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return !in.bad();
}

}  // namespace

bool saved_folder::restore(std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) {
        error = "cannot make " + dir_.string() + ": " + ec.message();
        return false;
    }
    for (const std::string& key : storage_keys()) {
        // rfind() from position 0 is a starts-with test; keys outside "data/", such as the
        // settings store's, are passed over.
        if (key.rfind(key_prefix, 0) != 0) continue;
        const std::string name = key.substr(key_prefix.size());
        // A name becomes a path inside dir_, so names with a slash, "." and ".." are skipped, as
        // is the log.
        if (name.empty() || !kept(name) || name == "." || name == "..") continue;
        auto text = storage_get(key);
        if (!text) continue;
        std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
        out << *text;
        if (!out) {
            error = "cannot restore " + name;
            return false;
        }
        // Remembering the text spares the first sync() from writing back what was just read.
        saved_[name] = *text;
    }
    return true;
}

// Compares a snapshot of the files with saved_. With saved_ holding a and b, and the folder
// holding an unchanged a and a new c, it writes c, leaves a alone and removes the key of b.
void saved_folder::sync() {
    std::map<std::string, std::string> now;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir_, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        // A store's temporary file is on its way to its real name.
        if (!kept(name) || (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)) continue;
        std::string text;
        if (read_file(it->path(), text)) now[name] = std::move(text);
    }
    for (auto& [name, text] : now) {
        auto old = saved_.find(name);
        if (old != saved_.end() && old->second == text) continue;
        // saved_ changes after the write succeeds, so a refused file still differs at the next
        // call and is tried again.
        if (storage_set(key_prefix + name, text))
            saved_[name] = text;
        else
            std::cerr << "heavyroute: the browser's storage refused " << name << " (full or switched off)\n";
    }
    for (auto it = saved_.begin(); it != saved_.end();) {
        if (now.count(it->first)) {
            ++it;
            continue;
        }
        storage_remove(key_prefix + it->first);
        it = saved_.erase(it);
    }
}

}  // namespace web
