// The main menu: panels, sound switch, exit flow, web links, garage and level buttons.
//
// Index of this file:
// [SECTION] Creation and frame: the first-run grant, the balance, sound
// [SECTION] Main panel, exit panel, panel transitions, web links
// [SECTION] Garage: the three vehicles, buying
// [SECTION] Level buttons: the lock test, the loading wait
#include "game/flow/mainmanu.h"

#include <string>

#include "engine/device.h"
#include "engine/runtime.h"
#include "engine/settings_store.h"
#include "game/ads/AdsService.h"
#include "game/flow/store_keys.h"
#include "game/flow/stored_progress.h"
#include "game/level/gameplay.h"

namespace {

// Runs the menu as a set of panels, each button handler hiding one and showing the next: main,
// garage, mode, level list and the loading panel, which ends in the gameplay scene. The choices
// made on the way are kept in static fields, so they outlive this component and reach the level.
// Coins, owned vehicles and opened levels live in the settings store instead and are read afresh
// when a button or a frame needs them. Delays run as sequences started with begin, so a handler
// returns at once and other buttons may be pressed during the wait.
constexpr std::int32_t first_run_grant = 5242880;  // 0x500000
constexpr std::int32_t price_vehicle2 = 3000;
constexpr std::int32_t price_vehicle3 = 7000;

// Level 1 is always open; a progress value n opens levels 1 to n.
bool level_open(engine::settings_store& store, const char* key, std::int32_t level) {
    // Level 1 is tested first, so it opens even with no progress stored. A progress of 4 opens
    // level 4 and refuses level 5 until levellock has written 5.
    return level == 1 || store.read(key) >= level;
}

}  // namespace

// Each string repeats its member's spelling, odd ones such as mainmnau_panel and unloackcar2
// included. A member renamed in the class must keep its string here, or a lookup by the old name
// misses it.
void mainmanu::describe(engine::type_builder<mainmanu>& t) {
    t.field("mainmnau_panel", &mainmanu::mainmnau_panel);
    t.field("exit_panel", &mainmanu::exit_panel);
    t.field("bus_selection_panel", &mainmanu::bus_selection_panel);
    t.field("mode_panel", &mainmanu::mode_panel);
    t.field("pick_level", &mainmanu::pick_level);
    t.field("parking_level", &mainmanu::parking_level);
    t.field("loading_panel", &mainmanu::loading_panel);
    t.field("onbtn", &mainmanu::onbtn);
    t.field("offbtn", &mainmanu::offbtn);
    t.static_field("forsound", &mainmanu::forsound);
    t.static_field("forbus", &mainmanu::forbus);
    t.static_field("formode", &mainmanu::formode);
    t.static_field("pk_levelno", &mainmanu::pk_levelno);
    t.static_field("pr_levelno", &mainmanu::pr_levelno);
    t.field("left1", &mainmanu::left1);
    t.field("left2", &mainmanu::left2);
    t.field("right1", &mainmanu::right1);
    t.field("right2", &mainmanu::right2);
    t.field("btnclickl", &mainmanu::btnclickl);
    t.field("ptxt1", &mainmanu::ptxt1);
    t.field("ptxt2", &mainmanu::ptxt2);
    t.field("ptxt3", &mainmanu::ptxt3);
    t.field("buy1", &mainmanu::buy1);
    t.field("buy2", &mainmanu::buy2);
    t.field("lockimg1", &mainmanu::lockimg1);
    t.field("lockimg2", &mainmanu::lockimg2);
    t.field("sorry_txt", &mainmanu::sorry_txt);
    t.field("puchased_txt", &mainmanu::puchased_txt);
    t.field("txt", &mainmanu::txt);
    t.field("error_sound", &mainmanu::error_sound);
    t.field("unlock_sound", &mainmanu::unlock_sound);
    t.field("t1", &mainmanu::t1);
    t.field("t2", &mainmanu::t2);
    t.field("t3", &mainmanu::t3);

    t.method("maintoexit", &mainmanu::maintoexit);
    t.method("exittomain", &mainmanu::exittomain);
    t.method("quitgame", &mainmanu::quitgame);
    t.method("maintocar", &mainmanu::maintocar);
    t.method("cartomain", &mainmanu::cartomain);
    t.method("cartomode", &mainmanu::cartomode);
    t.method("modetocar", &mainmanu::modetocar);
    t.method("modetopick", &mainmanu::modetopick);
    t.method("picktomode", &mainmanu::picktomode);
    t.method("modetoparking", &mainmanu::modetoparking);
    t.method("parkingtomode", &mainmanu::parkingtomode);
    t.method("soundoff", &mainmanu::soundoff);
    t.method("soundon", &mainmanu::soundon);
    t.method("Rate_Us", &mainmanu::Rate_Us);
    t.method("PrivacyPolicy", &mainmanu::PrivacyPolicy);
    t.method("rght1", &mainmanu::rght1);
    t.method("rght2", &mainmanu::rght2);
    t.method("lft1", &mainmanu::lft1);
    t.method("lft2", &mainmanu::lft2);
    t.method("unlockcar1", &mainmanu::unlockcar1);
    t.method("unloackcar2", &mainmanu::unloackcar2);
    t.method("pk_level1", &mainmanu::pk_level1);
    t.method("pk_level2", &mainmanu::pk_level2);
    t.method("pk_level3", &mainmanu::pk_level3);
    t.method("pk_level4", &mainmanu::pk_level4);
    t.method("pk_level5", &mainmanu::pk_level5);
    t.method("pk_level6", &mainmanu::pk_level6);
    t.method("pk_level7", &mainmanu::pk_level7);
    t.method("pk_level8", &mainmanu::pk_level8);
    t.method("pk_level9", &mainmanu::pk_level9);
    t.method("pk_level10", &mainmanu::pk_level10);
    t.method("parking_level1", &mainmanu::parking_level1);
    t.method("parking_level2", &mainmanu::parking_level2);
    t.method("parking_level3", &mainmanu::parking_level3);
    t.method("parking_level4", &mainmanu::parking_level4);
    t.method("parking_level5", &mainmanu::parking_level5);
    t.method("parking_level6", &mainmanu::parking_level6);
    t.method("parking_level7", &mainmanu::parking_level7);
    t.method("parking_level8", &mainmanu::parking_level8);
    t.method("parking_level9", &mainmanu::parking_level9);
    t.method("parking_level10", &mainmanu::parking_level10);
}

// [SECTION] Creation and frame: the first-run grant, the balance, sound

void mainmanu::start() {
    // The menu always runs: a level left from its pause (for example the next-level button
    // after the last level, pressed on the pause panel) would otherwise leave the time
    // scale at 0, with no garage model and a loading panel that never ends.
    rt().set_time_scale(1.0);
    auto& store = rt().store();
    // The grant is paid once per store: the flag is raised right after the coins, and later menu
    // openings find it set and skip both.
    if (store.read(store_keys::first_run_granted) <= 0) {
        add_stored(store, store_keys::coins, first_run_grant);
        add_stored(store, store_keys::first_run_granted, 1);
    }
    // The selection is static and survives the level, so each menu opening sets it back: vehicle 1
    // to begin the garage with, and no level in either mode. formode keeps its value until a mode
    // button sets it.
    forbus = 1;
    pk_levelno = 0;
    pr_levelno = 0;
    apply_sound();
    // The scene cannot know the player's sound choice: without this a menu opened with
    // sound off would offer to switch it off.
    onbtn->set_active(forsound);
    offbtn->set_active(!forsound);
    if (gameplay::ad_count == 1)
        if (auto* ads = AdsService::instance) {
            ads->leftreqBannerAd();
            ads->rightreqBannerAd();
        }
}

void mainmanu::update() {
    // Reading the balance every frame lets buy change only the store: the new figure appears by
    // itself at the next update.
    txt->value = std::to_string(rt().store().read(store_keys::coins));
    txt->set_enabled(true);
}

void mainmanu::click() { btnclickl->play(); }

// forsound is true when sound is off, so true gives volume 0 and false gives 1.
void mainmanu::apply_sound() { rt().set_listener_volume(forsound ? 0.0f : 1.0f); }

// [SECTION] Main panel, exit panel, panel transitions, web links

void mainmanu::maintoexit() {
    click();
    // Silences the game before the advert is asked for and while the exit panel is open. forsound
    // stays as it is, so the player's choice is not lost.
    rt().set_listener_volume(0.0f);
    if (auto* ads = AdsService::instance) ads->ShowInterstitialAd();
    exit_panel->set_active(true);
    mainmnau_panel->set_active(false);
}

void mainmanu::exittomain() {
    // Ends the silence of maintoexit by the player's choice rather than with a plain 1, so a
    // player who switched sound off still hears nothing. It comes before click so that the click
    // plays at the restored volume.
    apply_sound();
    click();
    mainmnau_panel->set_active(true);
    exit_panel->set_active(false);
}

void mainmanu::quitgame() { rt().dev().quit(); }

void mainmanu::maintocar() {
    click();
    bus_selection_panel->set_active(true);
    mainmnau_panel->set_active(false);
    // The vehicle appears after a delay, in loadtruck. forbus still holds the last one viewed, so
    // coming back from the main panel brings up that vehicle, with its arrows and text as they
    // were left.
    begin(loadtruck());
}

void mainmanu::cartomain() {
    // The vehicles do not vanish with the garage panel, so all three are switched off here without
    // asking which one is up.
    t1->set_active(false);
    t2->set_active(false);
    t3->set_active(false);
    click();
    mainmnau_panel->set_active(true);
    bus_selection_panel->set_active(false);
}

void mainmanu::cartomode() {
    // A vehicle still for sale cannot be taken on: its lock image lies over this button.
    auto& store = rt().store();
    // Vehicle 1 has no owned flag and always passes. With forbus 3 and a third-vehicle flag of 0
    // the press ends here, before the click sound and any panel change.
    if ((forbus == 2 && store.read(store_keys::second_vehicle) <= 0) ||
        (forbus == 3 && store.read(store_keys::third_vehicle) <= 0))
        return;
    t1->set_active(false);
    t2->set_active(false);
    t3->set_active(false);
    click();
    bus_selection_panel->set_active(false);
    mode_panel->set_active(true);
}

void mainmanu::modetocar() {
    click();
    mode_panel->set_active(false);
    bus_selection_panel->set_active(true);
    // cartomode switched the vehicles off, so the garage needs loadtruck again to bring back the
    // chosen one.
    begin(loadtruck());
}

void mainmanu::modetopick() {
    click();
    // The mode has to be set here because pick does not set it: levellock later chooses its store
    // key and level number by it.
    formode = 1;
    mode_panel->set_active(false);
    pick_level->set_active(true);
}

void mainmanu::picktomode() {
    click();
    pick_level->set_active(false);
    mode_panel->set_active(true);
}

void mainmanu::modetoparking() {
    click();
    formode = 2;
    mode_panel->set_active(false);
    parking_level->set_active(true);
}

void mainmanu::parkingtomode() {
    click();
    parking_level->set_active(false);
    mode_panel->set_active(true);
}

void mainmanu::soundoff() {
    // Sound off puts up onbtn, the button that brings sound back. start derives the same pair from
    // forsound, so the two places must stay in step.
    onbtn->set_active(true);
    offbtn->set_active(false);
    forsound = true;
    rt().set_listener_volume(0.0f);
}

void mainmanu::soundon() {
    onbtn->set_active(false);
    offbtn->set_active(true);
    forsound = false;
    rt().set_listener_volume(1.0f);
}

void mainmanu::open_link(std::string deployment_settings::*page) {
    auto* cfg = rt().service<deployment_settings>();
    // A pointer to member picks the page, so both link buttons share this path. A run without
    // deployment_settings yields an empty address, which the test below treats like an unset page.
    const std::string url = cfg ? cfg->*page : std::string();
    if (!url.empty()) rt().dev().open_url(url);
}

void mainmanu::Rate_Us() { open_link(&deployment_settings::store_page_url); }
void mainmanu::PrivacyPolicy() { open_link(&deployment_settings::privacy_policy_url); }

// [SECTION] Garage: the three vehicles, buying

void mainmanu::show_buyable(engine::object* lockimg, engine::object* buy_button, const char* owned_key) {
    // As in cartomode, a flag of 1 or more means owned. Lock image and buy button go together, so
    // an owned vehicle shows neither.
    const bool for_sale = rt().store().read(owned_key) <= 0;
    lockimg->set_active(for_sale);
    buy_button->set_active(for_sale);
}

// Steps from vehicle 1 to vehicle 2. It relies on t3, left2, lockimg2 and buy2 being off already,
// as lft2 and lft1 leave them on the way back.
void mainmanu::rght1() {
    t1->set_active(false);
    t2->set_active(true);
    ptxt2->set_active(true);
    ptxt1->set_active(false);
    ptxt3->set_active(false);
    show_buyable(lockimg1, buy1, store_keys::second_vehicle);
    left1->set_active(true);
    right2->set_active(true);
    right1->set_active(false);
    click();
    // forbus follows the view even to a vehicle not yet bought; cartomode makes the check before
    // it is taken on.
    forbus = 2;
}

// Steps from vehicle 2 to vehicle 3, the last one: both right arrows go off and left2 is the only
// way on.
void mainmanu::rght2() {
    t2->set_active(false);
    t3->set_active(true);
    ptxt3->set_active(true);
    ptxt1->set_active(false);
    ptxt2->set_active(false);
    show_buyable(lockimg2, buy2, store_keys::third_vehicle);
    // The second vehicle's lock and buy button go off whether or not it is owned; otherwise they
    // would stay up beside the third vehicle.
    lockimg1->set_active(false);
    buy1->set_active(false);
    left2->set_active(true);
    left1->set_active(false);
    right1->set_active(false);
    right2->set_active(false);
    click();
    forbus = 3;
}

// Steps back from vehicle 3 to vehicle 2. It ends in the same view as rght1, but must also remove
// what belongs to the third vehicle.
void mainmanu::lft2() {
    t3->set_active(false);
    t2->set_active(true);
    ptxt2->set_active(true);
    ptxt1->set_active(false);
    ptxt3->set_active(false);
    show_buyable(lockimg1, buy1, store_keys::second_vehicle);
    lockimg2->set_active(false);
    buy2->set_active(false);
    left1->set_active(true);
    right2->set_active(true);
    left2->set_active(false);
    right1->set_active(false);
    click();
    forbus = 2;
}

// Steps back to vehicle 1, which is never for sale: both locks and both buy buttons go off and no
// owned flag is read.
void mainmanu::lft1() {
    t2->set_active(false);
    t1->set_active(true);
    ptxt1->set_active(true);
    ptxt2->set_active(false);
    ptxt3->set_active(false);
    lockimg1->set_active(false);
    lockimg2->set_active(false);
    buy1->set_active(false);
    buy2->set_active(false);
    right1->set_active(true);
    left1->set_active(false);
    left2->set_active(false);
    right2->set_active(false);
    click();
    forbus = 1;
}

void mainmanu::buy(std::int32_t price, const char* owned_key, engine::object* buy_button, engine::object* lockimg) {
    auto& store = rt().store();
    // A balance equal to the price is enough: with 3000 coins the second vehicle is sold and 0
    // remain, while with 2999 nothing is stored and only the sound and the text answer.
    if (store.read(store_keys::coins) < price) {
        error_sound->play();
        sorry_txt->set_active(true);
        begin(loadsorry());
        return;
    }
    unlock_sound->play();
    // A damaged save may hold a negative flag: adding 1 would take the coins and leave
    // the vehicle for sale, so a purchase always leaves it owned.
    add_stored(store, owned_key, 1);
    if (store.read(owned_key) < 1) store.write(owned_key, 1);
    // The button must go with the sale: buy takes the price on each call that finds enough coins,
    // and show_buyable keeps the button hidden from now on.
    buy_button->set_active(false);
    lockimg->set_active(false);
    store.write(store_keys::coins, store.read(store_keys::coins) - price);
    puchased_txt->set_active(true);
    begin(loadpurched());
}

// The numbers are one behind the garage order: unlockcar1, buy1 and lockimg1 belong to vehicle 2,
// and unloackcar2, buy2 and lockimg2 to vehicle 3.
void mainmanu::unlockcar1() { buy(price_vehicle2, store_keys::second_vehicle, buy1, lockimg1); }
void mainmanu::unloackcar2() { buy(price_vehicle3, store_keys::third_vehicle, buy2, lockimg2); }

engine::sequence mainmanu::loadtruck() {
    co_await engine::wait(0.6);
    // Leaving the garage within the wait must not leave a vehicle standing behind the
    // next panel.
    if (!bus_selection_panel->active_in_hierarchy()) co_return;
    // forbus is read only after the wait, so an arrow pressed meanwhile decides which vehicle is
    // switched on.
    if (forbus == 1)
        t1->set_active(true);
    else if (forbus == 2)
        t2->set_active(true);
    else if (forbus == 3)
        t3->set_active(true);
}

// Takes the refusal text away a second after buy put it up, buy itself having returned long
// before.
engine::sequence mainmanu::loadsorry() {
    co_await engine::wait(1.0);
    sorry_txt->set_active(false);
}

engine::sequence mainmanu::loadpurched() {
    co_await engine::wait(1.0);
    puchased_txt->set_active(false);
}

// [SECTION] Level buttons: the lock test, the loading wait

void mainmanu::pick(std::int32_t level) {
    // A locked level's button lies under its lock image and takes no press.
    if (!level_open(rt().store(), store_keys::pick_levels, level)) return;
    click();
    // Must be set before the level runs: levellock adds 1 to it to find the level to open, so
    // pick(3) leads to a stored 4 on completion.
    pk_levelno = level;
    pick_level->set_active(false);
    loading_panel->set_active(true);
    begin(loadlevel());
}

// The parking twin of pick, with its own store key, number and panel; pk_levelno stays as it was.
// Both share the loading panel and loadlevel.
void mainmanu::park(std::int32_t level) {
    if (!level_open(rt().store(), store_keys::parking_levels, level)) return;
    click();
    pr_levelno = level;
    parking_level->set_active(false);
    loading_panel->set_active(true);
    begin(loadlevel());
}

// The registered level handlers take no argument, so each button has its own method to supply the
// number, 1 to 10.
void mainmanu::pk_level1() { pick(1); }
void mainmanu::pk_level2() { pick(2); }
void mainmanu::pk_level3() { pick(3); }
void mainmanu::pk_level4() { pick(4); }
void mainmanu::pk_level5() { pick(5); }
void mainmanu::pk_level6() { pick(6); }
void mainmanu::pk_level7() { pick(7); }
void mainmanu::pk_level8() { pick(8); }
void mainmanu::pk_level9() { pick(9); }
void mainmanu::pk_level10() { pick(10); }
void mainmanu::parking_level1() { park(1); }
void mainmanu::parking_level2() { park(2); }
void mainmanu::parking_level3() { park(3); }
void mainmanu::parking_level4() { park(4); }
void mainmanu::parking_level5() { park(5); }
void mainmanu::parking_level6() { park(6); }
void mainmanu::parking_level7() { park(7); }
void mainmanu::parking_level8() { park(8); }
void mainmanu::parking_level9() { park(9); }
void mainmanu::parking_level10() { park(10); }

engine::sequence mainmanu::loadlevel() {
    // The advert is asked for first, and the scene loads after the five seconds whether or not one
    // was shown; without a service only the wait remains. No level is passed on here, as the
    // choice already lies in the statics.
    if (auto* ads = AdsService::instance) ads->ShowInterstitialAd();
    co_await engine::wait(5.0);
    rt().load_scene("gameplay");
}

HR_COMPONENT(mainmanu)
