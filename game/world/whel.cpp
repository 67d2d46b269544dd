// The rumble reaction.
#include "game/world/whel.h"

#include "engine/object.h"

// Answers each entry of a rock-tagged object with the haptic tick first and then the sound; other
// tags are ignored.
void whel::describe(engine::type_builder<whel>& t) {
    t.field("v_sound", &whel::v_sound);
    t.field("sb", &whel::sb);
}

void whel::trigger_entered(engine::object& other) {
    if (!other.compare_tag("rock")) return;
    sb->play_selection();
    v_sound->play();
}

HR_COMPONENT(whel)
