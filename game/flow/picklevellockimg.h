// The lock images of the pick-mode level panel: hides the locks of the levels the
// player has opened ("levels" in the store), once, when the panel is first shown.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/type_registry.h"

class picklevellockimg : public engine::component {
public:
    // Entry k is the lock image of level k + 1; entry 0 (level 1) is never touched.
    std::vector<engine::object*> levels;

    static void describe(engine::type_builder<picklevellockimg>& t);

protected:
    void start() override;

private:
    void unlock(std::int32_t a);
};
