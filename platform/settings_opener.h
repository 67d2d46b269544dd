// The gear button's handler: asks the front end to open the player's settings panel.
// The game keeps no settings of its own here; the front end counts the requests and
// shows its panel (the desktop client's settings_panel).
#pragma once

#include "engine/component.h"
#include "engine/runtime.h"
#include "engine/type_registry.h"

namespace platform {

class settings_opener : public engine::component {
public:
    void open() { ++requests_; }
    int requests() const { return requests_; }
    // Every request in the run so far, over all openers.
    static int requests_in(engine::runtime& rt);

    static void describe(engine::type_builder<settings_opener>& t);

private:
    int requests_ = 0;
};

}  // namespace platform
