// The door at the stop. The level controller holds the bus at the stop and makes the
// door button usable; pressing it opens the door, lets the passengers board for a few
// seconds and then lays the arrival volume around the standing bus, which completes the
// level.
#pragma once

#include <vector>

#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/type_registry.h"

class busdoor : public engine::component {
public:
    engine::audio_source* door_sound = nullptr;
    // The doors' closing, once the passengers are in.
    engine::audio_source* close_sound = nullptr;
    // The door prompt: it falls silent once the door opens.
    engine::audio_source* prompt = nullptr;
    // Shown while the passengers board: the open doorway they go in by.
    engine::object* boarding = nullptr;
    // The "arrive" volume, inactive until the passengers are in.
    engine::object* arrive = nullptr;
    engine::object* vehicle = nullptr;
    // Hints that have done their work once the door opens (the arrow at the button).
    std::vector<engine::object*> hide;
    // The vehicle's door leaves: enabled when the door opens, each closing again on its
    // own clip before the vehicle moves on.
    std::vector<engine::animator*> doors;
    float boarding_time = 4.0f;

    void opendoor();

    static void describe(engine::type_builder<busdoor>& t);

private:
    engine::sequence loadboarding();
    bool open_ = false;
};
