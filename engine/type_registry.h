// The small reflection table of the game: every component class declares its fields and
// its public no-argument methods once, so that scene files fill links and values by name,
// buttons call handlers by name and the scenario runner reads and writes fields. Static
// fields of the game (selection state and the like) are registered here too, with the
// value they had at program start so that a relaunch can put them back.
//
//   class starr : public engine::component {
//   public:
//       engine::object* start_pic = nullptr;
//       static void describe(engine::type_builder<starr>& t) { t.field("start_pic", &starr::start_pic); }
//   };
//   HR_COMPONENT(starr)
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/object.h"

namespace engine {

enum class value_kind { boolean, integer, number, text, vec3, object_ref, component_ref, asset_ref, handlers };

// A scene binding of a button event to a public no-argument method of a component.
struct handler_ref {
    component* target = nullptr;
    std::string method;
    std::function<void(component&)> fn;
    void operator()() const {
        if (target && fn) fn(*target);
    }
};

// What a link field points at, for the scenario runner.
struct link_target {
    object* obj = nullptr;
    component* comp = nullptr;
    asset* res = nullptr;
    bool empty() const { return !obj && !comp && !res; }
};

// Resolves the strings of a scene file's link values.
class link_resolver {
public:
    virtual ~link_resolver() = default;
    virtual object* find_object(const std::string& path) = 0;
    virtual asset* find_asset(asset_kind k, const std::string& name) = 0;
};

struct field_desc {
    std::string name;
    value_kind kind = value_kind::integer;
    bool is_list = false;
    bool required = true;
    std::string target_name;  // component type or asset kind of a link, for messages
    // Scalars: read as JSON; write from JSON (returns an error text, empty on success).
    std::function<nlohmann::json(const component&)> get;
    std::function<std::string(component&, const nlohmann::json&)> set;
    // Links: bind from a scene value (string, null, or array of them); read the targets.
    std::function<std::string(component&, const nlohmann::json&, link_resolver&)> bind;
    std::function<std::vector<link_target>(const component&)> links;
};

class type_info_entry {
public:
    std::string name;
    std::type_index type{typeid(void)};
    std::function<std::unique_ptr<component>()> create;
    std::vector<field_desc> fields;
    std::map<std::string, std::function<void(component&)>, std::less<>> methods;
    // Learnt at run time: the type has no frame / step work of its own.
    mutable bool skips_update = false;
    mutable bool skips_step = false;
    const field_desc* field(std::string_view n) const;
};

struct static_field_desc {
    std::string owner;  // class name
    std::string name;
    value_kind kind = value_kind::integer;
    std::function<nlohmann::json()> get;
    std::function<std::string(const nlohmann::json&)> set;
    std::function<void()> reset;  // back to the value at program start
};

class type_registry {
public:
    static type_registry& instance();
    const type_info_entry* find(std::string_view name) const;
    const type_info_entry* find(std::type_index t) const;
    const static_field_desc* find_static(std::string_view owner, std::string_view name) const;
    void reset_statics() const;
    std::vector<const type_info_entry*> all() const;

    template <class T>
    bool add(std::string name);
    void add_static(static_field_desc d) { statics_.push_back(std::move(d)); }

private:
    std::map<std::string, std::unique_ptr<type_info_entry>, std::less<>> by_name_;
    std::map<std::type_index, type_info_entry*> by_type_;
    std::vector<static_field_desc> statics_;
};

namespace detail {
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {
    using element = T;
};

template <class M>
constexpr value_kind scalar_kind() {
    if constexpr (std::is_same_v<M, bool>)
        return value_kind::boolean;
    else if constexpr (std::is_same_v<M, std::int32_t>)
        return value_kind::integer;
    else if constexpr (std::is_same_v<M, float> || std::is_same_v<M, double>)
        return value_kind::number;
    else if constexpr (std::is_same_v<M, std::string>)
        return value_kind::text;
    else if constexpr (std::is_same_v<M, glm::vec3>)
        return value_kind::vec3;
    else
        static_assert(sizeof(M) == 0, "unsupported field type");
}

nlohmann::json to_json_value(bool v);
nlohmann::json to_json_value(std::int32_t v);
nlohmann::json to_json_value(double v);
nlohmann::json to_json_value(const std::string& v);
nlohmann::json to_json_value(glm::vec3 v);
std::string from_json_value(const nlohmann::json& j, bool& out);
std::string from_json_value(const nlohmann::json& j, std::int32_t& out);
std::string from_json_value(const nlohmann::json& j, float& out);
std::string from_json_value(const nlohmann::json& j, double& out);
std::string from_json_value(const nlohmann::json& j, std::string& out);
std::string from_json_value(const nlohmann::json& j, glm::vec3& out);

std::string bind_handlers(std::vector<handler_ref>& out, const nlohmann::json& j, link_resolver& r);

// One link (pointer) member: resolve a single scene value into it.
template <class P>
std::string bind_one(P& slot, const nlohmann::json& j, link_resolver& r, bool required) {
    using T = std::remove_pointer_t<P>;
    if (j.is_null()) {
        slot = nullptr;
        return required ? "required link is empty" : "";
    }
    if (!j.is_string()) return "a link must be a string";
    const std::string s = j.get<std::string>();
    if constexpr (std::is_same_v<T, object>) {
        object* o = r.find_object(s);
        if (!o) return "link to missing object '" + s + "'";
        slot = o;
    } else if constexpr (std::is_base_of_v<component, T>) {
        object* o = r.find_object(s);
        if (!o) return "link to missing object '" + s + "'";
        T* c = o->get_component<T>();
        if (!c) return "object '" + s + "' has no component of the linked kind";
        slot = c;
    } else if constexpr (std::is_base_of_v<asset, T>) {
        asset* a = r.find_asset(T::static_kind, s);
        if (!a) return std::string("link to missing ") + asset_kind_name(T::static_kind) + " '" + s + "'";
        slot = static_cast<T*>(a);
    } else {
        static_assert(sizeof(T) == 0, "unsupported link type");
    }
    return "";
}

template <class P>
link_target target_of(P p) {
    using T = std::remove_pointer_t<P>;
    link_target t;
    if constexpr (std::is_same_v<T, object>)
        t.obj = p;
    else if constexpr (std::is_base_of_v<component, T>) {
        t.comp = p;
        if (p) t.obj = &p->owner();
    } else
        t.res = p;
    return t;
}

template <class P>
constexpr value_kind link_kind() {
    using T = std::remove_pointer_t<P>;
    if constexpr (std::is_same_v<T, object>)
        return value_kind::object_ref;
    else if constexpr (std::is_base_of_v<component, T>)
        return value_kind::component_ref;
    else
        return value_kind::asset_ref;
}
}  // namespace detail

template <class C>
class type_builder {
public:
    explicit type_builder(type_info_entry& e) : e_(e) {}

    // Declares a field. Links are required unless marked optional().
    template <class M>
    type_builder& field(const char* name, M C::*member) {
        field_desc d;
        d.name = name;
        if constexpr (std::is_pointer_v<M>) {
            d.kind = detail::link_kind<M>();
            d.bind = [member, name_s = std::string(name), this_e = &e_](component& c, const nlohmann::json& j,
                                                                        link_resolver& r) {
                const field_desc* fd = this_e->field(name_s);
                return detail::bind_one(static_cast<C&>(c).*member, j, r, fd->required);
            };
            d.links = [member](const component& c) {
                return std::vector<link_target>{detail::target_of(static_cast<const C&>(c).*member)};
            };
        } else if constexpr (detail::is_vector<M>::value) {
            using P = typename detail::is_vector<M>::element;
            static_assert(std::is_pointer_v<P>, "only lists of links are supported");
            d.kind = detail::link_kind<P>();
            d.is_list = true;
            d.bind = [member](component& c, const nlohmann::json& j, link_resolver& r) -> std::string {
                if (!j.is_array()) return "a list of links must be an array";
                auto& v = static_cast<C&>(c).*member;
                v.assign(j.size(), nullptr);
                for (std::size_t i = 0; i < j.size(); ++i) {
                    auto err = detail::bind_one(v[i], j[i], r, true);
                    if (!err.empty()) return "[" + std::to_string(i) + "]: " + err;
                }
                return "";
            };
            d.links = [member](const component& c) {
                std::vector<link_target> out;
                for (auto* p : static_cast<const C&>(c).*member) out.push_back(detail::target_of(p));
                return out;
            };
        } else {
            d.kind = detail::scalar_kind<M>();
            d.get = [member](const component& c) { return detail::to_json_value(static_cast<const C&>(c).*member); };
            d.set = [member](component& c, const nlohmann::json& j) {
                return detail::from_json_value(j, static_cast<C&>(c).*member);
            };
        }
        e_.fields.push_back(std::move(d));
        return *this;
    }

    // Declares a list of handler bindings: [{"target": "/path", "component": "type",
    // "method": "name"}, ...].
    type_builder& handlers(const char* name, std::vector<handler_ref> C::*member) {
        field_desc d;
        d.name = name;
        d.kind = value_kind::handlers;
        d.is_list = true;
        d.required = false;
        d.bind = [member](component& c, const nlohmann::json& j, link_resolver& r) {
            return detail::bind_handlers(static_cast<C&>(c).*member, j, r);
        };
        d.links = [member](const component& c) {
            std::vector<link_target> out;
            for (auto& h : static_cast<const C&>(c).*member) out.push_back(detail::target_of(h.target));
            return out;
        };
        e_.fields.push_back(std::move(d));
        return *this;
    }

    // Marks the last declared link as one a scene may leave empty.
    type_builder& optional() {
        e_.fields.back().required = false;
        return *this;
    }

    type_builder& method(const char* name, void (C::*fn)()) {
        e_.methods[name] = [fn](component& c) { (static_cast<C&>(c).*fn)(); };
        return *this;
    }

    // A static field of the game, reachable by name as CLASS.FIELD.
    template <class M>
    type_builder& static_field(const char* name, M* address) {
        static_field_desc d;
        d.owner = e_.name;
        d.name = name;
        add_static_accessors(d, address);
        type_registry::instance().add_static(std::move(d));
        return *this;
    }

private:
    template <class M>
    static void add_static_accessors(static_field_desc& d, M* address) {
        if constexpr (std::is_same_v<M, std::atomic<std::int32_t>>) {
            d.kind = value_kind::integer;
            const std::int32_t start = address->load();
            d.get = [address] { return nlohmann::json(address->load()); };
            d.set = [address](const nlohmann::json& j) {
                std::int32_t v = 0;
                auto err = detail::from_json_value(j, v);
                if (err.empty()) address->store(v);
                return err;
            };
            d.reset = [address, start] { address->store(start); };
        } else if constexpr (std::is_pointer_v<M>) {
            d.kind = value_kind::component_ref;
            d.get = [address] { return *address ? nlohmann::json("set") : nlohmann::json(nullptr); };
            d.set = [](const nlohmann::json&) { return std::string("a reference cannot be set"); };
            d.reset = [address] { *address = nullptr; };
        } else {
            d.kind = detail::scalar_kind<M>();
            const M start = *address;
            d.get = [address] { return detail::to_json_value(*address); };
            d.set = [address](const nlohmann::json& j) { return detail::from_json_value(j, *address); };
            d.reset = [address, start] { *address = start; };
        }
    }

    type_info_entry& e_;
};

template <class T>
bool type_registry::add(std::string name) {
    auto e = std::make_unique<type_info_entry>();
    e->name = name;
    e->type = std::type_index(typeid(T));
    e->create = [] { return std::make_unique<T>(); };
    type_builder<T> b(*e);
    T::describe(b);
    by_type_[e->type] = e.get();
    by_name_[name] = std::move(e);
    return true;
}

}  // namespace engine

// Registers a component class under its own name.
#define HR_COMPONENT(cls) static const bool hr_registered_##cls = ::engine::type_registry::instance().add<cls>(#cls);
// Registers a component class under another name (engine types keep their C++ names).
#define HR_COMPONENT_AS(cls, name) \
    static const bool hr_registered_##cls = ::engine::type_registry::instance().add<cls>(name);
