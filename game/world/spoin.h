// Puts the player's vehicle at the spawn point of the chosen level and gives the level
// its sky, ambient light and sun; parking grounds also lose the town, the hills and the
// traffic around them.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/type_registry.h"

class spoin : public engine::component {
public:
    // Entries 0 to 3: dusk, bright day, parking day, hazy day.
    std::vector<engine::sky_material*> skybox1;
    engine::object* myplayer = nullptr;
    engine::object* pk_sp1 = nullptr;
    engine::object* pk_sp2 = nullptr;
    engine::object* pk_sp3 = nullptr;
    engine::object* pk_sp4 = nullptr;
    engine::object* pk_sp5 = nullptr;
    engine::object* pk_sp6 = nullptr;
    engine::object* pk_sp7 = nullptr;
    engine::object* pk_sp8 = nullptr;
    engine::object* pk_sp9 = nullptr;
    engine::object* pk_sp10 = nullptr;
    engine::object* pr_sp1 = nullptr;
    engine::object* pr_sp2 = nullptr;
    engine::object* pr_sp3 = nullptr;
    engine::object* pr_sp4 = nullptr;
    engine::object* pr_sp5 = nullptr;
    engine::object* pr_sp6 = nullptr;
    engine::object* pr_sp7 = nullptr;
    engine::object* pr_sp8 = nullptr;
    engine::object* pr_sp9 = nullptr;
    engine::object* pr_sp10 = nullptr;
    engine::object* city = nullptr;
    engine::object* mountains = nullptr;
    engine::object* trafic = nullptr;
    engine::object* d_light = nullptr;
    // The level controller's respawn point: set-up puts it at the level's spawn point, so
    // that RESET brings the vehicle back into its own level wherever that level lies.
    engine::object* re = nullptr;

    static void describe(engine::type_builder<spoin>& t);

protected:
    void start() override;

private:
    // False when the scene holds too few skies: the rest of the set-up is then skipped.
    bool light_up(float ambient, bool sun, std::size_t sky);
    void position();
};
