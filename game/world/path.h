// A route point: its marker leaves the minimap once the player's vehicle has reached
// the point's volume, so the minimap always shows the way still ahead.
#pragma once

#include "engine/component.h"
#include "engine/type_registry.h"
#include "platform/minimap_marker.h"

class path : public engine::component {
public:
    platform::minimap_marker* m = nullptr;

    static void describe(engine::type_builder<path>& t);

protected:
    void trigger_entered(engine::object& other) override;
};
