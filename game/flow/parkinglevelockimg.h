// The lock images of the parking-mode level panel: hides the locks of the levels the
// player has opened ("levelss" in the store), once, when the panel is first shown.
#pragma once

#include "engine/type_registry.h"
#include "game/flow/levellockimg.h"
#include "game/flow/store_keys.h"

class parkinglevelockimg : public levellockimg {
public:
    parkinglevelockimg() : levellockimg(store_keys::parking_levels) {}

    static void describe(engine::type_builder<parkinglevelockimg>& t);
};
