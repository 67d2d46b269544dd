// The begin and end rules of overlaps and contacts, step by step, without a physics
// world: which objects hear "entered", "left" and "hit", how often and in what order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/collider.h"
#include "engine/contact_tracker.h"
#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/runtime.h"
#include "support/temp_folder.h"

namespace {

using strings = std::vector<std::string>;

struct step {
    std::string before;  // "disable:NAME", "enable:NAME" or "forget:NAME"
    // One manifold a string, its points separated by spaces: "zone>car" a trigger and a
    // collider inside it, "car*wall" two colliders touching; a leading "~" marks a
    // point too far apart to begin a pair.
    strings manifolds;
    strings events;  // "receiver.enter:other", ".leave:", ".hit:"
};

struct tracker_case {
    const char* name;
    std::vector<step> steps;
};

void PrintTo(const tracker_case& c, std::ostream* os) { *os << c.name; }

// A trigger volume "zone"; a body "car" with a collider of its own and two wheels below
// it; a second body "box"; scenery "wall".
class contact_tracker : public ::testing::TestWithParam<tracker_case> {
protected:
    void SetUp() override {
        log_.set_echo(false);
        engine::runtime_config cfg;
        cfg.assets_dir = root_;
        cfg.data_dir = root_;
        rt_ = std::make_unique<engine::runtime>(cfg, dev_, log_);
        auto& car = rt_->create_object("car");
        add("zone", rt_->create_object("zone"), nullptr);
        add("car", car, nullptr);
        add("wheel", rt_->create_object("wheel", &car), &car);
        add("wheel2", rt_->create_object("wheel2", &car), &car);
        add("box", rt_->create_object("box"), nullptr);
        add("wall", rt_->create_object("wall"), nullptr);
    }
    void TearDown() override { rt_.reset(); }

    void add(const std::string& name, engine::object& o, engine::object* body) {
        auto c = std::make_unique<engine::collider>();
        colliders_[name] = &static_cast<engine::collider&>(o.add_component(std::move(c)));
        bodies_[name] = body;
    }

    void find(engine::contact_tracker& t, std::string point) {
        const bool close = point[0] != '~';
        if (!close) point.erase(0, 1);
        if (auto gt = point.find('>'); gt != std::string::npos) {
            engine::collider* trig = colliders_.at(point.substr(0, gt));
            engine::collider* other = colliders_.at(point.substr(gt + 1));
            if (t.counts(trig, other, close))
                t.add(engine::contact_tracker::overlap{trig, other, &trig->owner(), &other->owner(),
                                                       bodies_.at(point.substr(gt + 1))});
        } else {
            const auto star = point.find('*');
            const std::string a = point.substr(0, star), b = point.substr(star + 1);
            engine::collider* ca = colliders_.at(a);
            engine::collider* cb = colliders_.at(b);
            if (t.counts_contact(ca, cb, close))
                t.add(
                    engine::contact_tracker::contact{ca, cb, &ca->owner(), &cb->owner(), bodies_.at(a), bodies_.at(b)});
        }
    }

    strings run_step(engine::contact_tracker& t, const step& s) {
        if (!s.before.empty()) {
            const auto colon = s.before.find(':');
            const std::string what = s.before.substr(0, colon);
            engine::collider* c = colliders_.at(s.before.substr(colon + 1));
            if (what == "forget")
                t.forget(c);
            else
                c->set_enabled(what == "enable");
        }
        t.begin_step();
        for (const auto& m : s.manifolds) {
            t.begin_manifold();
            std::istringstream points(m);
            for (std::string p; points >> p;) find(t, p);
        }
        strings out;
        for (const auto& e : t.finish_step()) {
            const char* kind = e.what == engine::contact_tracker::event::left      ? ".leave:"
                               : e.what == engine::contact_tracker::event::entered ? ".enter:"
                                                                                   : ".hit:";
            out.push_back(e.receiver->name() + kind + e.other->name());
        }
        return out;
    }

    support::temp_folder temp_{"hr-contact-test"};
    std::filesystem::path root_ = temp_.path();
    engine::diagnostic_log log_;
    engine::device dev_{log_};
    std::unique_ptr<engine::runtime> rt_;
    std::map<std::string, engine::collider*> colliders_;
    std::map<std::string, engine::object*> bodies_;
};

TEST_P(contact_tracker, events_step_by_step) {
    engine::contact_tracker t;
    int n = 0;
    for (const auto& s : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        EXPECT_EQ(run_step(t, s), s.events);
    }
}

const tracker_case cases[] = {
    {"overlap_entered_and_left_once_on_both_sides",
     {{"", {"zone>car"}, {"zone.enter:car", "car.enter:zone"}},
      {"", {"zone>car"}, {}},
      {"", {}, {"zone.leave:car", "car.leave:zone"}},
      {"", {}, {}}}},
    {"a_body_hears_once_however_many_of_its_colliders_are_inside",
     {{"",
       {"zone>wheel", "zone>wheel2"},
       {"zone.enter:wheel", "wheel.enter:zone", "car.enter:zone", "zone.enter:wheel2", "wheel2.enter:zone"}},
      {"", {"zone>wheel2"}, {"zone.leave:wheel", "wheel.leave:zone"}},
      {"", {}, {"zone.leave:wheel2", "wheel2.leave:zone", "car.leave:zone"}}}},
    {"a_far_point_begins_nothing_but_keeps_a_begun_pair",
     {{"", {"~zone>car"}, {}},
      {"", {"zone>car"}, {"zone.enter:car", "car.enter:zone"}},
      {"", {"~zone>car"}, {}},
      {"", {"~zone>car", "~car*wall"}, {}},
      {"", {}, {"zone.leave:car", "car.leave:zone"}}}},
    {"ends_come_before_beginnings",
     {{"", {"zone>car"}, {"zone.enter:car", "car.enter:zone"}},
      {"", {"zone>box"}, {"zone.leave:car", "car.leave:zone", "zone.enter:box", "box.enter:zone"}}}},
    {"a_contact_begins_once_for_both_sides_and_the_body_and_never_ends",
     {{"", {"wheel*wall wheel*wall"}, {"wheel.hit:wall", "wall.hit:wheel", "car.hit:wall"}},
      {"", {"~wall*wheel"}, {}},
      {"", {}, {}},
      {"", {"wheel*wall"}, {"wheel.hit:wall", "wall.hit:wheel", "car.hit:wall"}}}},
    {"a_collider_that_leaves_the_world_ends_without_left_and_is_entered_on_return",
     {{"", {"zone>car"}, {"zone.enter:car", "car.enter:zone"}},
      {"disable:car", {}, {}},
      {"enable:car", {"zone>car"}, {"zone.enter:car", "car.enter:zone"}}}},
    {"a_forgotten_collider_has_no_pair_to_keep",
     {{"", {"zone>car", "car*wall"}, {"zone.enter:car", "car.enter:zone", "car.hit:wall", "wall.hit:car"}},
      {"forget:car", {"~zone>car", "~car*wall"}, {}},
      {"", {"zone>car", "car*wall"}, {"zone.enter:car", "car.enter:zone", "car.hit:wall", "wall.hit:car"}}}},
};

INSTANTIATE_TEST_SUITE_P(rules, contact_tracker, ::testing::ValuesIn(cases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
