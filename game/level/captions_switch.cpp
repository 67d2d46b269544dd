// The captions switch and the rule for when captions show.
#include "game/level/captions_switch.h"

#include "engine/button.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/settings_store.h"

namespace {
constexpr std::int32_t chosen_on = 1, chosen_off = 2;
}

// The default case takes in 0 and any unexpected number in the store, so a damaged value acts as
// no choice made.
bool captions_switch::captions_on(engine::runtime& rt, bool sound_output) {
    switch (rt.store().read(store_key)) {
        case chosen_on:
            return true;
        case chosen_off:
            return false;
        default:
            return !sound_output;
    }
}

void captions_switch::choose(engine::runtime& rt, bool on) { rt.store().write(store_key, on ? chosen_on : chosen_off); }

void captions_switch::toggle() {
    // Flips what the player sees, not the stored number. With 0 stored and no sound heard the
    // captions show, so the first press writes 2; with sound heard it writes 1.
    choose(rt(), !captions_on(rt(), sound_output));
    show_state();
}

void captions_switch::on_enable() { show_state(); }

// Every frame: the client's own key flips the same choice while the panel shows.
void captions_switch::update() { show_state(); }

void captions_switch::show_state() {
    // The label is worked out from the store each time, so a choice made elsewhere through
    // choose() appears at the next update.
    if (auto* b = owner().get_component<engine::button>())
        b->label = captions_on(rt(), sound_output) ? on_label : off_label;
}

void captions_switch::describe(engine::type_builder<captions_switch>& t) {
    t.field("on_label", &captions_switch::on_label);
    t.field("off_label", &captions_switch::off_label);
    t.field("sound_output", &captions_switch::sound_output);
    t.method("toggle", &captions_switch::toggle);
}

HR_COMPONENT(captions_switch)
