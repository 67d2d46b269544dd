// The main menu controller: the first-run coin grant, the balance, the sound switch, the
// exit flow, the web links and every panel of the menu, including the garage and the
// level buttons. It also holds the player's current choice (vehicle, mode, level, sound),
// which outlives scene loads and is read by the driving level.
#pragma once

#include <cstdint>

#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/text.h"
#include "engine/type_registry.h"
#include "game/deployment_settings.h"

class mainmanu : public engine::component {
public:
    engine::object* mainmnau_panel = nullptr;
    engine::object* exit_panel = nullptr;
    engine::object* bus_selection_panel = nullptr;
    engine::object* mode_panel = nullptr;
    engine::object* pick_level = nullptr;
    engine::object* parking_level = nullptr;
    engine::object* loading_panel = nullptr;
    engine::object* onbtn = nullptr;
    engine::object* offbtn = nullptr;

    // The selection of this run. All start at 0 / false; nothing stores them.
    static inline bool forsound = false;        // true: the player switched sound off
    static inline std::int32_t forbus = 0;      // vehicle 1, 2 or 3, in garage order
    static inline std::int32_t formode = 0;     // 1 pick mode, 2 parking mode
    static inline std::int32_t pk_levelno = 0;  // pick level 1..10, 0 for none
    static inline std::int32_t pr_levelno = 0;  // parking level 1..10, 0 for none

    engine::object* left1 = nullptr;
    engine::object* left2 = nullptr;
    engine::object* right1 = nullptr;
    engine::object* right2 = nullptr;
    engine::audio_source* btnclickl = nullptr;
    engine::object* ptxt1 = nullptr;
    engine::object* ptxt2 = nullptr;
    engine::object* ptxt3 = nullptr;
    engine::object* buy1 = nullptr;
    engine::object* buy2 = nullptr;
    engine::object* lockimg1 = nullptr;
    engine::object* lockimg2 = nullptr;
    engine::object* sorry_txt = nullptr;
    engine::object* puchased_txt = nullptr;
    engine::text* txt = nullptr;
    engine::audio_source* error_sound = nullptr;
    engine::audio_source* unlock_sound = nullptr;
    engine::object* t1 = nullptr;
    engine::object* t2 = nullptr;
    engine::object* t3 = nullptr;

    // Main panel, exit panel, panel transitions.
    void maintoexit();
    void exittomain();
    void quitgame();
    void maintocar();
    void cartomain();
    void cartomode();
    void modetocar();
    void modetopick();
    void picktomode();
    void modetoparking();
    void parkingtomode();
    void soundoff();
    void soundon();
    void Rate_Us();
    void PrivacyPolicy();

    // Garage.
    void rght1();
    void rght2();
    void lft1();
    void lft2();
    void unlockcar1();
    void unloackcar2();

    // Level buttons.
    void pk_level1();
    void pk_level2();
    void pk_level3();
    void pk_level4();
    void pk_level5();
    void pk_level6();
    void pk_level7();
    void pk_level8();
    void pk_level9();
    void pk_level10();
    void parking_level1();
    void parking_level2();
    void parking_level3();
    void parking_level4();
    void parking_level5();
    void parking_level6();
    void parking_level7();
    void parking_level8();
    void parking_level9();
    void parking_level10();

    static void describe(engine::type_builder<mainmanu>& t);

protected:
    void start() override;
    void update() override;

private:
    void click();
    void apply_sound();
    void show_buyable(engine::object* lockimg, engine::object* buy, const char* owned_key);
    void buy(std::int32_t price, const char* owned_key, engine::object* buy_button, engine::object* lockimg);
    void pick(std::int32_t level);
    void park(std::int32_t level);
    void open_link(std::string deployment_settings::*page);

    engine::sequence loadtruck();
    engine::sequence loadsorry();
    engine::sequence loadpurched();
    engine::sequence loadlevel();
};
