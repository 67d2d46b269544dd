// The level controller of the driving scene "gameplay", on the player's vehicle object:
// it sets the level up for the chosen vehicle, mode and level, keeps the cab display up
// to date every physics step, answers the cab buttons, reacts to the tagged volumes and
// obstacles the vehicle meets, and ends the level with its panels.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/assets.h"
#include "engine/audio_source.h"
#include "engine/button.h"
#include "engine/camera.h"
#include "engine/component.h"
#include "engine/image.h"
#include "engine/sequence.h"
#include "engine/text.h"
#include "engine/type_registry.h"
#include "platform/gear_button.h"
#include "platform/haptics_player.h"
#include "platform/pedal.h"
#include "platform/vehicle_controller.h"
#include "platform/waypoint_follower.h"

class gameplay : public engine::component {
public:
    // ---- the vehicle controller, one link per member it is used for ----------------------
    platform::vehicle_controller* strt = nullptr;      // engine running
    platform::vehicle_controller* geaar = nullptr;     // current gear index
    platform::vehicle_controller* carspeed = nullptr;  // speed in km/h
    platform::vehicle_controller* pitch_high = nullptr;
    platform::vehicle_controller* pitch_low = nullptr;
    platform::vehicle_controller* sound_high = nullptr;
    platform::vehicle_controller* sound_low = nullptr;
    platform::vehicle_controller* rr = nullptr;  // reverse allowed
    platform::vehicle_controller* torq = nullptr;
    platform::vehicle_controller* trb = nullptr;           // turbo
    platform::vehicle_controller* engine_sound = nullptr;  // idle and high clips

    // ---- other platform parts ---------------------------------------------------------------
    engine::object* canGroup = nullptr;  // carries the control-mode switch
    platform::pedal* b1 = nullptr;
    platform::pedal* b2 = nullptr;
    platform::gear_button* g = nullptr;
    platform::haptics_player* sb = nullptr;
    platform::waypoint_follower* stp = nullptr;

    // ---- sounds played directly ----------------------------------------------------------
    engine::audio_source* busstart = nullptr;
    engine::audio_source* turnleft_sound = nullptr;
    engine::audio_source* turnright_sound = nullptr;
    engine::audio_source* beep_sound = nullptr;
    engine::audio_source* button_click = nullptr;
    engine::audio_source* anu = nullptr;
    engine::audio_source* horn_sound = nullptr;
    engine::audio_source* please = nullptr;
    engine::audio_source* chair_sound = nullptr;
    engine::audio_source* brake = nullptr;
    engine::audio_source* pass = nullptr;

    // ---- sound objects: they sound while active -------------------------------------------
    engine::object* gear_sound = nullptr;
    engine::object* ind_sound = nullptr;
    engine::object* reverse_sound = nullptr;
    engine::object* seat_belt_sound = nullptr;
    engine::object* please_door_sound = nullptr;
    engine::object* parkingend_sound = nullptr;
    engine::object* alarm_sound = nullptr;

    // ---- cab controls and display ----------------------------------------------------------
    engine::object* left_ind_light = nullptr;
    engine::object* right_ind_light = nullptr;
    engine::object* head_light = nullptr;
    engine::object* start_button = nullptr;
    engine::object* start_button2 = nullptr;
    engine::object* arrow_start = nullptr;
    engine::object* arrow_door = nullptr;
    engine::object* seat_belt_button = nullptr;
    engine::object* mirror_button = nullptr;
    engine::object* handbreak = nullptr;
    engine::object* gas = nullptr;
    engine::object* up_ring = nullptr;
    engine::object* down_ring = nullptr;
    engine::button* bt = nullptr;
    engine::button* cam_bt = nullptr;
    engine::button* born_bt = nullptr;
    engine::button* Door_Buttonnn = nullptr;
    engine::image* img = nullptr;
    engine::sprite* s1 = nullptr;  // drive
    engine::sprite* s2 = nullptr;  // neutral
    engine::sprite* s3 = nullptr;  // reverse
    engine::text* time_txt = nullptr;
    engine::text* fail_txt = nullptr;
    engine::text* levelno_txt = nullptr;
    engine::object* chance_img = nullptr;
    engine::object* canvs = nullptr;

    // ---- cameras -----------------------------------------------------------------------------
    engine::object* rc_camera = nullptr;    // outside
    engine::object* in_camera = nullptr;    // cab
    engine::object* last_camera = nullptr;  // end view
    engine::object* camm = nullptr;
    engine::object* cammm = nullptr;
    engine::object* cam_cube = nullptr;    // mirror on
    engine::object* video_cube = nullptr;  // mirror off

    // ---- panels ------------------------------------------------------------------------------
    engine::object* pausepanel = nullptr;
    engine::object* pk_cmpltpanel = nullptr;
    engine::object* pr_cmpltpanel = nullptr;
    engine::object* pr_failpanel = nullptr;

    // ---- level content -----------------------------------------------------------------------
    engine::object* pk_level1 = nullptr;
    engine::object* pk_level2 = nullptr;
    engine::object* pk_level3 = nullptr;
    engine::object* pk_level4 = nullptr;
    engine::object* pk_level5 = nullptr;
    engine::object* pk_level6 = nullptr;
    engine::object* pk_level7 = nullptr;
    engine::object* pk_level8 = nullptr;
    engine::object* pk_level9 = nullptr;
    engine::object* pk_level10 = nullptr;
    engine::object* pr_level1 = nullptr;
    engine::object* pr_level2 = nullptr;
    engine::object* pr_level3 = nullptr;
    engine::object* pr_level4 = nullptr;
    engine::object* pr_level5 = nullptr;
    engine::object* pr_level6 = nullptr;
    engine::object* pr_level7 = nullptr;
    engine::object* pr_level8 = nullptr;
    engine::object* pr_level9 = nullptr;
    engine::object* pr_level10 = nullptr;
    engine::object* truck1 = nullptr;
    engine::object* truck2 = nullptr;
    engine::object* truck3 = nullptr;
    engine::object* city = nullptr;
    engine::object* m_env = nullptr;
    engine::object* new_env = nullptr;
    engine::object* car2 = nullptr;
    engine::object* motor_cars = nullptr;
    engine::object* motor_cars2 = nullptr;
    engine::object* floor_cube = nullptr;
    engine::object* parking_m = nullptr;
    engine::object* stooop = nullptr;
    engine::material* floor_mat = nullptr;
    engine::texture* ftexture1 = nullptr;
    engine::texture* ftexture2 = nullptr;
    engine::texture* ftexture3 = nullptr;
    engine::texture* ftexture4 = nullptr;
    engine::object* particals = nullptr;
    engine::object* fire_works = nullptr;
    engine::object* myplayer = nullptr;
    engine::object* re = nullptr;
    engine::object* sp1 = nullptr;
    engine::object* sp2 = nullptr;
    engine::object* sp3 = nullptr;
    engine::object* sp4 = nullptr;
    engine::object* sp5 = nullptr;
    engine::object* sp6 = nullptr;
    engine::object* sp7 = nullptr;
    engine::object* sp8 = nullptr;
    engine::object* sp9 = nullptr;
    engine::object* sp10 = nullptr;
    engine::object* sp11 = nullptr;
    engine::object* sp12 = nullptr;
    engine::audio_clip* a1 = nullptr;  // cab idle
    engine::audio_clip* a2 = nullptr;  // outside idle
    engine::audio_clip* a3 = nullptr;  // cab high
    engine::audio_clip* a4 = nullptr;  // outside high

    // ---- state ---------------------------------------------------------------------------------
    std::int32_t fail_count = 0;  // parking chances left; set-up gives parking mode 3
    std::int32_t belt_count = 0;  // engine starts plus seat-belt presses since set-up
    // 0 after a level's set-up, 1 after its menu button: the menu then requests banners.
    static inline std::int32_t ad_count = 0;

    // The level table of set-up: level group and the environment of that level.
    void Method1();

    // ---- cab buttons ---------------------------------------------------------------------------
    void startbus();
    void upp();
    void downn();
    void horndown();
    void hornup();
    void leftind();
    void rightind();
    void headlights();
    void mirror();
    void seat();
    void annucement();
    void switchcamera();
    void controlchange();
    void breek();
    void re_born();
    void stoooooop();

    // ---- end of a level ------------------------------------------------------------------------
    void pk_nxtlevel();
    void pr_nxtlevel();
    void restart();
    void gametomain();
    void pause();
    void resume();

    static void describe(engine::type_builder<gameplay>& t);

protected:
    void start() override;
    void physics_step() override;
    void trigger_entered(engine::object& other) override;
    void trigger_left(engine::object& other) override;
    void collision_began(engine::object& other) override;

private:
    engine::sequence loadgear();
    engine::sequence loadeng();
    engine::sequence loadpick_last();
    engine::sequence loadparking_last();
    engine::sequence loadparking_fail();

    void freeze();
    void far_clip(float distance);
    void relocate(engine::object* to);
    void arrive(engine::object& volume);
    void start_parking(engine::object& volume);
    void parkingpark();
    void apply_sound_setting();
    // One indicator's press: its lamp and the shared sound on or off, the other side off.
    void indicator(const char* key, const char* other_key, engine::object* lamp, engine::object* other_lamp);

    engine::camera* f = nullptr;
    engine::camera* ff = nullptr;

    // The world as the vehicle found it at its spawn point, and the one-shot volumes that
    // changed it since: RESET shows the world so again and arms them for the next pass.
    struct arrival_view {
        bool taken = false;
        bool city = true;
        bool m_env = true;
        float far = 0.0f;
    } arrival_;
    std::vector<engine::object*> passed_env_volumes_;
    void passed_env_volume(engine::object& volume);

    // The marked obstacle last touched and when (game time): a vehicle pushed against it
    // rocks off and on again, and that is still the one bump.
    const engine::object* bumped_ = nullptr;
    double bumped_at_ = 0.0;
};
