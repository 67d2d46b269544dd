// The toll booth, on the player's vehicle: the "toolcube" volume before a barrier holds
// the vehicle and opens the toll panel; 100 coins, or a watched rewarded video, lift
// the barrier of the level and let the vehicle go. RESET (`gameplay::re_born`) while the
// vehicle waits at a booth unpaid lets it go and arms the booth again.
#pragma once

#include <cstdint>

#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/type_registry.h"

class toool : public engine::component {
public:
    // One barrier per pick level 1 to 9; which level opens which is a table in the code.
    engine::animator* tool_ani1 = nullptr;
    engine::animator* tool_ani2 = nullptr;
    engine::animator* tool_ani3 = nullptr;
    engine::animator* tool_ani4 = nullptr;
    engine::animator* tool_ani5 = nullptr;
    engine::animator* tool_ani6 = nullptr;
    engine::animator* tool_ani7 = nullptr;
    engine::animator* tool_ani8 = nullptr;
    engine::animator* tool_ani9 = nullptr;
    engine::object* cash_txt = nullptr;
    engine::object* ad_txt = nullptr;
    engine::audio_source* door_sound = nullptr;
    engine::object* tool_panel = nullptr;

    static constexpr std::int32_t toll = 100;

    void coin();
    void rewrd();
    // Called by RESET: a vehicle held at a booth it has not paid is let go, the panel
    // closes and the booth holds it again when it gets there. A paid booth stays open.
    void rearm();

    static void describe(engine::type_builder<toool>& t);

protected:
    void trigger_entered(engine::object& other) override;
    void physics_step() override;

private:
    engine::sequence load_toolup();
    // The barrier of the current pick level, or none (level 10, parking mode).
    engine::animator* barrier() const;
    void freeze(bool on);

    // The volume of the booth the vehicle reached and has not paid yet, and whether it
    // holds the vehicle now (RESET lets it go).
    engine::object* unpaid_ = nullptr;
    bool holding_ = false;
};
