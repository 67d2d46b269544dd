// The frame loop and the component lifecycle. These are the rules every component can
// rely on; they are written down here once.
//
// Lifecycle of a component
//   awake       once, the first time its object is active in hierarchy (at scene load
//               for active objects, else at the object's first activation), whether or
//               not the component's own enabled flag is set. At a scene load every
//               awake of the scene runs before any start.
//   on_enable   each time it becomes enabled and active in hierarchy; right after awake
//               on the first activation. Objects are visited parent first, components in
//               the order the object lists them.
//   start       the creation step: once, after the first on_enable, right before the
//               component's first physics step or frame update, whichever comes first.
//               Starts also run before an event from outside the frame (a trigger, a
//               button press) reaches the component. A component disabled again before
//               its start runs gets it when it is next enabled.
//   on_disable  each time it stops being enabled and active in hierarchy, and before it
//               is destroyed.
//   on_destroy  once, when its object is removed: at the end of the frame in which
//               destroy() was asked, or when its scene is unloaded. Unloading disables
//               every active component of the scene first, then destroys them all.
//   A component whose object is not active in hierarchy, or that is not enabled, gets
//   no frame updates, physics steps, trigger or collision calls. A destroyed component
//   gets nothing from the moment destroy() is asked, and its sequences end.
//
// Order of one frame, frame(real_dt)
//   1. Time: the frame time is real_dt (capped at 1/3 s) times the time scale; game time
//      moves on by it. A time scale of 0 makes the frame time 0.
//   2. Physics steps, as many as the scaled time calls for at 0.02 s each (at most 17):
//      pending starts, every physics-step hook, the before-step hooks of the platform
//      packages, the physics world step, then its trigger and collision callbacks.
//   3. Pending starts, then every frame update.
//   4. Timed sequences whose wait has run out, in order of their due time.
//   5. End-of-frame hooks of the platform packages (the advertising network delivers
//      its events here).
//   6. Objects whose destruction was asked are torn down.
//   7. A pending scene load: the old scene is unloaded and the new one made live; a
//      scene file that does not load leaves the old scene running.
//   8. The settings store is written if anything changed.
// Changes to the object tree made while it is walked (activation, new objects, new
// components) take effect for the rest of the walk only through reconcile(); removal
// always waits for step 6 or 7, so a walk never meets freed memory.
//
// Index of this file:
// [SECTION] Frame: the order above, time, physics steps and updates
// [SECTION] Lifecycle: reconciling, going live, destruction and teardown
// [SECTION] Events from the physics world
// [SECTION] Scenes: boot, loads, the object tree and objects kept across loads
#include "engine/runtime.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/diagnostic_log.h"
#include "engine/physics_world.h"
#include "engine/scene_loader.h"
#include "engine/settings_store.h"
#include "engine/store_file.h"
#include "engine/type_registry.h"

namespace engine {

runtime::runtime(runtime_config cfg, device& dev, diagnostic_log& log)
    : runtime(cfg, dev, log, std::make_unique<store_file>(cfg.data_dir / "store.json")) {}

runtime::runtime(runtime_config cfg, device& dev, diagnostic_log& log, std::unique_ptr<store_medium> store)
    : cfg_(std::move(cfg)), dev_(dev), log_(log), models_(cfg_.assets_dir) {
    store_ = std::make_unique<settings_store>(std::move(store), log_);
    build_list_ = read_build_list(cfg_.assets_dir / "scenes" / "build.json");
}

runtime::~runtime() {
    // Unload the scene and the kept objects as a quit would: disable, then destroy.
    teardown(roots());
    scene_roots_.clear();
    kept_roots_.clear();
    services_.clear();
    store_->flush_at_exit();
}

void runtime::set_physics(std::unique_ptr<physics_world> p) { physics_ = std::move(p); }

// [SECTION] Frame: the order above, time, physics steps and updates

void runtime::frame(double real_dt) {
    real_frame_time_ = std::clamp(real_dt, 0.0, max_frame_time_);
    frame_time_ = real_frame_time_ * time_scale_;
    game_time_ += frame_time_;
    real_time_ += real_frame_time_;
    scheduler_.set_time(game_time_);
    ++frame_count_;

    accumulator_ += frame_time_;
    int steps = 0;
    while (accumulator_ >= fixed_step_ - 1e-9 && steps < max_steps_per_frame_) {
        accumulator_ -= fixed_step_;
        physics_tick();
        ++steps;
    }
    if (steps == max_steps_per_frame_) accumulator_ = std::min(accumulator_, fixed_step_);

    run_updates();
    scheduler_.resume_due();
    for (auto& hook : frame_end_hooks_) hook(real_frame_time_);
    flush_destroyed();
    if (pending_load_) {
        auto p = *pending_load_;
        pending_load_.reset();
        perform_load(p);
    }
    store_->flush();
}

void runtime::physics_tick() {
    run_pending_starts();
    const std::size_t n = steppers_.size();
    bool drop = false;
    auto idle = [](const component* c) { return c->skips_step_ || (c->type_ && c->type_->skips_step); };
    for (std::size_t i = 0; i < n; ++i) {
        component* c = steppers_[i];
        if (idle(c)) {
            drop = true;
        } else if (c->live_enabled_ && c->started_ && !c->destroyed_) {
            c->physics_step();
            drop = drop || idle(c);
        }
    }
    if (drop) steppers_.erase(std::remove_if(steppers_.begin(), steppers_.end(), idle), steppers_.end());
    for (auto& hook : before_step_hooks_) hook(fixed_step_);
    if (physics_) physics_->step(*this, fixed_step_);
    ++step_count_;
}

void runtime::run_updates() {
    run_pending_starts();
    const std::size_t n = updaters_.size();
    bool drop = false;
    auto idle = [](const component* c) { return c->skips_update_ || (c->type_ && c->type_->skips_update); };
    for (std::size_t i = 0; i < n; ++i) {
        component* c = updaters_[i];
        if (idle(c)) {
            drop = true;
        } else if (c->live_enabled_ && c->started_ && !c->destroyed_) {
            c->update();
            drop = drop || idle(c);
        }
    }
    if (drop) updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(), idle), updaters_.end());
}

void runtime::run_pending_starts() {
    // A start may enable further components; their starts run in the same pass.
    for (int guard = 0; !start_queue_.empty() && guard < 64; ++guard) {
        auto batch = std::move(start_queue_);
        start_queue_.clear();
        for (component* c : batch) {
            c->start_queued_ = false;
            if (c->destroyed_ || c->started_) continue;
            if (!c->live_enabled_) continue;  // queued again at its next enable
            c->started_ = true;
            c->start();
        }
    }
}

// [SECTION] Lifecycle: reconciling, going live, destruction and teardown

void runtime::reconcile(component& c) {
    object& o = *c.owner_;
    if (!o.live_ || c.destroyed_) return;
    if (o.active_in_hierarchy_ && !c.awoken_) {
        c.awoken_ = true;
        c.awake();
    }
    const bool want = o.live_ && o.active_in_hierarchy_ && c.enabled_ && !c.destroyed_ && !o.destroyed_;
    if (want && !c.live_enabled_) {
        c.live_enabled_ = true;
        c.on_enable();
        if (!c.started_ && !c.start_queued_) {
            c.start_queued_ = true;
            start_queue_.push_back(&c);
        }
    } else if (!want && c.live_enabled_) {
        c.live_enabled_ = false;
        c.on_disable();
    }
}

void runtime::reconcile_subtree(object& o) {
    if (!o.live_) return;
    for (std::size_t i = 0; i < o.components_.size(); ++i) reconcile(*o.components_[i]);
    for (std::size_t i = 0; i < o.children_.size(); ++i) reconcile_subtree(*o.children_[i]);
}

void runtime::attach(object& o, component& c) {
    c.owner_ = &o;
    if (!c.type_)
        if (auto* t = type_registry::instance().find(std::type_index(typeid(c)))) c.type_ = t;
    if (o.live_) {
        go_live(c);
        reconcile(c);
    }
}

void runtime::go_live(object& o) {
    // Parent first; a callback may activate or add objects further on, which this walk
    // then meets in their new state.
    o.live_ = true;
    for (std::size_t i = 0; i < o.components_.size(); ++i) go_live(*o.components_[i]);
    for (std::size_t i = 0; i < o.components_.size(); ++i) reconcile(*o.components_[i]);
    for (std::size_t i = 0; i < o.children_.size(); ++i) go_live(*o.children_[i]);
}

void runtime::go_live(component& c) {
    live_.push_back(&c);
    ++live_generation_;
    updaters_.push_back(&c);
    steppers_.push_back(&c);
}

void runtime::forget(component& c) {
    scheduler_.cancel(&c);
    c.sequences_.clear();
}

void runtime::teardown(const std::vector<object*>& roots) {
    std::vector<component*> all;
    std::function<void(object&)> collect = [&](object& x) {
        for (auto& c : x.components_) all.push_back(c.get());
        for (auto& ch : x.children_) collect(*ch);
    };
    for (object* r : roots) collect(*r);
    for (component* c : all) {
        c->destroyed_ = true;
        if (c->live_enabled_) {
            c->live_enabled_ = false;
            c->on_disable();
        }
    }
    for (component* c : all) {
        if (c->awoken_) c->on_destroy();
        forget(*c);
    }
    // Every component torn down here is marked destroyed (so are those whose destruction
    // is still queued: they leave the lists a little early, which changes nothing).
    auto is_gone = [](component* c) { return c->destroyed_; };
    live_.erase(std::remove_if(live_.begin(), live_.end(), is_gone), live_.end());
    ++live_generation_;
    updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(), is_gone), updaters_.end());
    steppers_.erase(std::remove_if(steppers_.begin(), steppers_.end(), is_gone), steppers_.end());
    start_queue_.erase(std::remove_if(start_queue_.begin(), start_queue_.end(), is_gone), start_queue_.end());
}

void runtime::destroy(object& o) {
    if (o.destroyed_) return;
    std::function<void(object&)> mark = [&](object& x) {
        x.destroyed_ = true;
        for (auto& c : x.components_) {
            c->destroyed_ = true;
            scheduler_.cancel(c.get());
        }
        for (auto& ch : x.children_) mark(*ch);
    };
    mark(o);
    destroy_queue_.push_back(&o);
}

void runtime::flush_destroyed() {
    while (!destroy_queue_.empty()) {
        auto queue = std::move(destroy_queue_);
        destroy_queue_.clear();
        for (object* o : queue) {
            teardown({o});
            auto drop = [&](std::vector<std::unique_ptr<object>>& list) {
                list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == o; }), list.end());
            };
            if (o->parent_)
                drop(o->parent_->children_);
            else {
                drop(scene_roots_);
                drop(kept_roots_);
            }
        }
    }
}

// [SECTION] Events from the physics world

template <class Fn>
void runtime::deliver(object& receiver, Fn&& fn) {
    run_pending_starts();
    if (receiver.destroyed_ || !receiver.active_in_hierarchy_) return;
    for (std::size_t i = 0; i < receiver.components_.size(); ++i) {
        component* c = receiver.components_[i].get();
        if (c->live_enabled_ && c->started_ && !c->destroyed_) fn(*c);
    }
}

void runtime::send_trigger_entered(object& receiver, object& other) {
    deliver(receiver, [&](component& c) { c.trigger_entered(other); });
}
void runtime::send_trigger_left(object& receiver, object& other) {
    deliver(receiver, [&](component& c) { c.trigger_left(other); });
}
void runtime::send_collision(object& receiver, object& other) {
    deliver(receiver, [&](component& c) { c.collision_began(other); });
}

// [SECTION] Scenes: boot, loads, the object tree and objects kept across loads

bool runtime::boot() {
    if (build_list_.empty()) {
        last_error_ = (cfg_.assets_dir / "scenes" / "build.json").string() + ": no scenes in the build list";
        return false;
    }
    perform_load({build_list_.front()});
    return scene_index_ == 0 && last_error_.empty();
}

void runtime::load_scene(const std::string& name) { pending_load_ = pending_load{name}; }
void runtime::load_scene(int build_index) { pending_load_ = pending_load{build_index}; }

void runtime::perform_load(const pending_load& p) {
    std::string name;
    int index = -1;
    if (auto* n = std::get_if<std::string>(&p.target)) {
        name = *n;
        auto it = std::find(build_list_.begin(), build_list_.end(), name);
        if (it == build_list_.end()) {
            last_error_ = "scene '" + name + "' is not in the build list";
            log_.write(last_error_);
            return;
        }
        index = static_cast<int>(it - build_list_.begin());
    } else {
        index = std::get<int>(p.target);
        if (index < 0 || index >= static_cast<int>(build_list_.size())) {
            last_error_ = "no scene with build index " + std::to_string(index);
            log_.write(last_error_);
            return;
        }
        name = build_list_[index];
    }

    // Read the new scene completely before touching the old one.
    scene_loader loader(*this);
    auto built = loader.load(cfg_.assets_dir / "scenes" / (name + ".json"));
    if (!built) {
        last_error_ = loader.error();
        log_.write("scene load failed: " + last_error_);
        return;
    }
    last_error_.clear();

    flush_destroyed();
    std::vector<object*> old;
    for (auto& r : scene_roots_) old.push_back(r.get());
    teardown(old);
    scene_roots_.clear();

    scene_name_ = name;
    scene_index_ = index;
    render_ = built->render;
    scene_roots_ = std::move(built->roots);
    // Objects that the new scene marks to survive (in their awake) move to the kept list
    // through keep_across_loads(); iterate over a copy of the pointers.
    std::vector<object*> fresh;
    for (auto& r : scene_roots_) fresh.push_back(r.get());
    for (object* r : fresh) go_live(*r);
}

std::vector<object*> runtime::roots() const {
    std::vector<object*> out;
    for (auto& r : scene_roots_) out.push_back(r.get());
    for (auto& r : kept_roots_) out.push_back(r.get());
    return out;
}

object* runtime::find_object(const std::string& path) const {
    if (path.empty() || path[0] != '/') return nullptr;
    std::vector<std::string> parts;
    std::size_t i = 1;
    while (i <= path.size()) {
        auto j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        parts.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    if (parts.empty() || parts[0].empty()) return nullptr;
    for (object* r : roots()) {
        if (r->destroyed_ || r->name() != parts[0]) continue;
        object* cur = r;
        for (std::size_t k = 1; cur && k < parts.size(); ++k) cur = cur->find_child(parts[k]);
        if (cur) return cur;
    }
    return nullptr;
}

void runtime::keep_across_loads(object& o) {
    object* root = &o;
    while (root->parent_) root = root->parent_;
    if (root->survives_) return;
    root->survives_ = true;
    auto it = std::find_if(scene_roots_.begin(), scene_roots_.end(), [&](auto& p) { return p.get() == root; });
    if (it != scene_roots_.end()) {
        kept_roots_.push_back(std::move(*it));
        scene_roots_.erase(it);
    }
}

object& runtime::create_object(std::string name, object* parent) {
    auto o = std::make_unique<object>(std::move(name), *this);
    object* raw = o.get();
    if (parent)
        parent->add_child(std::move(o));
    else
        scene_roots_.push_back(std::move(o));
    raw->refresh_hierarchy_flags();
    go_live(*raw);
    return *raw;
}

}  // namespace engine
