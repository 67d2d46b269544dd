// The reflection table and the JSON conversions of field values.
#include "engine/type_registry.h"

#include <cmath>
#include <limits>

namespace engine {

// Looks up registered component types, their fields and the game's static fields, and converts
// field values to and from JSON. Registration fills the tables through add(); by_name_ owns the
// entries and by_type_ only points into them, so both lookups give the same entry address and
// types can be compared by pointer. Lookups report a miss as null, while the conversions and
// bind_handlers() report failure as a text.
const field_desc* type_info_entry::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

type_registry& type_registry::instance() {
    // Built on first use, because registrations run as static initialisers in other source files,
    // in no fixed order relative to this one.
    static type_registry r;
    return r;
}

const type_info_entry* type_registry::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second.get();
}

const type_info_entry* type_registry::find(std::type_index t) const {
    auto it = by_type_.find(t);
    return it == by_type_.end() ? nullptr : it->second;
}

const static_field_desc* type_registry::find_static(std::string_view owner, std::string_view name) const {
    // A linear scan in registration order, so the earliest of two equal names would win.
    for (auto& s : statics_)
        if (s.owner == owner && s.name == name) return &s;
    return nullptr;
}

void type_registry::reset_statics() const {
    for (auto& s : statics_) s.reset();
}

std::vector<const type_info_entry*> type_registry::all() const {
    std::vector<const type_info_entry*> out;
    // The map is ordered by key, so the result comes out sorted by registered name.
    for (auto& [n, e] : by_name_) out.push_back(e.get());
    return out;
}

namespace detail {

std::string bind_handlers(std::vector<handler_ref>& out, const nlohmann::json& j, link_resolver& r) {
    if (!j.is_array()) return "handler bindings must be an array";
    // Cleared only after the array check, so a non-array leaves the old bindings. A later error
    // keeps those already made: if the second of three is bad, one stays and the text starts with
    // "[1]: ".
    out.clear();
    for (std::size_t i = 0; i < j.size(); ++i) {
        const auto& b = j[i];
        const std::string at = "[" + std::to_string(i) + "]: ";
        // Presence is tested before indexing, since operator[] on a const json must not be given a
        // missing key.
        if (!b.is_object() || !b.contains("target") || !b.contains("component") || !b.contains("method") ||
            !b["target"].is_string() || !b["component"].is_string() || !b["method"].is_string())
            return at + "a binding needs \"target\", \"component\" and \"method\" strings";
        const std::string path = b["target"].get<std::string>();
        const std::string type = b["component"].get<std::string>();
        const std::string method = b["method"].get<std::string>();
        object* o = r.find_object(path);
        if (!o) return at + "binding to missing object '" + path + "'";
        const type_info_entry* t = type_registry::instance().find(type);
        if (!t) return at + "unknown component type '" + type + "'";
        component* target = nullptr;
        // The loop runs on after a match, so with two components of this type the last one is
        // bound.
        for (auto& c : o->components())
            if (c->type() == t) target = c.get();
        if (!target) return at + "object '" + path + "' has no " + type;
        auto m = t->methods.find(method);
        if (m == t->methods.end()) return at + type + " has no handler '" + method + "'";
        out.push_back({target, method, m->second});
    }
    return "";
}

nlohmann::json to_json_value(bool v) { return v; }
nlohmann::json to_json_value(std::int32_t v) { return v; }
// Float fields also come here by promotion, so 0.1f reads back as about 0.100000001.
nlohmann::json to_json_value(double v) { return v; }
nlohmann::json to_json_value(const std::string& v) { return v; }
nlohmann::json to_json_value(glm::vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

std::string from_json_value(const nlohmann::json& j, bool& out) {
    if (!j.is_boolean()) return "expected true or false";
    out = j.get<bool>();
    return "";
}

std::string from_json_value(const nlohmann::json& j, std::int32_t& out) {
    if (j.is_number_integer()) {
        auto v = j.get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return "integer out of the 32-bit range";
        out = static_cast<std::int32_t>(v);
        return "";
    }
    if (j.is_number_unsigned()) return "integer out of the 32-bit range";
    // A number with a decimal point ends here too: 3.0 is parsed as a float and refused.
    return "expected an integer";
}

std::string from_json_value(const nlohmann::json& j, double& out) {
    if (!j.is_number()) return "expected a number";
    double v = j.get<double>();
    if (!std::isfinite(v)) return "expected a finite number";
    out = v;
    return "";
}

std::string from_json_value(const nlohmann::json& j, float& out) {
    double d = 0;
    auto err = from_json_value(j, d);
    if (!err.empty()) return err;
    // 1e39 is finite as a double but beyond the float maximum of about 3.4e38, so it is refused
    // before the cast.
    if (std::fabs(d) > std::numeric_limits<float>::max()) return "number too large";
    out = static_cast<float>(d);
    return "";
}

std::string from_json_value(const nlohmann::json& j, std::string& out) {
    if (!j.is_string()) return "expected a string";
    out = j.get<std::string>();
    return "";
}

std::string from_json_value(const nlohmann::json& j, glm::vec3& out) {
    if (!j.is_array() || j.size() != 3) return "expected [x, y, z]";
    // Filled aside first, so that [1, 2, "a"] fails on its third element without changing out.
    glm::vec3 v;
    for (int i = 0; i < 3; ++i) {
        auto err = from_json_value(j[i], v[i]);
        if (!err.empty()) return err;
    }
    out = v;
    return "";
}

}  // namespace detail
}  // namespace engine
