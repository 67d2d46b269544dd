// Level progress only ever grows: replaying an early level leaves later ones open.
#include "game/flow/levellock.h"

#include <cstdint>

#include "engine/runtime.h"
#include "engine/settings_store.h"
#include "game/flow/mainmanu.h"
#include "game/flow/store_keys.h"

// Turns the completed level of the current mode into stored progress that opens the next one,
// taking mode and level from mainmanu's statics.
void levellock::describe(engine::type_builder<levellock>&) {}

void levellock::on_enable() {
    const char* key = nullptr;
    std::int32_t level = 0;
    if (mainmanu::formode == 1) {
        key = store_keys::pick_levels;
        level = mainmanu::pk_levelno;
    } else if (mainmanu::formode == 2) {
        key = store_keys::parking_levels;
        level = mainmanu::pr_levelno;
    } else {
        return;
    }
    auto& store = rt().store();
    // Completing level 3 stores 4; replaying level 2 afterwards offers 3, and the 4 stays.
    if (store.read(key) < level + 1) store.write(key, level + 1);
}

HR_COMPONENT(levellock)
