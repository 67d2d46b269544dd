// Rumble strips: each time the vehicle it rides on drives onto a "rock" volume the
// phone gives a short tick and the rumble sound starts again.
#pragma once

#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/type_registry.h"
#include "platform/haptics_player.h"

class whel : public engine::component {
public:
    engine::audio_source* v_sound = nullptr;
    platform::haptics_player* sb = nullptr;

    static void describe(engine::type_builder<whel>& t);

protected:
    void trigger_entered(engine::object& other) override;
};
