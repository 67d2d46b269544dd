// Pick-mode lock images.
#include "game/flow/picklevellockimg.h"

// Registers the inherited lock list, while levellockimg hides the opened pick levels' locks.
void picklevellockimg::describe(engine::type_builder<picklevellockimg>& t) {
    t.field<std::vector<engine::object*>>("levels", &picklevellockimg::levels);
}

HR_COMPONENT(picklevellockimg)
