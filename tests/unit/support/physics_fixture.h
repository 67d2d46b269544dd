// A run with the Bullet world and no scene file, for tests of the physics layer and the
// platform packages: objects are made in code and the run is advanced frame by frame.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/bullet_world.h"
#include "engine/collider.h"
#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/rigid_body.h"
#include "engine/runtime.h"
#include "platform/install_physics.h"
#include "platform/vehicle_controller.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"

namespace test {

// Unlike engine_test, SetUp makes the runtime without calling boot(), so no build list is needed
// and the tests can add objects at once. The probes write to the same journal as there.
class physics_test : public ::testing::Test {
protected:
    void SetUp() override {
        journal().clear();
        std::filesystem::create_directories(root_ / "assets" / "scenes");
        std::filesystem::create_directories(root_ / "data");
        log_.set_echo(false);
        engine::runtime_config cfg;
        cfg.assets_dir = root_ / "assets";
        cfg.data_dir = root_ / "data";
        rt_ = std::make_unique<engine::runtime>(cfg, dev_, log_);
        platform::install_physics(*rt_);
    }
    void TearDown() override { rt_.reset(); }

    engine::runtime& rt() { return *rt_; }
    // The pointer is used unchecked: it relies on install_physics having run in SetUp.
    engine::bullet_world& world() { return *engine::bullet_world::of(*rt_); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt_->frame(1.0 / 60.0);
    }
    // Frames of exactly one physics step each.
    void steps(int n = 1) {
        // The frame lasts the runtime's own fixed step, so the count holds whatever that step is;
        // with frames() it depends on how the step compares with 1/60 s.
        for (int i = 0; i < n; ++i) rt_->frame(rt_->fixed_step());
    }
    // Rounded to the nearest frame: 0.33 s is 19.8 frames and runs 20, where plain truncation
    // would run 19.
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

    // `pos` is relative to the parent when there is one, otherwise the object's own position.
    engine::object& make(const std::string& name, glm::vec3 pos, engine::object* parent = nullptr) {
        auto& o = rt_->create_object(name, parent);
        if (parent)
            o.set_local_position(pos);
        else
            o.set_position(pos);
        return o;
    }
    engine::collider& add_box(engine::object& o, glm::vec3 size, bool trigger = false, glm::vec3 center = {}) {
        // The fields are filled in before the component is handed over, so hooks that run on
        // adding already see them. The object owns it from then on, and the cast relies on
        // add_component returning the component it was given.
        auto c = std::make_unique<engine::collider>();
        c->kind = "box";
        c->size = size;
        c->center = center;
        c->is_trigger = trigger;
        return static_cast<engine::collider&>(o.add_component(std::move(c)));
    }
    engine::rigid_body& add_body(engine::object& o, float mass, bool kinematic = false) {
        auto b = std::make_unique<engine::rigid_body>();
        b->mass = mass;
        b->kinematic = kinematic;
        return static_cast<engine::rigid_body&>(o.add_component(std::move(b)));
    }
    // Labelled with the object's name, so its events read as "bus.hit:ground". Call it before the
    // frames whose events are wanted.
    probe& listen(engine::object& o) {
        auto p = std::make_unique<probe>();
        p->label = o.name();
        return static_cast<probe&>(o.add_component(std::move(p)));
    }
    // Ground: a wide flat mesh at y = 0.
    engine::object& ground(float extent = 400.0f) {
        auto& g = make("ground", {0, 0, 0});
        auto c = std::make_unique<engine::collider>();
        c->kind = "mesh";
        c->size = {extent, 0, extent};
        g.add_component(std::move(c));
        return g;
    }
    // A 12-tonne bus standing on the ground, engine off, facing +z.
    platform::vehicle_controller& bus(glm::vec3 pos = {0, 1.0f, 0}, const std::string& name = "bus") {
        // The ground is not made here; a test calls ground() as well, or the bus has nothing to
        // stand on. With its size as full extents, the box reaches from 0.3 to 2.7 above the
        // object's origin, which leaves room below for the wheels. The controller comes last, when
        // the body and the box are already on the object.
        auto& o = make(name, pos);
        add_body(o, 12000);
        add_box(o, {2.5f, 2.4f, 11.0f}, false, {0, 1.5f, 0});
        return o.add_component<platform::vehicle_controller>();
    }
    // The journal lines of the physics events, without the lifecycle noise.
    std::vector<std::string> events() {
        std::vector<std::string> out;
        // The dot and the colon are part of the match: "bus.enter:stop" is kept, "bus.enable" and
        // "bus.step" are not.
        for (auto& s : journal())
            if (s.find(".enter:") != std::string::npos || s.find(".leave:") != std::string::npos ||
                s.find(".hit:") != std::string::npos)
                out.push_back(s);
        // The lines left out are dropped too, so a test that also wants lifecycle lines must read
        // the journal before this call.
        journal().clear();
        return out;
    }

    // Declared in order of use, as in engine_test: the runtime goes first and the folder last.
    support::temp_folder temp_{"hr-physics-test"};
    std::filesystem::path root_ = temp_.path();
    engine::diagnostic_log log_;
    engine::device dev_{log_};
    std::unique_ptr<engine::runtime> rt_;
};

}  // namespace test
