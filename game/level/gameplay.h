// The level controller of the driving scene "gameplay", on the player's vehicle object.
// Only the flag shared with the main menu is here so far: the rest of the controller
// (set-up, per-step update, cab handlers, trigger rules, outcome) is built on top.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/type_registry.h"

class gameplay : public engine::component {
public:
    // 0 after a level's set-up, 1 after its menu button: the menu then requests banners.
    static inline std::int32_t ad_count = 0;

    static void describe(engine::type_builder<gameplay>& t);
};
