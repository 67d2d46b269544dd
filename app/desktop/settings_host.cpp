// Applying and storing the player's settings.
#include "app/desktop/settings_host.h"

#include <iostream>

#include "app/desktop/audio_player.h"
#include "app/desktop/input_actions.h"
#include "app/desktop/minimap_overlay.h"
#include "app/desktop/ui_layer.h"
#include "engine/runtime.h"
#include "game/front_end.h"
#include "platform/follow_camera.h"
#include "platform/settings_opener.h"

namespace desktop {

// Ties the settings panel to the game. key() and draw() feed the panel, which edits settings_ in
// place and a copy of the bindings, and the change bits it returns decide what gets stored.
// apply() pushes settings_ out to the input, minimap, cameras, sound and UI scale, so an edit made
// in draw() takes hold at the next apply(). load() sets the two paths that later saves use; an
// empty path turns that saving off.
void settings_host::load(const std::filesystem::path& settings_file, const std::filesystem::path& keys_file) {
    settings_file_ = settings_file;
    keys_file_ = keys_file;
    std::string msg;
    if (!settings_file_.empty() && !settings_.load(settings_file_, msg)) {
        panel_.message = msg;
        std::cerr << "heavyroute: " << msg << "\n";
    }
}

void settings_host::store() {
    if (settings_file_.empty()) return;
    std::string msg;
    if (!settings_.save(settings_file_, msg)) {
        panel_.message = msg;
        std::cerr << "heavyroute: " << msg << "\n";
    } else {
        panel_.message.clear();
    }
}

void settings_host::open(engine::runtime& rt, input_actions& input, bool pause) {
    panel_.set_open(true);
    // The panel takes the keys from now on: none stays held behind it.
    input.release_all(rt);
    // Opened while driving: the level waits, as it does for the pause panel.
    if (pause) input_actions::pause_level(rt);
}

bool settings_host::key(const std::string& name, bool down, bool repeat, engine::runtime& rt, input_actions& input) {
    // Comes first, so that while a key is being bound even the settings key goes to the panel
    // instead of closing it. Releases and repeats are swallowed without ending the wait.
    if (panel_.waiting()) {
        if (!down || repeat) return true;
        // The panel edits a copy, which reaches the input only when the keys bit comes back;
        // Escape therefore leaves the bindings alone.
        input_bindings b = input.bindings();
        if (panel_.take_key(name, b) & settings_panel::keys) {
            input.set_bindings(b);
            if (!keys_file_.empty() && !b.save(keys_file_))
                panel_.message = keys_file_.string() + ": cannot be written";
        }
        return true;
    }
    bool settings_key = false;
    for (action a : input.bindings().actions_for(name)) settings_key = settings_key || a == action::settings;
    if (settings_key) {
        if (down && !repeat) {
            if (panel_.is_open())
                panel_.set_open(false);
            else
                open(rt, input, true);
        }
        return true;
    }
    if (panel_.is_open() && name == "Escape" && down) {
        panel_.set_open(false);
        return true;
    }
    return panel_.is_open();
}

void settings_host::apply(engine::runtime& rt, input_actions& input, minimap_overlay& map, audio_player* audio) {
    input.set_handling(settings_.steer_sensitivity, settings_.steering_help);
    map.set_heading_up(settings_.minimap_heading_up);
    // Looked up on each call, so a camera that has appeared since the last one gets the value too.
    for (auto* c : rt.find_all<platform::follow_camera>()) c->smoothing = settings_.camera_smoothing;
    if (audio) audio->set_volume(settings_.volume);
    set_ui_scale_factor(settings_.ui_scale);
}

void settings_host::draw(engine::runtime& rt, input_actions& input, bool captions_on, ImFont* font, float scale) {
    // A gear button pressed since the last frame.
    const int asked = platform::settings_opener::requests_in(rt);
    // A rise in the count means a new request: with 2 seen and 3 asked, the panel opens. At -1
    // there is no baseline yet, so that frame only records the count.
    if (openers_seen_ >= 0 && asked > openers_seen_) open(rt, input, false);
    openers_seen_ = asked;
    if (!panel_.is_open()) return;
    input_bindings b = input.bindings();
    const int changed = panel_.draw(settings_, b, captions_on, font, scale);
    if (changed & settings_panel::settings) store();
    // The panel reports just the flip, so the new value is the opposite of the one it was shown.
    if (changed & settings_panel::captions) front_end::choose_captions(rt, !captions_on);
    if (changed & settings_panel::keys) {
        input.set_bindings(b);
        if (!keys_file_.empty() && !b.save(keys_file_)) panel_.message = keys_file_.string() + ": cannot be written";
    }
}

}  // namespace desktop
