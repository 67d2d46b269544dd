// The toll booth.
#include "game/world/toool.h"

#include "engine/device.h"
#include "engine/object.h"
#include "engine/rigid_body.h"
#include "engine/runtime.h"
#include "engine/settings_store.h"
#include "game/ads/AdsService.h"
#include "game/flow/mainmanu.h"
#include "game/flow/store_keys.h"

// Runs a toll stop on two pieces of state: unpaid_, the booth volume still owed for, and holding_,
// whether the vehicle is frozen there. Entering a toolcube sets both, and paying by coin() or by
// video clears both and enables the barrier. rearm() clears only holding_, so the booth is still
// known as unpaid. The coin path releases the vehicle from a delayed sequence, while the video
// path is polled in physics_step().
void toool::describe(engine::type_builder<toool>& t) {
    t.field("tool_ani1", &toool::tool_ani1);
    t.field("tool_ani2", &toool::tool_ani2);
    t.field("tool_ani3", &toool::tool_ani3);
    t.field("tool_ani4", &toool::tool_ani4);
    t.field("tool_ani5", &toool::tool_ani5);
    t.field("tool_ani6", &toool::tool_ani6);
    t.field("tool_ani7", &toool::tool_ani7);
    t.field("tool_ani8", &toool::tool_ani8);
    t.field("tool_ani9", &toool::tool_ani9);
    t.field("cash_txt", &toool::cash_txt);
    t.field("ad_txt", &toool::ad_txt);
    t.field("door_sound", &toool::door_sound);
    t.field("tool_panel", &toool::tool_panel);
    t.method("coin", &toool::coin);
    t.method("rewrd", &toool::rewrd);
}

engine::animator* toool::barrier() const {
    // The booths of levels 1, 2 and 4 were built in another order than the levels.
    switch (mainmanu::pk_levelno) {
        case 1:
            return tool_ani4;
        case 2:
            return tool_ani1;
        case 3:
            return tool_ani3;
        case 4:
            return tool_ani2;
        case 5:
            return tool_ani5;
        case 6:
            return tool_ani6;
        case 7:
            return tool_ani7;
        case 8:
            return tool_ani8;
        case 9:
            return tool_ani9;
        default:
            return nullptr;
    }
}

void toool::freeze(bool on) { owner().get_component<engine::rigid_body>()->set_kinematic(on); }

void toool::trigger_entered(engine::object& other) {
    if (!other.compare_tag("toolcube")) return;
    // The volume goes off for the length of the hold; unpaid_ keeps the pointer so that rearm()
    // can switch this same volume on again.
    other.set_active(false);
    freeze(true);
    tool_panel->set_active(true);
    unpaid_ = &other;
    holding_ = true;
}

void toool::rearm() {
    // holding_ is true only while unpaid_ is set, so this test also guards the dereference at the
    // end.
    if (!holding_) return;
    holding_ = false;
    tool_panel->set_active(false);
    cash_txt->set_active(false);
    ad_txt->set_active(false);
    freeze(false);
    unpaid_->set_active(true);
}

void toool::coin() {
    auto& store = rt().store();
    const std::int32_t coins = store.read(store_keys::coins);
    // With 99 coins the vehicle stays held and the cash notice shows; with exactly 100 the toll is
    // paid and 0 remain.
    if (coins < toll) {
        ad_txt->set_active(false);
        cash_txt->set_active(true);
        return;
    }
    store.write(store_keys::coins, coins - toll);
    // Cleared before the two-second wait in load_toolup(), so a rearm() during that wait returns
    // early and leaves the paid volume off.
    unpaid_ = nullptr;
    holding_ = false;
    tool_panel->set_active(false);
    begin(load_toolup());
}

engine::sequence toool::load_toolup() {
    co_await engine::wait(2.0);
    freeze(false);
    door_sound->play();
    if (auto* a = barrier()) a->set_enabled(true);
}

void toool::rewrd() {
    // A non-zero reachability goes to the advert service, and no reward is given here:
    // physics_step() picks it up later. Only a reachability of 0 shows the advert notice.
    if (rt().dev().internet_reachability() != 0) {
        if (AdsService::instance) AdsService::instance->showVideoAd();
        return;
    }
    ad_txt->set_active(true);
    cash_txt->set_active(false);
}

void toool::physics_step() {
    // The reward arrives as the value 2 in a counter shared with the advert service. Storing 1 at
    // the end uses it up; otherwise the next step would play the sound and enable the barrier
    // again.
    if (AdsService::r_count.load() != 2) return;
    // A video earned after RESET pays the booth the vehicle left: it does not hold it again.
    if (unpaid_) unpaid_->set_active(false);
    unpaid_ = nullptr;
    holding_ = false;
    freeze(false);
    tool_panel->set_active(false);
    door_sound->play();
    if (auto* a = barrier()) a->set_enabled(true);
    AdsService::r_count.store(1);
}

HR_COMPONENT(toool)
