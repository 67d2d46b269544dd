// The rotator.
#include "game/world/roratee.h"

#include "engine/object.h"

// Turns its owner on every update about a single axis picked by three flags.
void roratee::describe(engine::type_builder<roratee>& t) {
    t.field("rotateSpeed", &roratee::rotateSpeed);
    t.field("rotateX", &roratee::rotateX);
    t.field("rotateY", &roratee::rotateY);
    t.field("rotateZ", &roratee::rotateZ);
}

void roratee::update() { rotateMethod(); }

void roratee::rotateMethod() {
    // X outranks Y and Y outranks Z: with X and Z both set only X turns, and with none set nothing
    // moves.
    if (rotateX)
        owner().rotate_self({1, 0, 0}, rotateSpeed);
    else if (rotateY)
        owner().rotate_self({0, 1, 0}, rotateSpeed);
    else if (rotateZ)
        owner().rotate_self({0, 0, 1}, rotateSpeed);
}

HR_COMPONENT(roratee)
