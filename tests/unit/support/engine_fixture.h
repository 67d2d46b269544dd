// A small world for engine tests: scene files written to a temporary assets folder, a
// runtime over them, and a probe component that records every hook it receives.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/runtime.h"
#include "engine/type_registry.h"
#include "support/temp_folder.h"

namespace test {

// Every hook call, as "label.hook".
inline std::vector<std::string>& journal() {
    // One journal for the whole test program, made on first use. Every probe appends to it, so the
    // fixtures clear it in SetUp; lines of an earlier test would otherwise show up in the next
    // one.
    static std::vector<std::string> j;
    return j;
}

// Lines are appended as the hooks run, so the journal gives the order of calls across objects, not
// just within one. The label has to be set, by the scene or in code, before the first hook that
// matters; until then the lines start with "?".
class probe : public engine::component {
public:
    std::string label = "?";
    bool survive = false;        // ask to be kept across loads in awake
    std::string load_on_update;  // scene to load from the first update
    engine::object* link = nullptr;
    static void describe(engine::type_builder<probe>& t) {
        t.field("label", &probe::label);
        t.field("survive", &probe::survive);
        t.field("load_on_update", &probe::load_on_update);
        t.field("link", &probe::link).optional();
        t.method("poke", &probe::poke);
    }
    void poke() { note("poke"); }
    void note(const std::string& what) { journal().push_back(label + "." + what); }

protected:
    void awake() override {
        note("awake");
        if (survive) rt().keep_across_loads(owner());
    }
    void on_enable() override { note("enable"); }
    void on_disable() override { note("disable"); }
    void start() override { note("start"); }
    void update() override {
        note("update");
        if (!load_on_update.empty()) {
            rt().load_scene(load_on_update);
            // Cleared so that a probe kept across loads asks for the scene once, not again on
            // every later update.
            load_on_update.clear();
        }
    }
    void physics_step() override { note("step"); }
    void trigger_entered(engine::object& o) override { note("enter:" + o.name()); }
    void trigger_left(engine::object& o) override { note("leave:" + o.name()); }
    void collision_began(engine::object& o) override { note("hit:" + o.name()); }
    void on_destroy() override { note("destroy"); }
};

class engine_test : public ::testing::Test {
protected:
    void SetUp() override {
        journal().clear();
        // The folders must exist before scene() runs, as an ofstream creates a file but not the
        // folders above it.
        std::filesystem::create_directories(root_ / "assets" / "scenes");
        std::filesystem::create_directories(root_ / "data");
        log_.set_echo(false);
    }
    // Ends the run while the log, the device and the folder it was given are still there.
    void TearDown() override { rt_.reset(); }
    // Writes assets/scenes/NAME.json; the build list is the scenes in the order written.
    void scene(const std::string& name, const std::string& json) {
        std::ofstream(root_ / "assets" / "scenes" / (name + ".json")) << json;
        // Writing a scene again replaces its file but keeps its place in the build list.
        if (std::find(build_.begin(), build_.end(), name) == build_.end()) build_.push_back(name);
        std::string list = "{\"scenes\": [";
        // The list is written anew on each call, so it is complete after any of them: scenes a and
        // b give {"scenes": ["a", "b"]}. Names go in unescaped, so they must hold no quotes or
        // backslashes.
        for (std::size_t i = 0; i < build_.size(); ++i) list += (i ? ", \"" : "\"") + build_[i] + "\"";
        std::ofstream(root_ / "assets" / "scenes" / "build.json") << list << "]}";
    }
    engine::runtime& boot() {
        engine::runtime_config cfg;
        cfg.assets_dir = root_ / "assets";
        cfg.data_dir = root_ / "data";
        // A second boot in one test builds the new runtime before the old one is destroyed, and
        // references into the old one end there. The folders, log and device carry over, so the
        // new run finds the data the first one left.
        rt_ = std::make_unique<engine::runtime>(cfg, dev_, log_);
        EXPECT_TRUE(rt_->boot()) << rt_->last_error();
        return *rt_;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt_->frame(1.0 / 60.0);
    }
    probe& probe_at(const std::string& path) {
        auto* o = rt_->find_object(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->get_component<probe>();
    }
    // Empties the journal as it copies it, so each call gives only the lines since the last one.
    std::vector<std::string> take() {
        auto j = journal();
        journal().clear();
        return j;
    }

    // The order of these members matters: root_ is read from temp_ and dev_ is built on log_.
    // Destruction goes the other way, so the folder is removed last.
    support::temp_folder temp_{"hr-engine-test"};
    std::filesystem::path root_ = temp_.path();
    std::vector<std::string> build_;
    engine::diagnostic_log log_;
    engine::device dev_{log_};
    std::unique_ptr<engine::runtime> rt_;
};

// A probe object: {"name": N, "components": [{"type": "probe", "label": N}], ...extra}.
inline std::string probe_object(const std::string& name, const std::string& extra = "",
                                const std::string& children = "") {
    // `extra` is raw JSON members without a leading comma, `children` whole objects separated by
    // commas without the brackets. probe_object("a", "", probe_object("b")) gives an object a with
    // b in its children.
    std::string s = "{\"name\": \"" + name + "\", \"components\": [{\"type\": \"probe\", \"label\": \"" + name + "\"}]";
    if (!extra.empty()) s += ", " + extra;
    if (!children.empty()) s += ", \"children\": [" + children + "]";
    return s + "}";
}

}  // namespace test
