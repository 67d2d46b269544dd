// The lock images of a level panel.
#include "game/flow/levellockimg.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/settings_store.h"

void levellockimg::start() {
    // 11 means level 10 was completed: every lock is open, as with 10.
    unlock(std::min<std::int32_t>(rt().store().read(progress_key_), 10));
}

void levellockimg::unlock(std::int32_t a) {
    for (std::int32_t j = 1; j < a && j < static_cast<std::int32_t>(levels.size()); ++j) levels[j]->set_active(false);
}
