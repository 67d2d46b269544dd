// The level controller's behaviour: set-up and the level table, the cab display of every
// physics step, the cab buttons, the tag rules of the volumes and obstacles the vehicle
// meets, and the end of a level with its panels and navigation. Its field table, what the
// scene binds by name, is in gameplay_fields.cpp.
//
// Index of this file:
// [SECTION] Set-up: vehicle, level group, chances, cab keys (start, Method1)
// [SECTION] Every physics step: the cab display, the gear and the engine sound
// [SECTION] Cab buttons: the two-state toggles (flip) and the other cab controls
// [SECTION] Tag rules: triggers and collisions, freezing, relocation
// [SECTION] End of a level: the end sequences, next level, restart, menu, pause
#include "game/level/gameplay.h"

#include <string>

#include "engine/device.h"
#include "engine/object.h"
#include "engine/rigid_body.h"
#include "engine/runtime.h"
#include "engine/settings_store.h"
#include "game/ads/AdsService.h"
#include "game/flow/mainmanu.h"
#include "game/flow/store_keys.h"
#include "game/world/toool.h"
#include "game/world/train.h"
#include "platform/control_mode_switch.h"

namespace {

// The cab-control keys of the settings store. Set-up writes 0 to all of them, so each
// toggle starts every level switched off whatever an earlier level left behind.
constexpr const char* key_engine = store_keys::cab_engine;
constexpr const char* key_scheme = store_keys::cab_scheme;
constexpr const char* key_head = store_keys::cab_headlights;
constexpr const char* key_mirror = store_keys::cab_mirror;
constexpr const char* key_left = store_keys::cab_left_indicator;
constexpr const char* key_right = store_keys::cab_right_indicator;
constexpr const char* key_cam = store_keys::cab_camera;

// Engine-sound limits of the two views: the cab is quieter and lower.
struct sound_limits {
    float min_pitch, max_pitch, min_volume, max_volume;
};
constexpr sound_limits cab_sound{0.227f, 1.27f, 0.05f, 0.2f};
constexpr sound_limits outside_sound{0.75f, 1.75f, 1.143f, 0.306f};

constexpr double completion_wait = 6.0;
// Touches of one obstacle closer together than this are one bump: one chance.
constexpr double bump_seconds = 1.0;
constexpr double failure_wait = 4.0;

// A two-state cab control: its key flips between 0 and 1 at each press, and the control
// follows. Any other value (a store edited by hand) leaves key and control as they are.
template <class On, class Off>
void flip(engine::settings_store& store, const char* key, On&& switch_on, Off&& switch_off) {
    const std::int32_t state = store.read(key);
    if (state == 0) {
        store.write(key, 1);
        switch_on();
    } else if (state == 1) {
        store.write(key, 0);
        switch_off();
    }
}

}  // namespace

// [SECTION] Set-up: vehicle, level group, chances, cab keys (start, Method1)

void gameplay::start() {
    ad_count = 0;

    switch (mainmanu::forbus) {
        case 3:
            truck3->set_active(true);
            break;
        case 2:
            truck2->set_active(true);
            break;
        case 1:
            truck1->set_active(true);
            break;
        default:
            break;
    }

    // Levels are played without banners. The service lives on the start-up scene; a
    // driving scene opened without it simply has none to hide.
    if (AdsService::instance) {
        AdsService::instance->lefthideBanner();
        AdsService::instance->righthideBanner();
    }

    // The door opens only at the stop.
    if (mainmanu::formode == 1) Door_Buttonnn->interactable = false;

    belt_count = 0;
    f = camm->get_component<engine::camera>();
    ff = cammm->get_component<engine::camera>();

    if (mainmanu::formode == 2) {
        chance_img->set_active(true);
        // Parking grounds are tight: a gentle engine.
        torq->torque = 5000.0f;
        fail_count = 3;
    }

    Method1();
    apply_sound_setting();

    auto& store = rt().store();
    store.write(key_mirror, 0);
    store.write(key_scheme, 0);
    if (auto* sw = canGroup->get_component<platform::control_mode_switch>())
        sw->select(platform::control_mode_switch::steering_wheel);
    store.write(key_head, 0);
    arrow_start->set_active(true);
    store.write(key_engine, 0);
    store.write(key_left, 0);
    store.write(key_right, 0);
    store.write(key_cam, 0);

    if (mainmanu::formode == 2) {
        levelno_txt->value = std::to_string(mainmanu::pr_levelno);
    } else if (mainmanu::formode == 1) {
        parking_m->set_active(false);
        levelno_txt->value = std::to_string(mainmanu::pk_levelno);
    }
}

void gameplay::Method1() {
    switch (mainmanu::pk_levelno) {
        case 1:
            m_env->set_active(false);
            pk_level1->set_active(true);
            return;
        case 2:
            m_env->set_active(false);
            new_env->set_active(true);
            pk_level2->set_active(true);
            return;
        case 3:
            pk_level3->set_active(true);
            return;
        case 4:
            m_env->set_active(false);
            car2->set_active(false);
            new_env->set_active(true);
            pk_level4->set_active(true);
            return;
        case 5:
            m_env->set_active(false);
            pk_level5->set_active(true);
            return;
        case 6:
            far_clip(150.0f);
            motor_cars2->set_active(true);
            new_env->set_active(true);
            m_env->set_active(false);
            car2->set_active(false);
            pk_level6->set_active(true);
            return;
        case 7:
            m_env->set_active(false);
            pk_level7->set_active(true);
            return;
        case 8:
            city->set_active(false);
            far_clip(90.0f);
            pk_level8->set_active(true);
            return;
        case 9:
            pk_level9->set_active(true);
            return;
        case 10:
            city->set_active(false);
            floor_cube->set_active(false);
            far_clip(90.0f);
            pk_level10->set_active(true);
            return;
        default:
            break;
    }

    const std::int32_t pr = mainmanu::pr_levelno;
    if (pr < 1 || pr > 10) return;
    engine::texture* const floors[] = {ftexture1, ftexture2, ftexture3, ftexture4};
    floor_mat->main_texture = floors[(pr - 1) % 4];
    engine::object* const groups[] = {pr_level1, pr_level2, pr_level3, pr_level4, pr_level5,
                                      pr_level6, pr_level7, pr_level8, pr_level9, pr_level10};
    groups[pr - 1]->set_active(true);
}

void gameplay::apply_sound_setting() { rt().set_listener_volume(mainmanu::forsound ? 0.0f : 1.0f); }

// [SECTION] Every physics step: the cab display, the gear and the engine sound

void gameplay::physics_step() {
    // Both set-ups (this one and the placement's) are done by the first step.
    if (!arrival_.taken) arrival_ = {true, city->active_self(), m_env->active_self(), f ? f->far_clip : 0.0f};
    const int position = g->gear_position();
    if (position == platform::gear_button::drive) {
        img->sprite = s1;
        reverse_sound->set_active(false);
    } else if (position == platform::gear_button::neutral) {
        img->sprite = s2;
        reverse_sound->set_active(false);
    } else if (position == platform::gear_button::reverse) {
        img->sprite = s3;
        reverse_sound->set_active(true);
    }

    time_txt->value = rt().dev().format_12h(rt().dev().local_time());

    if (mainmanu::formode == 2) fail_txt->value = std::to_string(fail_count);

    // Each step in the second gear starts another one-second gear sound; the oldest one
    // ending switches it off and the next step on again.
    const int gear = geaar->current_gear();
    if (gear == 1) {
        gear_sound->set_active(true);
        begin(loadgear());
    } else if (gear == 0) {
        gear_sound->set_active(false);
    }

    if (belt_count == 1) {
        seat_belt_button->set_active(true);
        seat_belt_sound->set_active(true);
    }

    // Engine buttons go away while driving; only the stop button comes back when slow.
    const float speed = carspeed->speed_kmh();
    if (speed > 10.0f) {
        start_button->set_active(false);
        start_button2->set_active(false);
    } else if (speed < 10.0f) {
        if (rt().store().read(key_engine) == 1) start_button2->set_active(true);
    }
}

engine::sequence gameplay::loadgear() {
    co_await engine::wait(1.0);
    gear_sound->set_active(false);
}

// [SECTION] Cab buttons: the two-state toggles (flip) and the other cab controls

void gameplay::startbus() {
    flip(
        rt().store(), key_engine,
        [this] {
            arrow_start->set_active(false);
            ++belt_count;
            busstart->play();
            start_button->set_active(false);
            start_button2->set_active(true);
            begin(loadeng());
        },
        [this] {
            start_button2->set_active(false);
            start_button->set_active(true);
            strt->engine_running = false;
        });
}

engine::sequence gameplay::loadeng() {
    // The engine catches while the starter sounds.
    co_await engine::wait(2.0);
    // Switched off again meanwhile: the engine stays off.
    if (rt().store().read(key_engine) == 1) strt->engine_running = true;
}

void gameplay::upp() {
    handbreak->set_active(false);
    gas->set_active(true);
    bt->interactable = true;
    rr->reverse_allowed = false;
    down_ring->set_active(false);
    up_ring->set_active(true);
    reverse_sound->set_active(false);
}

void gameplay::downn() {
    handbreak->set_active(true);
    gas->set_active(false);
    bt->interactable = false;
    rr->reverse_allowed = true;
    down_ring->set_active(true);
    up_ring->set_active(false);
    reverse_sound->set_active(true);
}

void gameplay::horndown() { horn_sound->play(); }

void gameplay::hornup() { horn_sound->stop(); }

void gameplay::indicator(const char* key, const char* other_key, engine::object* lamp, engine::object* other_lamp) {
    button_click->play();
    auto& store = rt().store();
    flip(
        store, key,
        [&] {
            // The lamps and the sound are shared: switching this side on switches the
            // other side off, key included, so its next press switches it on again.
            store.write(other_key, 0);
            lamp->set_active(true);
            other_lamp->set_active(false);
            ind_sound->set_active(true);
        },
        [&] {
            lamp->set_active(false);
            other_lamp->set_active(false);
            ind_sound->set_active(false);
        });
}

void gameplay::leftind() { indicator(key_left, key_right, left_ind_light, right_ind_light); }

void gameplay::rightind() { indicator(key_right, key_left, right_ind_light, left_ind_light); }

void gameplay::headlights() {
    button_click->play();
    flip(
        rt().store(), key_head, [this] { head_light->set_active(true); }, [this] { head_light->set_active(false); });
}

void gameplay::mirror() {
    button_click->play();
    flip(
        rt().store(), key_mirror,
        [this] {
            cam_cube->set_active(true);
            video_cube->set_active(false);
        },
        [this] {
            cam_cube->set_active(false);
            video_cube->set_active(true);
        });
}

void gameplay::seat() {
    chair_sound->play();
    ++belt_count;
    seat_belt_button->set_active(false);
    seat_belt_sound->set_active(false);
}

void gameplay::annucement() { anu->play(); }

void gameplay::switchcamera() {
    button_click->play();
    auto view = [this](bool cab) {
        const sound_limits& limits = cab ? cab_sound : outside_sound;
        mirror_button->set_active(cab);
        time_txt->set_enabled(cab);
        pitch_low->min_pitch = limits.min_pitch;
        pitch_high->max_pitch = limits.max_pitch;
        sound_low->min_volume = limits.min_volume;
        sound_high->max_volume = limits.max_volume;
        (cab ? rc_camera : in_camera)->set_active(false);
        (cab ? in_camera : rc_camera)->set_active(true);
        engine_sound->idle_clip = cab ? a1 : a2;
        engine_sound->high_clip = cab ? a3 : a4;
    };
    flip(
        rt().store(), key_cam, [&] { view(true); }, [&] { view(false); });
}

void gameplay::controlchange() {
    auto& store = rt().store();
    int scheme = -1;
    switch (store.read(key_scheme)) {
        case 0:
            store.write(key_scheme, 1);
            scheme = platform::control_mode_switch::touch_buttons;
            break;
        case 1:
            store.write(key_scheme, 2);
            scheme = platform::control_mode_switch::tilt;
            break;
        case 2:
            store.write(key_scheme, 0);
            scheme = platform::control_mode_switch::steering_wheel;
            break;
        default:
            return;
    }
    if (auto* sw = canGroup->get_component<platform::control_mode_switch>()) sw->select(scheme);
}

void gameplay::breek() {
    if (carspeed->speed_kmh() > 5.0f) brake->play();
}

void gameplay::re_born() {
    relocate(re);
    // The crossing behind the vehicle brings its train again on the next pass.
    if (auto* crossing = owner().get_component<train>()) crossing->rearm();
    // A booth left unpaid holds the vehicle again when it gets back there.
    if (auto* booth = owner().get_component<toool>()) booth->rearm();
    // Back at the spawn point the town and the countryside look as they did on arrival,
    // and the volumes that hid or showed them on the way out work again.
    if (!arrival_.taken) return;
    city->set_active(arrival_.city);
    m_env->set_active(arrival_.m_env);
    far_clip(arrival_.far);
    for (auto* v : passed_env_volumes_) v->set_active(true);
    passed_env_volumes_.clear();
}

void gameplay::passed_env_volume(engine::object& volume) {
    volume.set_active(false);
    passed_env_volumes_.push_back(&volume);
}

void gameplay::stoooooop() { stp->waiting = true; }

// [SECTION] Tag rules: triggers and collisions, freezing, relocation

void gameplay::freeze() { owner().get_component<engine::rigid_body>()->set_kinematic(true); }

void gameplay::far_clip(float distance) {
    // Both cameras always see equally far.
    if (f) f->far_clip = distance;
    if (ff) ff->far_clip = distance;
}

void gameplay::relocate(engine::object* to) {
    myplayer->set_position(to->position());
    myplayer->set_rotation(to->rotation());
}

void gameplay::trigger_entered(engine::object& other) {
    const std::int32_t pk = mainmanu::pk_levelno;
    if (other.compare_tag("turnleft")) {
        other.set_active(false);
        turnleft_sound->play();
    } else if (other.compare_tag("turnright")) {
        other.set_active(false);
        turnright_sound->play();
    } else if (other.compare_tag("mcars")) {
        other.set_active(false);
        if (pk == 4)
            motor_cars2->set_active(true);
        else if (pk == 2)
            motor_cars->set_active(true);
    } else if (other.compare_tag("pbus")) {
        beep_sound->play();
    } else if (other.compare_tag("arrive")) {
        arrive(other);
    } else if (other.compare_tag("arrow")) {
        other.set_active(false);
    } else if (other.compare_tag("cityhide")) {
        far_clip(90.0f);
        passed_env_volume(other);
        city->set_active(false);
    } else if (other.compare_tag("cammcube")) {
        stooop->set_active(true);
        passed_env_volume(other);
        if (pk == 4) {
            city->set_active(false);
            far_clip(150.0f);
        } else if (pk == 1) {
            city->set_active(false);
            m_env->set_active(false);
            far_clip(140.0f);
        }
    } else if (other.compare_tag("cityshow")) {
        far_clip(100.0f);
        passed_env_volume(other);
        city->set_active(true);
    } else if (other.compare_tag("start_parking")) {
        start_parking(other);
    } else if (other.compare_tag("parkingpark")) {
        parkingpark();
    } else {
        // Relocation volumes: level 3 has its own six points, every other level shares
        // the second six.
        static constexpr const char* cubes[] = {"cube1", "cube2", "cube3", "cube4", "cube5", "cube6"};
        engine::object* const level3[] = {sp1, sp2, sp3, sp4, sp5, sp6};
        engine::object* const others[] = {sp7, sp8, sp9, sp10, sp11, sp12};
        for (int i = 0; i < 6; ++i)
            if (other.compare_tag(cubes[i])) {
                relocate(pk == 3 ? level3[i] : others[i]);
                return;
            }
    }
}

void gameplay::arrive(engine::object& volume) {
    canvs->set_active(false);
    b1->pressing = false;
    b2->pressing = false;
    bt->interactable = false;
    time_txt->set_enabled(false);
    sb->play_heavy_impact();
    trb->turbo = false;
    volume.set_active(false);
    freeze();
    begin(loadpick_last());
}

void gameplay::start_parking(engine::object& volume) {
    Door_Buttonnn->interactable = true;
    volume.set_active(false);
    freeze();
    rc_camera->set_active(false);
    in_camera->set_active(false);
    cam_bt->interactable = false;
    born_bt->interactable = false;
    time_txt->set_enabled(false);
    arrow_door->set_active(true);
    please_door_sound->set_active(true);
}

void gameplay::parkingpark() {
    sb->play_heavy_impact();
    trb->turbo = false;
    time_txt->set_enabled(false);
    canvs->set_active(false);
    b1->pressing = false;
    b2->pressing = false;
    particals->set_active(true);
    freeze();
    in_camera->set_active(false);
    rc_camera->set_active(false);
    last_camera->set_active(true);
    begin(loadparking_last());
}

void gameplay::trigger_left(engine::object& other) {
    if (other.compare_tag("pbus")) beep_sound->stop();
}

void gameplay::collision_began(engine::object& other) {
    if (other.compare_tag("parkingfail")) {
        const double now = rt().game_time();
        const bool same_bump = &other == bumped_ && now - bumped_at_ < bump_seconds;
        bumped_ = &other;
        bumped_at_ = now;
        if (same_bump) return;
        rt().dev().vibrate();
        --fail_count;
        if (fail_count <= 0) {
            freeze();
            alarm_sound->set_active(true);
            begin(loadparking_fail());
        }
    } else if (other.compare_tag("plz")) {
        please->play();
    }
}

// [SECTION] End of a level: the end sequences, next level, restart, menu, pause

engine::sequence gameplay::loadpick_last() {
    rc_camera->set_active(false);
    in_camera->set_active(false);
    last_camera->set_active(true);
    fire_works->set_active(true);
    co_await engine::wait(completion_wait);
    rt().set_listener_volume(0.0f);
    pk_cmpltpanel->set_active(true);
    canvs->set_active(true);
}

engine::sequence gameplay::loadparking_last() {
    parkingend_sound->set_active(true);
    co_await engine::wait(completion_wait);
    rt().set_listener_volume(0.0f);
    pr_cmpltpanel->set_active(true);
    canvs->set_active(true);
}

engine::sequence gameplay::loadparking_fail() {
    co_await engine::wait(failure_wait);
    rt().set_listener_volume(0.0f);
    pr_failpanel->set_active(true);
}

void gameplay::pk_nxtlevel() {
    if (mainmanu::pk_levelno > 9) {
        rt().load_scene("mainmanu");
        return;
    }
    ++mainmanu::pk_levelno;
    rt().load_scene(rt().active_scene_index());
}

void gameplay::pr_nxtlevel() {
    if (mainmanu::pr_levelno > 9) {
        rt().load_scene("mainmanu");
        return;
    }
    ++mainmanu::pr_levelno;
    rt().load_scene(rt().active_scene_index());
}

void gameplay::restart() {
    rt().set_time_scale(1.0);
    rt().load_scene(rt().active_scene_index());
}

void gameplay::gametomain() {
    ad_count = 1;
    rt().load_scene("mainmanu");
    rt().set_time_scale(1.0);
}

void gameplay::pause() {
    rt().set_listener_volume(0.0f);
    rt().set_time_scale(0.0);
    pausepanel->set_active(true);
}

void gameplay::resume() {
    apply_sound_setting();
    rt().set_time_scale(1.0);
    pausepanel->set_active(false);
}
