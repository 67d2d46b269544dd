// The door at the stop.
#include "game/level/busdoor.h"

#include "engine/button.h"
#include "engine/object.h"

// Runs the stop from the door press to the arrival. opendoor() locks out further presses, switches
// sounds, hints and door leaves over, and starts loadboarding(), which waits out the boarding time
// across frames and then closes up and places the arrival volume.
void busdoor::describe(engine::type_builder<busdoor>& t) {
    t.field("door_sound", &busdoor::door_sound);
    t.field("close_sound", &busdoor::close_sound).optional();
    t.field("prompt", &busdoor::prompt);
    t.field("boarding", &busdoor::boarding);
    t.field("arrive", &busdoor::arrive);
    t.field("vehicle", &busdoor::vehicle);
    t.field("hide", &busdoor::hide).optional();
    t.field("doors", &busdoor::doors).optional();
    t.field("boarding_time", &busdoor::boarding_time);
    t.method("opendoor", &busdoor::opendoor);
}

void busdoor::opendoor() {
    // A door opens once: a second press while the passengers board does nothing.
    if (open_) return;
    open_ = true;
    if (auto* b = owner().get_component<engine::button>()) b->interactable = false;
    door_sound->play();
    prompt->set_enabled(false);
    for (auto* o : hide) o->set_active(false);
    for (auto* d : doors) d->set_enabled(true);
    boarding->set_active(true);
    begin(loadboarding());
}

engine::sequence busdoor::loadboarding() {
    co_await engine::wait(boarding_time);
    boarding->set_active(false);
    if (close_sound) close_sound->play();
    // The volume is moved and turned onto the vehicle while still inactive, so that it never
    // becomes active at its old place.
    arrive->set_position(vehicle->position());
    arrive->set_rotation(vehicle->rotation());
    arrive->set_active(true);
}

HR_COMPONENT(busdoor)
