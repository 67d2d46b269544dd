// Level placement and lighting.
#include "game/world/spoin.h"

#include <cstdint>
#include <initializer_list>

#include "engine/object.h"
#include "engine/runtime.h"
#include "game/flow/mainmanu.h"

namespace {

// Sets a level up once, at start: the pick number, the parking number and the mode, read from
// mainmanu, choose a lighting preset and then a spawn point. Lighting comes first and can stop the
// rest: when its sky index is out of range, neither the placement nor the hiding of scenery
// happens. A level that matches no preset keeps the lighting it had and still goes on to
// placement.
bool one_of(std::int32_t v, std::initializer_list<std::int32_t> set) {
    for (auto s : set)
        if (v == s) return true;
    return false;
}

}  // namespace

void spoin::describe(engine::type_builder<spoin>& t) {
    t.field("skybox1", &spoin::skybox1);
    t.field("myplayer", &spoin::myplayer);
    t.field("pk_sp1", &spoin::pk_sp1);
    t.field("pk_sp2", &spoin::pk_sp2);
    t.field("pk_sp3", &spoin::pk_sp3);
    t.field("pk_sp4", &spoin::pk_sp4);
    t.field("pk_sp5", &spoin::pk_sp5);
    t.field("pk_sp6", &spoin::pk_sp6);
    t.field("pk_sp7", &spoin::pk_sp7);
    t.field("pk_sp8", &spoin::pk_sp8);
    t.field("pk_sp9", &spoin::pk_sp9);
    t.field("pk_sp10", &spoin::pk_sp10);
    t.field("pr_sp1", &spoin::pr_sp1);
    t.field("pr_sp2", &spoin::pr_sp2);
    t.field("pr_sp3", &spoin::pr_sp3);
    t.field("pr_sp4", &spoin::pr_sp4);
    t.field("pr_sp5", &spoin::pr_sp5);
    t.field("pr_sp6", &spoin::pr_sp6);
    t.field("pr_sp7", &spoin::pr_sp7);
    t.field("pr_sp8", &spoin::pr_sp8);
    t.field("pr_sp9", &spoin::pr_sp9);
    t.field("pr_sp10", &spoin::pr_sp10);
    t.field("city", &spoin::city);
    t.field("mountains", &spoin::mountains);
    t.field("trafic", &spoin::trafic);
    t.field("d_light", &spoin::d_light);
    t.field("re", &spoin::re).optional();
}

// Ambient light and sun are applied before the range check, so a false return leaves those two
// changed and only the sky as it was. With three skies loaded, index 3 fails.
bool spoin::light_up(float ambient, bool sun, std::size_t sky) {
    rt().render().ambient_intensity = ambient;
    d_light->set_active(sun);
    if (sky >= skybox1.size()) return false;
    rt().render().sky = skybox1[sky];
    return true;
}

void spoin::start() {
    const std::int32_t pk = mainmanu::pk_levelno;
    // Stays true when no branch below matches, as with pick 0 outside mode 2, so set-up goes on.
    bool lit = true;
    // The pick-level rules come before the mode test on purpose: a pick number wins.
    if (one_of(pk, {1, 3, 7, 9, 10}))
        lit = light_up(2.3f, true, 1);
    else if (one_of(pk, {2, 5, 8}))
        lit = light_up(0.4f, false, 0);
    else if (mainmanu::formode == 2)
        lit = light_up(2.3f, true, 2);
    else if (one_of(pk, {4, 6}))
        lit = light_up(2.3f, true, 3);
    if (!lit) return;

    rt().set_time_scale(1.0);
    position();
    // Tested apart from the lighting: pick 3 in mode 2 gets the light of pick 3 and still loses
    // its surroundings.
    if (mainmanu::formode == 2) {
        trafic->set_active(false);
        city->set_active(false);
        mountains->set_active(false);
    }
}

void spoin::position() {
    engine::object* const pick[] = {pk_sp1, pk_sp2, pk_sp3, pk_sp4, pk_sp5, pk_sp6, pk_sp7, pk_sp8, pk_sp9, pk_sp10};
    engine::object* const park[] = {pr_sp1, pr_sp2, pr_sp3, pr_sp4, pr_sp5, pr_sp6, pr_sp7, pr_sp8, pr_sp9, pr_sp10};
    engine::object* at = nullptr;
    // A pick number from 1 to 10 outranks the parking number; pick 0 with parking 4 takes park[3],
    // which is pr_sp4. With both out of range the vehicle stays where it is.
    if (mainmanu::pk_levelno >= 1 && mainmanu::pk_levelno <= 10)
        at = pick[mainmanu::pk_levelno - 1];
    else if (mainmanu::pr_levelno >= 1 && mainmanu::pr_levelno <= 10)
        at = park[mainmanu::pr_levelno - 1];
    else
        return;
    myplayer->set_position(at->position());
    myplayer->set_rotation(at->rotation());
    if (re) {
        re->set_position(at->position());
        re->set_rotation(at->rotation());
    }
}

HR_COMPONENT(spoin)
