// The completion reward.
#include "game/flow/reward.h"

#include <string>

#include "engine/runtime.h"
#include "engine/settings_store.h"
#include "game/flow/store_keys.h"
#include "game/flow/stored_progress.h"

// Adds the completion coins to the stored balance, which update reads back each frame, so the text
// follows whatever changes the balance.
void reward::describe(engine::type_builder<reward>& t) { t.field("txt", &reward::txt); }

void reward::on_enable() { add_stored(rt().store(), store_keys::coins, 500); }

void reward::update() {
    txt->value = std::to_string(rt().store().read(store_keys::coins));
    txt->set_enabled(true);
}

HR_COMPONENT(reward)
