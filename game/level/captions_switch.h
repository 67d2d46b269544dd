// The captions switch on the pause panel: a button that turns the captions of the spoken
// prompts on or off, its label showing which. The choice is kept in the saved game
// ("captions": 0 never chosen, 1 on, 2 off); never chosen, the captions show while the
// player hears no sound (no sound device, or the game's sound switched off). Every front
// end reads the same rule through front_end::captions_on().
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/type_registry.h"
#include "game/flow/store_keys.h"

namespace engine {
class runtime;
}

class captions_switch : public engine::component {
public:
    static constexpr const char* store_key = store_keys::captions;

    std::string on_label = "CAPTIONS ON";
    std::string off_label = "CAPTIONS OFF";
    // Whether the player hears the game's sound: a sound device plays it and the game's
    // own sound switch is on. The front end keeps this up to date; headless runs are
    // silent. (Not the listener volume, which the game also turns down on its panels.)
    bool sound_output = false;

    // The button's click.
    void toggle();

    static bool captions_on(engine::runtime& rt, bool sound_output);
    static void choose(engine::runtime& rt, bool on);

    static void describe(engine::type_builder<captions_switch>& t);

protected:
    void on_enable() override;
    void update() override;

private:
    void show_state();
};
