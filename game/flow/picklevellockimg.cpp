// Pick-mode lock images.
#include "game/flow/picklevellockimg.h"

#include <algorithm>

#include "engine/runtime.h"
#include "engine/settings_store.h"

void picklevellockimg::describe(engine::type_builder<picklevellockimg>& t) {
    t.field("levels", &picklevellockimg::levels);
}

void picklevellockimg::start() {
    // 11 means level 10 was completed: every lock is open, as with 10.
    unlock(std::min<std::int32_t>(rt().store().read("levels"), 10));
}

void picklevellockimg::unlock(std::int32_t a) {
    for (std::int32_t j = 1; j < a && j < static_cast<std::int32_t>(levels.size()); ++j) levels[j]->set_active(false);
}

HR_COMPONENT(picklevellockimg)
