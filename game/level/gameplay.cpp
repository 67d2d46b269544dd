// The level controller: set-up and the level table, the cab display of every physics
// step, the cab buttons, the tag rules of the volumes and obstacles the vehicle meets,
// and the end of a level with its panels and navigation.
#include "game/level/gameplay.h"

#include <string>

#include "engine/device.h"
#include "engine/object.h"
#include "engine/rigid_body.h"
#include "engine/runtime.h"
#include "engine/settings_store.h"
#include "game/ads/AdsService.h"
#include "game/flow/mainmanu.h"
#include "platform/control_mode_switch.h"

namespace {

// The cab-control keys of the settings store. Set-up writes 0 to all of them, so each
// toggle starts every level switched off whatever an earlier level left behind.
constexpr const char* key_engine = "Control";
constexpr const char* key_scheme = "Controled";
constexpr const char* key_head = "Controlhead";
constexpr const char* key_mirror = "Controlmirror";
constexpr const char* key_left = "Controlleft";
constexpr const char* key_right = "Controlright";
constexpr const char* key_cam = "Controlcam";

// Engine-sound limits of the two views: the cab is quieter and lower.
struct sound_limits {
    float min_pitch, max_pitch, min_volume, max_volume;
};
constexpr sound_limits cab_sound{0.227f, 1.27f, 0.05f, 0.2f};
constexpr sound_limits outside_sound{0.75f, 1.75f, 1.143f, 0.306f};

constexpr double completion_wait = 6.0;
constexpr double failure_wait = 4.0;

}  // namespace

#define HR_FIELD(name) t.field(#name, &gameplay::name)
#define HR_METHOD(name) t.method(#name, &gameplay::name)

void gameplay::describe(engine::type_builder<gameplay>& t) {
    HR_FIELD(strt);
    HR_FIELD(geaar);
    HR_FIELD(carspeed);
    HR_FIELD(pitch_high);
    HR_FIELD(pitch_low);
    HR_FIELD(sound_high);
    HR_FIELD(sound_low);
    HR_FIELD(rr);
    HR_FIELD(torq);
    HR_FIELD(trb);
    HR_FIELD(engine_sound);

    HR_FIELD(canGroup);
    HR_FIELD(b1);
    HR_FIELD(b2);
    HR_FIELD(g);
    HR_FIELD(sb);
    HR_FIELD(stp);

    HR_FIELD(busstart);
    HR_FIELD(turnleft_sound);
    HR_FIELD(turnright_sound);
    HR_FIELD(beep_sound);
    HR_FIELD(button_click);
    HR_FIELD(anu);
    HR_FIELD(horn_sound);
    HR_FIELD(please);
    HR_FIELD(chair_sound);
    HR_FIELD(brake);
    HR_FIELD(pass);

    HR_FIELD(gear_sound);
    HR_FIELD(ind_sound);
    HR_FIELD(reverse_sound);
    HR_FIELD(seat_belt_sound);
    HR_FIELD(please_door_sound);
    HR_FIELD(parkingend_sound);
    HR_FIELD(alarm_sound);

    HR_FIELD(left_ind_light);
    HR_FIELD(right_ind_light);
    HR_FIELD(head_light);
    HR_FIELD(start_button);
    HR_FIELD(start_button2);
    HR_FIELD(arrow_start);
    HR_FIELD(arrow_door);
    HR_FIELD(seat_belt_button);
    HR_FIELD(mirror_button);
    HR_FIELD(handbreak);
    HR_FIELD(gas);
    HR_FIELD(up_ring);
    HR_FIELD(down_ring);
    HR_FIELD(bt);
    HR_FIELD(cam_bt);
    HR_FIELD(born_bt);
    HR_FIELD(Door_Buttonnn);
    HR_FIELD(img);
    HR_FIELD(s1);
    HR_FIELD(s2);
    HR_FIELD(s3);
    HR_FIELD(time_txt);
    HR_FIELD(fail_txt);
    HR_FIELD(levelno_txt);
    HR_FIELD(chance_img);
    HR_FIELD(canvs);

    HR_FIELD(rc_camera);
    HR_FIELD(in_camera);
    HR_FIELD(last_camera);
    HR_FIELD(camm);
    HR_FIELD(cammm);
    HR_FIELD(cam_cube);
    HR_FIELD(video_cube);

    HR_FIELD(pausepanel);
    HR_FIELD(pk_cmpltpanel);
    HR_FIELD(pr_cmpltpanel);
    HR_FIELD(pr_failpanel);

    HR_FIELD(pk_level1);
    HR_FIELD(pk_level2);
    HR_FIELD(pk_level3);
    HR_FIELD(pk_level4);
    HR_FIELD(pk_level5);
    HR_FIELD(pk_level6);
    HR_FIELD(pk_level7);
    HR_FIELD(pk_level8);
    HR_FIELD(pk_level9);
    HR_FIELD(pk_level10);
    HR_FIELD(pr_level1);
    HR_FIELD(pr_level2);
    HR_FIELD(pr_level3);
    HR_FIELD(pr_level4);
    HR_FIELD(pr_level5);
    HR_FIELD(pr_level6);
    HR_FIELD(pr_level7);
    HR_FIELD(pr_level8);
    HR_FIELD(pr_level9);
    HR_FIELD(pr_level10);
    HR_FIELD(truck1);
    HR_FIELD(truck2);
    HR_FIELD(truck3);
    HR_FIELD(city);
    HR_FIELD(m_env);
    HR_FIELD(new_env);
    HR_FIELD(car2);
    HR_FIELD(motor_cars);
    HR_FIELD(motor_cars2);
    HR_FIELD(floor_cube);
    HR_FIELD(parking_m);
    HR_FIELD(stooop);
    HR_FIELD(floor_mat);
    HR_FIELD(ftexture1);
    HR_FIELD(ftexture2);
    HR_FIELD(ftexture3);
    HR_FIELD(ftexture4);
    HR_FIELD(particals);
    HR_FIELD(fire_works);
    HR_FIELD(myplayer);
    HR_FIELD(re);
    HR_FIELD(sp1);
    HR_FIELD(sp2);
    HR_FIELD(sp3);
    HR_FIELD(sp4);
    HR_FIELD(sp5);
    HR_FIELD(sp6);
    HR_FIELD(sp7);
    HR_FIELD(sp8);
    HR_FIELD(sp9);
    HR_FIELD(sp10);
    HR_FIELD(sp11);
    HR_FIELD(sp12);
    HR_FIELD(a1);
    HR_FIELD(a2);
    HR_FIELD(a3);
    HR_FIELD(a4);

    HR_FIELD(fail_count);
    HR_FIELD(belt_count);
    t.static_field("ad_count", &gameplay::ad_count);

    HR_METHOD(Method1);
    HR_METHOD(startbus);
    HR_METHOD(upp);
    HR_METHOD(downn);
    HR_METHOD(horndown);
    HR_METHOD(hornup);
    HR_METHOD(leftind);
    HR_METHOD(rightind);
    HR_METHOD(headlights);
    HR_METHOD(mirror);
    HR_METHOD(seat);
    HR_METHOD(annucement);
    HR_METHOD(switchcamera);
    HR_METHOD(controlchange);
    HR_METHOD(breek);
    HR_METHOD(re_born);
    HR_METHOD(stoooooop);
    HR_METHOD(pk_nxtlevel);
    HR_METHOD(pr_nxtlevel);
    HR_METHOD(restart);
    HR_METHOD(gametomain);
    HR_METHOD(pause);
    HR_METHOD(resume);
}

#undef HR_FIELD
#undef HR_METHOD

// ---- set-up ---------------------------------------------------------------------------------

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

// ---- every physics step ------------------------------------------------------------------------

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

// ---- cab buttons -------------------------------------------------------------------------------

void gameplay::startbus() {
    auto& store = rt().store();
    const std::int32_t on = store.read(key_engine);
    if (on == 0) {
        arrow_start->set_active(false);
        ++belt_count;
        store.write(key_engine, 1);
        busstart->play();
        start_button->set_active(false);
        start_button2->set_active(true);
        begin(loadeng());
    } else if (on == 1) {
        start_button2->set_active(false);
        start_button->set_active(true);
        store.write(key_engine, 0);
        strt->engine_running = false;
    }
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

void gameplay::leftind() {
    button_click->play();
    auto& store = rt().store();
    const std::int32_t on = store.read(key_left);
    if (on == 0) {
        store.write(key_left, 1);
        // The lamps and the sound are shared: switching this side on switches the
        // other side off, key included, so its next press switches it on again.
        store.write(key_right, 0);
        left_ind_light->set_active(true);
        right_ind_light->set_active(false);
        ind_sound->set_active(true);
    } else if (on == 1) {
        store.write(key_left, 0);
        left_ind_light->set_active(false);
        right_ind_light->set_active(false);
        ind_sound->set_active(false);
    }
}

void gameplay::rightind() {
    button_click->play();
    auto& store = rt().store();
    const std::int32_t on = store.read(key_right);
    if (on == 0) {
        store.write(key_right, 1);
        store.write(key_left, 0);
        right_ind_light->set_active(true);
        left_ind_light->set_active(false);
        ind_sound->set_active(true);
    } else if (on == 1) {
        store.write(key_right, 0);
        right_ind_light->set_active(false);
        left_ind_light->set_active(false);
        ind_sound->set_active(false);
    }
}

void gameplay::headlights() {
    button_click->play();
    auto& store = rt().store();
    const std::int32_t on = store.read(key_head);
    if (on == 0) {
        store.write(key_head, 1);
        head_light->set_active(true);
    } else if (on == 1) {
        store.write(key_head, 0);
        head_light->set_active(false);
    }
}

void gameplay::mirror() {
    button_click->play();
    auto& store = rt().store();
    const std::int32_t on = store.read(key_mirror);
    if (on == 0) {
        cam_cube->set_active(true);
        video_cube->set_active(false);
        store.write(key_mirror, 1);
    } else if (on == 1) {
        store.write(key_mirror, 0);
        cam_cube->set_active(false);
        video_cube->set_active(true);
    }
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
    auto& store = rt().store();
    const std::int32_t cab = store.read(key_cam);
    if (cab == 0) {
        time_txt->set_enabled(true);
        mirror_button->set_active(true);
        store.write(key_cam, 1);
        pitch_low->min_pitch = cab_sound.min_pitch;
        pitch_high->max_pitch = cab_sound.max_pitch;
        sound_low->min_volume = cab_sound.min_volume;
        sound_high->max_volume = cab_sound.max_volume;
        rc_camera->set_active(false);
        in_camera->set_active(true);
        engine_sound->idle_clip = a1;
        engine_sound->high_clip = a3;
    } else if (cab == 1) {
        mirror_button->set_active(false);
        time_txt->set_enabled(false);
        pitch_low->min_pitch = outside_sound.min_pitch;
        pitch_high->max_pitch = outside_sound.max_pitch;
        sound_low->min_volume = outside_sound.min_volume;
        sound_high->max_volume = outside_sound.max_volume;
        store.write(key_cam, 0);
        in_camera->set_active(false);
        rc_camera->set_active(true);
        engine_sound->idle_clip = a2;
        engine_sound->high_clip = a4;
    }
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

// ---- tag rules ---------------------------------------------------------------------------------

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

// ---- end of a level ----------------------------------------------------------------------------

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

HR_COMPONENT(gameplay)
