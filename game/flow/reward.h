// The coin reward of a completed level: 500 coins on every enabling, and the balance
// shown in its text each frame. Like levellock it belongs on a completion panel.
#pragma once

#include "engine/component.h"
#include "engine/text.h"
#include "engine/type_registry.h"

class reward : public engine::component {
public:
    engine::text* txt = nullptr;

    static void describe(engine::type_builder<reward>& t);

protected:
    void on_enable() override;
    void update() override;
};
