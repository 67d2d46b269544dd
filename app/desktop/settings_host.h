// A front end's side of the player's settings: reads settings.json and keeps it, opens
// the settings panel (F3, or a gear button of the menu or the pause panel), takes the
// keys the panel rebinds, and applies the settings every frame to the input, the
// minimap, the outside camera, the sound and the UI. Changes are written at once:
// settings.json for the settings, controls.txt for the keys. Keys come by the names the
// bindings use, so the desktop (SDL's events) and the browser (the page's) share it.
#pragma once

#include <filesystem>
#include <string>

#include "app/desktop/player_settings.h"
#include "app/desktop/settings_panel.h"

struct ImFont;

namespace engine {
class runtime;
}

namespace desktop {

class input_actions;
class minimap_overlay;
class audio_player;

class settings_host {
public:
    // `settings_file` empty: nothing read or written (tests, pictures).
    void load(const std::filesystem::path& settings_file, const std::filesystem::path& keys_file);
    const player_settings& settings() const { return settings_; }
    // The settings file it keeps; empty when it keeps none (tests, pictures).
    const std::filesystem::path& file() const { return settings_file_; }
    // The picture preset the first run chose, kept with the rest.
    void set_quality(const std::string& quality) {
        settings_.quality = quality;
        store();
    }
    const std::string& message() const { return panel_.message; }
    settings_panel& panel() { return panel_; }

    // A key went down or up (`repeat`: held down): true when the panel took it (a key
    // being bound, F3, any key while the panel is open) and the game must not see it.
    bool key(const std::string& name, bool down, bool repeat, engine::runtime& rt, input_actions& input);
    // Once a frame, before the engine frame.
    void apply(engine::runtime& rt, input_actions& input, minimap_overlay& map, audio_player* audio);
    // Draws the panel; flips captions through `set_captions` when the player asks.
    void draw(engine::runtime& rt, input_actions& input, bool captions_on, ImFont* font, float scale);
    bool captures_pointer() const { return panel_.is_open(); }
    void forget_run() { openers_seen_ = -1; }

private:
    void open(engine::runtime& rt, input_actions& input, bool pause);
    void store();

    player_settings settings_;
    settings_panel panel_;
    std::filesystem::path settings_file_, keys_file_;
    int openers_seen_ = -1;
};

}  // namespace desktop
