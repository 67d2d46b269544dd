// Level progress only ever grows: replaying an early level leaves later ones open.
#include "game/flow/levellock.h"

#include <cstdint>

#include "engine/runtime.h"
#include "engine/settings_store.h"
#include "game/flow/mainmanu.h"

void levellock::describe(engine::type_builder<levellock>&) {}

void levellock::on_enable() {
    const char* key = nullptr;
    std::int32_t level = 0;
    if (mainmanu::formode == 1) {
        key = "levels";
        level = mainmanu::pk_levelno;
    } else if (mainmanu::formode == 2) {
        key = "levelss";
        level = mainmanu::pr_levelno;
    } else {
        return;
    }
    auto& store = rt().store();
    if (store.read(key) < level + 1) store.write(key, level + 1);
}

HR_COMPONENT(levellock)
