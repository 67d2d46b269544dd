// The in-game settings panel (Dear ImGui): steering sensitivity and help, minimap
// orientation, camera smoothing, graphics quality, UI scale, captions, sound volume and
// the keys. Rebinding goes as on a console: press the action's button, then the key
// (Escape gives up); a key that another action also uses is shown beside both. The
// panel edits the values it is given and says what changed; the client applies, stores
// settings.json and writes controls.txt.
//
// Sized for touch (the browser's), its controls are a finger high, Close and Default keys
// come first, and the whole panel scrolls with a drag where no control is.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "app/desktop/input_bindings.h"
#include "app/desktop/player_settings.h"

struct ImFont;

namespace desktop {

class settings_panel {
public:
    enum change : int { none = 0, settings = 1, keys = 2, captions = 4 };

    bool is_open() const { return open_; }
    void set_open(bool on) {
        open_ = on;
        waiting_.reset();
    }
    // The action's button was pressed: its new key comes next.
    void choose(action a) { waiting_ = a; }
    // Waiting for the key of an action.
    bool waiting() const { return waiting_.has_value(); }
    // A key pressed while waiting: binds it (Escape cancels). Returns the change made.
    int take_key(const std::string& key_name, input_bindings& b);

    void set_touch(bool on) { touch_ = on; }
    // Draws the panel when open; `captions_on` is shown and flipped through the result.
    int draw(player_settings& s, input_bindings& b, bool captions_on, ImFont* font, float scale);
    // Where the last frame drew the panel ("panel") and its controls ("low", "high",
    // "close", ...), in screen points, as {min x, min y, max x, max y}; for tests.
    bool rect_of(const std::string& name, float out[4]) const;

    // The other actions that share a key of `a`, as "horn, pause", or "".
    static std::string conflicts(const input_bindings& b, action a);

    std::string message;  // shown at the top: a bad settings or key file, a failed write

private:
    void mark(const char* name);

    bool open_ = false;
    bool touch_ = false;
    bool drag_scrolls_ = false;  // the pointer went down on the bare panel
    std::optional<action> waiting_;
    struct box {
        float v[4];
    };
    std::map<std::string, box> drawn_;
};

}  // namespace desktop
