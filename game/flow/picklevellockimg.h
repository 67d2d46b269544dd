// The lock images of the pick-mode level panel: hides the locks of the levels the
// player has opened ("levels" in the store), once, when the panel is first shown.
#pragma once

#include "engine/type_registry.h"
#include "game/flow/levellockimg.h"
#include "game/flow/store_keys.h"

class picklevellockimg : public levellockimg {
public:
    picklevellockimg() : levellockimg(store_keys::pick_levels) {}

    static void describe(engine::type_builder<picklevellockimg>& t);
};
