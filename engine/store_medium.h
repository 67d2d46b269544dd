// Where the settings store's text is kept between runs. The store itself only parses,
// checks and decides when to save; a medium reads and replaces the text as a whole. The
// desktop keeps it in a file of the data folder (store_file); a browser build can keep it
// in its local storage behind the same four calls.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

class store_medium {
public:
    enum class found { nothing, text, unreadable, unknown };
    struct reading {
        found what = found::nothing;
        std::string text;    // found::text
        std::string reason;  // found::unreadable or found::unknown: why, for the log
    };

    virtual ~store_medium() = default;

    // The saved text, if it is there and no longer than `max_bytes`. `unreadable` means
    // something is in the way that keep_aside() must move before anything is saved;
    // `unknown` that the medium could not even look.
    virtual reading read(std::size_t max_bytes) = 0;
    // Moves what read() found unreadable out of the way, never destroying it. `where`
    // names the place it went (or would have gone, on failure).
    virtual bool keep_aside(std::string& where, std::string& error) = 0;
    // Replaces the saved text as a whole: afterwards, or after a crash at any moment, the
    // medium holds either the old text or the new one.
    virtual bool replace(const std::string& text, std::string& error) = 0;
    // The medium in log lines and notices, as in a file's path.
    virtual std::string name() const = 0;
};

}  // namespace engine
