// Scene objects: the nodes of a scene's tree. Each has a name, an exact-string tag, its
// own active flag, a transform (local, and world derived through its parents) and the
// components attached to it. Lifecycle calls are made by the runtime, never from here.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

class component;
class runtime;

class object {
public:
    object(std::string name, runtime& rt);
    ~object();
    object(const object&) = delete;
    object& operator=(const object&) = delete;

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    bool compare_tag(std::string_view t) const { return tag_ == t; }

    // Own flag, and own flag of this object and every ancestor.
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool on);

    object* parent() const { return parent_; }
    const std::vector<std::unique_ptr<object>>& children() const { return children_; }
    object* find_child(std::string_view child_name) const;
    // "/root/child/grandchild"
    std::string path() const;

    // Transform. Local values are relative to the parent; world values go through it.
    glm::vec3 local_position() const { return local_position_; }
    glm::quat local_rotation() const { return local_rotation_; }
    glm::vec3 local_scale() const { return local_scale_; }
    void set_local_position(glm::vec3 p);
    void set_local_rotation(glm::quat q);
    void set_local_scale(glm::vec3 s);
    glm::vec3 position() const;
    glm::quat rotation() const;
    void set_position(glm::vec3 world);
    void set_rotation(glm::quat world);
    glm::mat4 world_matrix() const;
    // Turns about one of the object's own axes (x, y or z of its local frame).
    void rotate_self(glm::vec3 local_axis, float degrees);
    // Turns about a world axis through a world point; the orientation turns with it.
    void rotate_around(glm::vec3 point, glm::vec3 axis, float degrees);
    void look_at(glm::vec3 world_point, glm::vec3 up = {0, 1, 0});
    // Grows whenever this object's or an ancestor's transform is set by code, so that a
    // physics body knows it was moved (teleported) rather than simulated.
    std::uint64_t transform_revision() const;

    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* get_component_in_children() const;
    const std::vector<std::unique_ptr<component>>& components() const { return components_; }
    // Attaches a component; when the object is live it goes through its lifecycle at once.
    component& add_component(std::unique_ptr<component> c);
    template <class T, class... A>
    T& add_component(A&&... args) {
        return static_cast<T&>(add_component(std::make_unique<T>(std::forward<A>(args)...)));
    }

    object& add_child(std::unique_ptr<object> child);

    runtime& rt() const { return *rt_; }
    bool live() const { return live_; }
    bool destroyed() const { return destroyed_; }
    bool survives_loads() const;

private:
    friend class runtime;
    friend class scene_loader;
    void refresh_hierarchy_flags();
    void bump_revision();

    std::string name_;
    std::string tag_ = "Untagged";
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool live_ = false;       // has been through the scene's first activation pass
    bool destroyed_ = false;  // destroy asked; torn down at the end of the frame
    bool survives_ = false;   // kept across scene loads
    object* parent_ = nullptr;
    std::vector<std::unique_ptr<object>> children_;
    std::vector<std::unique_ptr<component>> components_;
    glm::vec3 local_position_{0.0f};
    glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 local_scale_{1.0f};
    std::uint64_t revision_ = 0;
    runtime* rt_;
};

template <class T>
T* object::get_component_in_children() const {
    if (auto* t = get_component<T>()) return t;
    for (auto& c : children_)
        if (auto* t = c->get_component_in_children<T>()) return t;
    return nullptr;
}

}  // namespace engine
