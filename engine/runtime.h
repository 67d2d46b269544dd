// One run of the game: the active scene and the objects kept across loads, game time,
// the frame loop, scene loading, and the services of the run (settings store, device,
// assets, audio and render state, physics, platform packages). Front ends (the desktop
// client, the headless scenario runner, the autopilot) own a runtime and call frame().
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/model.h"
#include "engine/object.h"
#include "engine/sequence.h"

namespace engine {

class device;
class diagnostic_log;
class settings_store;
class store_medium;
class physics_world;

// Scene-wide render state: the sky and the ambient light of the active scene.
struct render_settings {
    sky_material* sky = nullptr;
    float ambient_intensity = 1.0f;
};

struct runtime_config {
    std::filesystem::path assets_dir;  // holds scenes/, sounds/, config/
    std::filesystem::path data_dir;    // the settings store and the log live here
    bool headless = true;
};

class runtime {
public:
    runtime(runtime_config cfg, device& dev, diagnostic_log& log);
    // With the settings store's text kept on `store` instead of store.json in the data
    // folder (the browser build's local storage).
    runtime(runtime_config cfg, device& dev, diagnostic_log& log, std::unique_ptr<store_medium> store);
    ~runtime();
    runtime(const runtime&) = delete;
    runtime& operator=(const runtime&) = delete;

    // ---- services ------------------------------------------------------------------
    const runtime_config& config() const { return cfg_; }
    settings_store& store() { return *store_; }
    device& dev() { return dev_; }
    diagnostic_log& log() { return log_; }
    asset_library& assets() { return assets_; }
    model_library& models() { return models_; }
    render_settings& render() { return render_; }
    float listener_volume() const { return listener_volume_; }
    void set_listener_volume(float v) { listener_volume_ = v; }
    physics_world* physics() { return physics_.get(); }
    void set_physics(std::unique_ptr<physics_world> p);
    // Platform packages of the run, one per type (the advertising network, ...).
    template <class T>
    T* service() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T>
    T& provide(std::unique_ptr<T> s) {
        T& ref = *s;
        services_[typeid(T)] = std::shared_ptr<void>(s.release(), [](void* p) { delete static_cast<T*>(p); });
        return ref;
    }
    // Called at the end of every frame with the real frame time (after the sequences).
    void on_frame_end(std::function<void(double)> fn) { frame_end_hooks_.push_back(std::move(fn)); }
    // Called before every physics world step, after the physics-step hooks.
    void on_before_world_step(std::function<void(double)> fn) { before_step_hooks_.push_back(std::move(fn)); }

    // ---- time ----------------------------------------------------------------------
    double time_scale() const { return time_scale_; }
    void set_time_scale(double s) { time_scale_ = s < 0 ? 0 : s; }
    double fixed_step() const { return fixed_step_; }
    // Scaled time of the current frame: 0 while the time scale is 0.
    double frame_time() const { return frame_time_; }
    double real_frame_time() const { return real_frame_time_; }
    double game_time() const { return game_time_; }
    // Unscaled time since the run began; sounds play in it.
    double real_time() const { return real_time_; }
    std::uint64_t frames() const { return frame_count_; }
    std::uint64_t steps() const { return step_count_; }
    int max_steps_per_frame() const { return max_steps_per_frame_; }

    // ---- the frame -----------------------------------------------------------------
    void frame(double real_dt);

    // ---- scenes --------------------------------------------------------------------
    const std::vector<std::string>& build_list() const { return build_list_; }
    // Loads the first scene of the build list at once (program start). False with a
    // message in last_error() when the file is broken.
    bool boot();
    // Both take effect at the end of the current frame.
    void load_scene(const std::string& name);
    void load_scene(int build_index);
    const std::string& active_scene() const { return scene_name_; }
    int active_scene_index() const { return scene_index_; }
    const std::string& last_error() const { return last_error_; }
    // Scene roots, then the roots kept across loads, in order.
    std::vector<object*> roots() const;
    object* find_object(const std::string& path) const;
    // Keeps a root object (and its subtree) across scene loads.
    void keep_across_loads(object& o);

    // ---- objects -------------------------------------------------------------------
    // A new live root object in the active scene.
    object& create_object(std::string name, object* parent = nullptr);
    // Deactivates the object's components at once and removes it at the end of the frame.
    void destroy(object& o);
    // Every live component of the given C++ type, in scene order. The client asks for the
    // same few types every frame; the matches are kept per type until a component goes
    // live or leaves, so a query costs a copy, not a cast of every component. From the
    // game's thread only.
    template <class T>
    std::vector<T*> find_all() const {
        found& f = found_[std::type_index(typeid(T))];
        if (f.generation != live_generation_) {
            f.list.clear();
            for (auto* c : live_)
                if (dynamic_cast<T*>(c)) f.list.push_back(c);
            f.generation = live_generation_;
        }
        std::vector<T*> out;
        out.reserve(f.list.size());
        for (auto* c : f.list)
            if (!c->destroyed_) out.push_back(static_cast<T*>(c));
        return out;
    }
    const std::vector<component*>& live_components() const { return live_; }

    // ---- events from outside the frame (physics, input, the scenario runner) ---------
    void send_trigger_entered(object& receiver, object& other);
    void send_trigger_left(object& receiver, object& other);
    void send_collision(object& receiver, object& other);
    // Runs the creation step of every component enabled since the last one ran.
    void run_pending_starts();

    // Used by object and component; not for game code.
    void reconcile_subtree(object& o);
    void reconcile(component& c);
    void attach(object& o, component& c);
    sequence_scheduler& scheduler() { return scheduler_; }

private:
    struct pending_load {
        std::variant<std::string, int> target;
    };
    void physics_tick();
    void run_updates();
    void flush_destroyed();
    void perform_load(const pending_load& p);
    void go_live(object& o);
    // Disables every component under the roots, then destroys them all.
    void teardown(const std::vector<object*>& roots);
    void forget(component& c);
    void go_live(component& c);
    template <class Fn>
    void deliver(object& receiver, Fn&& fn);

    runtime_config cfg_;
    device& dev_;
    diagnostic_log& log_;
    std::unique_ptr<settings_store> store_;
    asset_library assets_;
    model_library models_;
    render_settings render_;
    float listener_volume_ = 1.0f;
    std::unique_ptr<physics_world> physics_;
    std::map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::function<void(double)>> frame_end_hooks_;
    std::vector<std::function<void(double)>> before_step_hooks_;

    double time_scale_ = 1.0;
    double fixed_step_ = 0.02;
    double max_frame_time_ = 1.0 / 3.0;
    int max_steps_per_frame_ = 17;
    double accumulator_ = 0.0;
    double frame_time_ = 0.0;
    double real_frame_time_ = 0.0;
    double game_time_ = 0.0;
    double real_time_ = 0.0;
    std::uint64_t frame_count_ = 0;
    std::uint64_t step_count_ = 0;

    sequence_scheduler scheduler_;
    std::vector<std::string> build_list_;
    std::string scene_name_;
    int scene_index_ = -1;
    std::vector<std::unique_ptr<object>> scene_roots_;
    std::vector<std::unique_ptr<object>> kept_roots_;
    std::optional<pending_load> pending_load_;
    std::string last_error_;

    std::vector<component*> live_;
    std::uint64_t live_generation_ = 1;  // changes whenever live_ does
    struct found {
        std::uint64_t generation = 0;
        std::vector<component*> list;
    };
    mutable std::map<std::type_index, found> found_;
    // The live components that (still) may have frame / step work, in scene order.
    std::vector<component*> updaters_;
    std::vector<component*> steppers_;
    std::vector<component*> start_queue_;
    std::vector<object*> destroy_queue_;
};

}  // namespace engine
