// Parking-mode lock images.
#include "game/flow/parkinglevelockimg.h"

// Registers the inherited lock list, while levellockimg hides the opened parking levels' locks.
void parkinglevelockimg::describe(engine::type_builder<parkinglevelockimg>& t) {
    t.field<std::vector<engine::object*>>("levels", &parkinglevelockimg::levels);
}

HR_COMPONENT(parkinglevelockimg)
