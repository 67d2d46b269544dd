// The base of every behaviour attached to a scene object. The runtime calls the hooks in
// the order written down in runtime.cpp; a component never calls its own hooks.
#pragma once

#include <string>
#include <vector>

#include "engine/sequence.h"

namespace engine {

class object;
class runtime;
class type_info_entry;

class component {
public:
    component() = default;
    virtual ~component();
    component(const component&) = delete;
    component& operator=(const component&) = delete;

    object& owner() const { return *owner_; }
    runtime& rt() const;
    // The registered type of this component ("mainmanu", "text", ...).
    const type_info_entry* type() const { return type_; }

    // Own enabled flag; the component is "enabled" in the lifecycle sense while this is
    // set and its object is active in hierarchy.
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    bool active_and_enabled() const { return live_enabled_; }
    bool destroyed() const { return destroyed_; }

    // Begins a timed sequence owned by this component: it runs at once up to its first
    // wait and ends when the component is destroyed.
    void begin(sequence s);

protected:
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void start() {}
    // A component type that does not override these is dropped from the runtime's lists
    // of frame and step work the first time one of its components would get one (also
    // the components of that type on inactive objects).
    virtual void update();
    virtual void physics_step();
    virtual void trigger_entered(object& /*other*/) {}
    virtual void trigger_left(object& /*other*/) {}
    virtual void collision_began(object& /*other*/) {}
    virtual void on_destroy() {}

private:
    friend class runtime;
    friend class object;
    friend class sequence_scheduler;
    friend class scene_loader;

    object* owner_ = nullptr;
    const type_info_entry* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_enabled_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool destroyed_ = false;
    bool skips_update_ = false;
    bool skips_step_ = false;
    std::vector<sequence> sequences_;
};

}  // namespace engine
