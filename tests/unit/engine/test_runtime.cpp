// Lifecycle order, frame order and scene loading of the runtime, recorded by probes.
#include <algorithm>

#include "engine/camera.h"
#include "engine/runtime.h"
#include "support/engine_fixture.h"

namespace {

using test::engine_test;
using test::probe_object;
using strings = std::vector<std::string>;

// The journal lines about one probe, in order.
strings of(const strings& j, const std::string& label) {
    // Journal lines have the form label.hook. The dot is part of the prefix, so label "A" does not
    // pick up lines of a label such as "AB", and rfind at position 0 tests only the start of the
    // line. The label and dot are cut off, leaving "awake", "start" and so on.
    strings out;
    for (auto& s : j)
        if (s.rfind(label + ".", 0) == 0) out.push_back(s.substr(label.size() + 1));
    return out;
}

// A line that is not in the journal gives j.size(). On the left of EXPECT_LT that fails the check;
// on the right it counts as later than anything found.
std::size_t first(const strings& j, const std::string& line) {
    return static_cast<std::size_t>(std::find(j.begin(), j.end(), line) - j.begin());
}

class runtime_lifecycle : public engine_test {};

TEST_F(runtime_lifecycle, every_awake_of_a_scene_runs_before_any_start) {
    // C is a child of B, so the scene covers both siblings and nesting.
    scene("s", "{\"objects\": [" + probe_object("A") + ", " + probe_object("B", "", probe_object("C")) + "]}");
    boot();
    frames(1);
    // take() hands over the lines recorded since the last take, so later checks do not see older
    // hooks.
    auto j = take();
    for (auto* a : {"A.awake", "B.awake", "C.awake"})
        for (auto* s : {"A.start", "B.start", "C.start"}) EXPECT_LT(first(j, a), first(j, s)) << a << " before " << s;
    // Awake then enable, object by object, parent first.
    EXPECT_EQ(strings(j.begin(), j.begin() + 6),
              (strings{"A.awake", "A.enable", "B.awake", "B.enable", "C.awake", "C.enable"}));
}

// What one probe hears over a sequence of actions on its object.
struct activation_case {
    const char* name;
    // False puts "active": false into the scene file, so the object is loaded but not live.
    bool starts_active;
    std::vector<bool> toggles;  // set_active values, with a frame after each
    strings expected;           // hooks of the probe, steps and updates left out
    friend void PrintTo(const activation_case& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface rather than TestWithParam, because engine_test already brings in
// testing::Test and a second copy of that base would be ambiguous.
class runtime_activation : public engine_test, public ::testing::WithParamInterface<activation_case> {};

TEST_P(runtime_activation, hooks_in_order) {
    const auto& c = GetParam();
    scene("s", "{\"objects\": [" + probe_object("P", c.starts_active ? "" : "\"active\": false") + "]}");
    auto& rt = boot();
    // One frame before the first toggle, so a probe that is active at load has had its start by
    // then.
    frames(1);
    for (bool on : c.toggles) {
        rt.find_object("/P")->set_active(on);
        frames(1);
    }
    strings got;
    // Steps and updates are dropped because their number depends on how many frames a case runs,
    // while the other hooks must match exactly.
    for (auto& s : of(take(), "P"))
        if (s != "step" && s != "update") got.push_back(s);
    EXPECT_EQ(got, c.expected);
}

// A frame follows each toggle, so with toggles true, false, true the first true brings awake and
// enable, and start runs in the frame after it. The false then brings disable and the last true
// enable alone: awake and start come once in a component's life, enable and disable on each
// change.
INSTANTIATE_TEST_SUITE_P(
    cases, runtime_activation,
    ::testing::Values(activation_case{"active_at_load", true, {}, {"awake", "enable", "start"}},
                      activation_case{"inactive_at_load_gets_nothing", false, {}, {}},
                      activation_case{
                          "first_activation_awakes_then_enables", false, {true}, {"awake", "enable", "start"}},
                      activation_case{"enable_on_each_activation_start_once",
                                      true,
                                      {false, true, false, true},
                                      {"awake", "enable", "start", "disable", "enable", "disable", "enable"}},
                      activation_case{"disabled_before_start_starts_on_next_enable",
                                      false,
                                      {true, false, true},
                                      {"awake", "enable", "start", "disable", "enable"}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(runtime_lifecycle, start_runs_before_the_first_step_and_the_first_update) {
    scene("s", "{\"objects\": [" + probe_object("A") + "]}");
    boot();
    frames(3);  // 3/60 s: at least one physics step
    auto j = of(take(), "A");
    // Stops the test here if the journal is too short for j[2]. Awake and enable take places 0 and
    // 1.
    ASSERT_GE(j.size(), 4u);
    EXPECT_EQ(j[2], "start");
    EXPECT_LT(first(j, "start"), first(j, "step"));
    EXPECT_LT(first(j, "start"), first(j, "update"));
}

TEST_F(runtime_lifecycle, a_component_enabled_mid_frame_starts_before_its_first_step) {
    scene("s", "{\"objects\": [" + probe_object("A", "\"active\": false") + "]}");
    auto& rt = boot();
    frames(1);
    // Awake and enable run inside this call, while start is left pending. No frame follows, so the
    // start seen below comes from the event itself.
    rt.find_object("/A")->set_active(true);
    // An event from outside the frame runs the pending start first.
    rt.send_trigger_entered(*rt.find_object("/A"), *rt.find_object("/A"));
    EXPECT_EQ(of(take(), "A"), (strings{"awake", "enable", "start", "enter:A"}));
}

TEST_F(runtime_lifecycle, activating_a_parent_activates_the_components_of_its_children) {
    scene("s", "{\"objects\": [" + probe_object("P", "\"active\": false", probe_object("C")) + "]}");
    auto& rt = boot();
    frames(1);
    // C is active by its own flag, yet hears nothing while its parent is inactive, not even awake.
    EXPECT_TRUE(take().empty());
    rt.find_object("/P")->set_active(true);
    frames(1);
    auto j = take();
    EXPECT_EQ(strings(j.begin(), j.begin() + 4), (strings{"P.awake", "P.enable", "C.awake", "C.enable"}));
    rt.find_object("/P")->set_active(false);
    // Read without a frame in between: disabling reaches the object and its children inside
    // set_active.
    j = take();
    EXPECT_EQ(j, (strings{"P.disable", "C.disable"}));
    // The two flags part here. C is off because of its parent, but its own flag is untouched, so
    // it can come back when the parent does.
    EXPECT_FALSE(rt.find_object("/P/C")->active_in_hierarchy());
    EXPECT_TRUE(rt.find_object("/P/C")->active_self());
}

TEST_F(runtime_lifecycle, an_inactive_object_gets_no_frames_steps_or_triggers) {
    scene("s", "{\"objects\": [" + probe_object("A") + ", " + probe_object("B") + "]}");
    auto& rt = boot();
    frames(2);
    rt.find_object("/A")->set_active(false);
    // Throws away the first frames and the disable, leaving only what arrives while A is inactive.
    take();
    // Ten frames are 10/60 s, long enough for several physics steps at 50 per second, so a stray
    // step would show.
    frames(10);
    rt.send_trigger_entered(*rt.find_object("/A"), *rt.find_object("/B"));
    rt.send_trigger_left(*rt.find_object("/A"), *rt.find_object("/B"));
    rt.send_collision(*rt.find_object("/A"), *rt.find_object("/B"));
    EXPECT_TRUE(of(take(), "A").empty());
}

TEST_F(runtime_lifecycle, a_disabled_component_on_an_active_object_gets_nothing) {
    scene("s", "{\"objects\": [" + probe_object("A") + "]}");
    boot();
    frames(1);
    auto& p = probe_at("/A");
    // Switches off the component alone; its object stays active.
    p.set_enabled(false);
    take();
    frames(5);
    EXPECT_TRUE(take().empty());
    p.set_enabled(true);
    // Enable is heard inside set_enabled, with no frame run, and awake is not repeated.
    EXPECT_EQ(take(), (strings{"A.enable"}));
}

TEST_F(runtime_lifecycle, unloading_disables_every_component_then_destroys_them) {
    scene("one", "{\"objects\": [" + probe_object("A") + ", " + probe_object("B") + ", " +
                     probe_object("Off", "\"active\": false") + "]}");
    scene("two", "{\"objects\": []}");
    auto& rt = boot();
    frames(1);
    take();
    // Only a request: the swap comes at the end of the next frame, which is why a frame follows
    // and why updates of the old scene are filtered out below.
    rt.load_scene("two");
    frames(1);
    auto j = take();
    strings hooks;
    for (auto& s : j)
        if (s.find("update") == std::string::npos && s.find("step") == std::string::npos) hooks.push_back(s);
    // Both disables come before the first destroy, so a component still finds the others
    // undestroyed while it is being disabled. "Off" was never awake and gets neither hook.
    EXPECT_EQ(hooks, (strings{"A.disable", "B.disable", "A.destroy", "B.destroy"}));
    EXPECT_EQ(rt.active_scene(), "two");
}

TEST_F(runtime_lifecycle, destroy_stops_callbacks_at_once_and_removes_at_the_end_of_the_frame) {
    scene("s", "{\"objects\": [" + probe_object("A") + ", " + probe_object("B") + "]}");
    auto& rt = boot();
    frames(1);
    take();
    // This reference may be used until the next frame ends. After that the object is gone, so the
    // last check looks it up by path again.
    auto& a = *rt.find_object("/A");
    rt.destroy(a);
    rt.send_trigger_entered(a, *rt.find_object("/B"));
    // Not even disable is heard yet. It comes with destroy at the end of the frame, and the update
    // of that frame is skipped.
    EXPECT_TRUE(of(take(), "A").empty());
    frames(1);
    EXPECT_EQ(of(take(), "A"), (strings{"disable", "destroy"}));
    EXPECT_EQ(rt.find_object("/A"), nullptr);
}

// Queries by type are answered from a list kept between frames; it must follow every
// component that goes live or leaves, not only those of the first query.
TEST_F(runtime_lifecycle, find_all_follows_components_going_live_and_leaving) {
    scene("s", "{\"objects\": [" + probe_object("A") + ", " + probe_object("B") + "]}");
    scene("t", "{\"objects\": [" + probe_object("T") + "]}");
    auto& rt = boot();
    frames(1);
    // Queries afresh on each call, so every comparison below tests the list as it stands at that
    // moment.
    auto labels = [&] {
        strings out;
        for (auto* p : rt.find_all<test::probe>()) out.push_back(p->label);
        return out;
    };
    EXPECT_EQ(labels(), (strings{"A", "B"}));
    // Added from code, not from a scene file, and found by the next query with no frame in
    // between.
    rt.create_object("C").add_component<test::probe>().label = "C";
    EXPECT_EQ(labels(), (strings{"A", "B", "C"}));
    rt.destroy(*rt.find_object("/A"));
    // A leaves the answer as soon as destroy is called, though the object itself stays until the
    // frame ends. The same list after the next frame shows that the removal neither brings it back
    // nor drops another.
    EXPECT_EQ(labels(), (strings{"B", "C"}));
    frames(1);
    EXPECT_EQ(labels(), (strings{"B", "C"}));
    // A query for a type with no components gives an empty list, and asking for a second type must
    // not disturb the list kept for the first.
    EXPECT_TRUE(rt.find_all<engine::camera>().empty());
    rt.load_scene("t");
    frames(1);
    // C was made by code but goes with the old scene all the same, as it was not marked to
    // survive.
    EXPECT_EQ(labels(), (strings{"T"}));
}

// ---- frame order ------------------------------------------------------------------------

class runtime_frame_order : public engine_test {};

TEST_F(runtime_frame_order, time_scale_zero_stops_steps_but_not_frames) {
    scene("s", "{\"objects\": [" + probe_object("A") + "]}");
    auto& rt = boot();
    frames(1);
    rt.set_time_scale(0);
    take();
    // Read after the scale is set, so steps from the first frame are not counted.
    const auto steps = rt.steps();
    frames(30);
    auto j = of(take(), "A");
    EXPECT_EQ(rt.steps(), steps);
    EXPECT_EQ(std::count(j.begin(), j.end(), "update"), 30);
    EXPECT_EQ(std::count(j.begin(), j.end(), "step"), 0);
    // Frame time is scaled time, so it is zero although updates keep coming. Code that divides by
    // it must allow for that.
    EXPECT_EQ(rt.frame_time(), 0.0);
}

TEST_F(runtime_frame_order, fifty_physics_steps_per_second_of_game_time) {
    scene("s", "{\"objects\": []}");
    auto& rt = boot();
    frames(60);
    // 60 frames of 1/60 s make one second, thus 50 steps. The tolerance of 1 allows for a step
    // that falls just either side of the last frame.
    EXPECT_NEAR(static_cast<double>(rt.steps()), 50.0, 1.0);
    rt.set_time_scale(0.5);
    const auto before = rt.steps();
    frames(60);
    // At half scale the same 60 frames are half a second of game time, so 25 steps.
    EXPECT_NEAR(static_cast<double>(rt.steps() - before), 25.0, 1.0);
}

// ---- scene loading ----------------------------------------------------------------------

class runtime_scene_loading : public engine_test {};

TEST_F(runtime_scene_loading, a_load_happens_at_the_end_of_the_frame_that_asked_for_it) {
    scene("one", "{\"objects\": [" + probe_object("A") + ", " + probe_object("B") + "]}");
    scene("two", "{\"objects\": [" + probe_object("N") + "]}");
    auto& rt = boot();
    frames(1);
    // Makes A ask for the load from inside its own update. A comes before B, so B's update is
    // still to come when the request is made.
    probe_at("/A").load_on_update = "two";
    take();
    frames(1);
    auto j = take();
    // B still had its update in the frame of the request, before the old scene went.
    EXPECT_LT(first(j, "B.update"), first(j, "A.disable"));
    // The old scene is destroyed in full before the new one awakes, so the two never overlap.
    EXPECT_LT(first(j, "A.destroy"), first(j, "N.awake"));
    EXPECT_EQ(rt.active_scene(), "two");
}

TEST_F(runtime_scene_loading, objects_kept_across_loads_get_no_new_lifecycle_calls) {
    scene("one", "{\"objects\": [" + test::probe_object("K", "", "") + "]}");
    scene("two", "{\"objects\": []}");
    // Mark K to survive from its awake, as a service object does.
    std::ofstream(root_ / "assets" / "scenes" / "one.json")
        << "{\"objects\": [{\"name\": \"K\", \"components\": [{\"type\": \"probe\", \"label\": \"K\", \"survive\": "
           "true}]}]}";
    // Booted only after the file has been rewritten, so the scene is read with the survive flag in
    // it.
    auto& rt = boot();
    frames(1);
    take();
    // Each call empties the journal, so it reports the hooks since the call before.
    auto hooks = [&] {
        auto j = of(take(), "K");
        j.erase(std::remove_if(j.begin(), j.end(), [](auto& s) { return s == "update" || s == "step"; }), j.end());
        return j;
    };
    rt.load_scene("two");
    // The load happens at the end of the first frame; the second shows what K hears once the new
    // scene runs.
    frames(2);
    EXPECT_TRUE(hooks().empty());
    ASSERT_NE(rt.find_object("/K"), nullptr);
    // Loading scene one again brings a second K: only the new one goes through its hooks.
    rt.load_scene(0);
    frames(2);
    // Both objects carry the label K, so their lines mix. One awake, enable and start between them
    // means that the kept one got none.
    EXPECT_EQ(hooks(), (strings{"awake", "enable", "start"}));
    int ks = 0;
    for (auto* r : rt.roots()) ks += r->name() == "K";
    // The kept K and the new one stand side by side: loading does not merge or replace objects of
    // the same name.
    EXPECT_EQ(ks, 2);
}

TEST_F(runtime_scene_loading, reload_by_index_rebuilds_the_scene_from_its_file) {
    scene("s", "{\"objects\": [" + probe_object("A") + "]}");
    auto& rt = boot();
    frames(1);
    // Changes made to the live objects only. The scene file still has label "A" and gives no
    // position, so the reload must bring back "A" and the origin.
    probe_at("/A").label = "changed";
    rt.find_object("/A")->set_position({5, 0, 0});
    rt.load_scene(rt.active_scene_index());
    frames(1);
    EXPECT_EQ(probe_at("/A").label, "A");
    EXPECT_EQ(rt.find_object("/A")->position(), glm::vec3(0.0f));
}

TEST_F(runtime_scene_loading, a_broken_scene_file_leaves_the_running_scene_in_place) {
    scene("good", "{\"objects\": [" + probe_object("A") + "]}");
    scene("bad", "{\"objects\": [{\"name\": \"X\", \"components\": [{\"type\": \"nosuch\"}]}]}");
    auto& rt = boot();
    frames(1);
    // Fails while the file is being read. The old scene must not be torn down before the new one
    // is known to be good, or nothing would be left to run.
    rt.load_scene("bad");
    frames(1);
    EXPECT_EQ(rt.active_scene(), "good");
    EXPECT_NE(rt.last_error().find("unknown component type 'nosuch'"), std::string::npos);
    // Checks the component and not just the scene name: A must not have been disabled on the way
    // to the failed load.
    EXPECT_TRUE(probe_at("/A").active_and_enabled());
}

}  // namespace
