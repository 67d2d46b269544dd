// The level controller's field table: the links, values and handlers the driving scene
// binds by name. Kept apart from the behaviour (gameplay.cpp) because it is long and
// changes only when the scene's wiring does.
#include "game/level/gameplay.h"

// Stringizes the member's name and takes its address from the same token, so the bound name can't
// drift from the C++ one. Renaming a member therefore changes the name the scene must use. It
// expands to a call on t, so it works only where a builder of that name is in scope.
#define HR_FIELD(name) t.field(#name, &gameplay::name)
#define HR_METHOD(name) t.method(#name, &gameplay::name)

// Static, and built from pointers to members, so the table is filled without a gameplay object.
// The private f and ff are left out because start() derives them from camm and cammm.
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

    // Bound as a plain object: start() and controlchange() look up its control_mode_switch and
    // skip the selection if there is none.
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

    // Method1() tests pk_levelno first; the pr_ groups get their turn only when it lies outside 1
    // to 10.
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
    // Picked by (pr_levelno - 1) % 4, so level 6 gives 5 % 4 = 1, which is ftexture2.
    HR_FIELD(ftexture1);
    HR_FIELD(ftexture2);
    HR_FIELD(ftexture3);
    HR_FIELD(ftexture4);
    HR_FIELD(particals);
    HR_FIELD(fire_works);
    HR_FIELD(myplayer);
    HR_FIELD(re);
    // Order matters in these twelve: cube2 leads to sp2 on level 3 but to sp8 on other levels.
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

    // start() sets this to 3 in mode 2 only, whereas it zeroes belt_count in every mode.
    HR_FIELD(fail_count);
    HR_FIELD(belt_count);
    // The address of a static member is an ordinary pointer, not a pointer to member, hence the
    // separate call with a hand-written name that must follow any rename.
    t.static_field("ad_count", &gameplay::ad_count);

    HR_METHOD(Method1);
    HR_METHOD(startbus);
    HR_METHOD(upp);
    HR_METHOD(downn);
    HR_METHOD(horndown);
    HR_METHOD(hornup);
    // indicator() needs keys and lamps as arguments, so these two argument-free wrappers are bound
    // instead.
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
    // Besides resume(), restart() and gametomain() also put the time scale back to 1, since
    // pause() leaves it at 0.
    HR_METHOD(restart);
    HR_METHOD(gametomain);
    HR_METHOD(pause);
    HR_METHOD(resume);
}

#undef HR_FIELD
#undef HR_METHOD

HR_COMPONENT(gameplay)
