// Opens the next level of the mode being played. It belongs on an object that is
// enabled once per completed level (a completion panel): every enabling counts.
#pragma once

#include "engine/component.h"
#include "engine/type_registry.h"

class levellock : public engine::component {
public:
    static void describe(engine::type_builder<levellock>& t);

protected:
    void on_enable() override;
};
