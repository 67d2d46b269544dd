// The in-game settings panel (Dear ImGui): steering sensitivity and help, minimap
// orientation, camera smoothing, graphics quality, UI scale, captions, sound volume and
// the keys. Rebinding goes as on a console: press the action's button, then the key
// (Escape gives up); a key that another action also uses is shown beside both. The
// panel edits the values it is given and says what changed; the client applies, stores
// settings.json and writes controls.txt.
#pragma once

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

    // Draws the panel when open; `captions_on` is shown and flipped through the result.
    int draw(player_settings& s, input_bindings& b, bool captions_on, ImFont* font, float scale);

    // The other actions that share a key of `a`, as "horn, pause", or "".
    static std::string conflicts(const input_bindings& b, action a);

    std::string message;  // shown at the top: a bad settings or key file, a failed write

private:
    bool open_ = false;
    std::optional<action> waiting_;
};

}  // namespace desktop
