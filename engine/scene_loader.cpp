// Scene files: reading, prefab expansion, validation and link binding.
//
// Index of this file:
// [SECTION] Limits, and reading JSON within them
// [SECTION] Build list and messages
// [SECTION] Files, includes and assets
// [SECTION] Prefabs
// [SECTION] Objects and their components
// [SECTION] Loading a scene: checks and link binding
#include "engine/scene_loader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <sstream>

#include "engine/diagnostic_log.h"
#include "engine/mesh_renderer.h"
#include "engine/type_registry.h"

namespace engine {

namespace {

// [SECTION] Limits, and reading JSON within them

using json = nlohmann::json;

// The two depth limits count differently. The include chain is tested with > before the file joins
// it, so the scene file may have eight levels of includes below it; the prefab chain is tested
// with >=, so one object may build on eight prefabs in a row and the ninth fails.
constexpr int max_include_depth = 8;
constexpr int max_prefab_depth = 8;
constexpr int max_errors_reported = 25;
// The game's largest scene file is some 25 kB and its driving scene reads about thirty
// files and some thousands of objects. The limits are far beyond that and stop a file
// that would take the game's memory or time without end: a link to /dev/zero, the same
// file included ten times over at every level, prefabs of ten prefabs of ten ...
constexpr std::uintmax_t max_file_bytes = 16u << 20;
// Counts reads, not distinct files: a file included from two places counts twice.
constexpr int max_files_read = 512;
constexpr std::size_t max_objects = 200000;
// Roots have depth 0, so the deepest object allowed has depth 63. build_object recurses once a
// level, which this bounds too.
constexpr int max_object_depth = 64;
// Copying and printing a JSON value recurse once a level: a value nested some ten
// thousand deep would take the stack. Scene files go some twenty deep.
constexpr std::size_t max_json_depth = 256;
// A message quotes names and values from the file: one line each, of a readable length.
constexpr std::size_t max_message_bytes = 400;

// Walked with a list of its own, not by recursion, for the reason above.
bool nested_too_deep(const json& root) {
    // Each entry is a value and its level, the root being level 1. For [[1]] the outer array is
    // level 1 and the inner one level 2; the number inside is skipped, so plain values add no
    // depth.
    std::vector<std::pair<const json*, std::size_t>> todo{{&root, 1}};
    while (!todo.empty()) {
        // Taken by copy, since pop_back and the emplace_back below would leave a reference into
        // the vector dangling.
        auto [v, depth] = todo.back();
        todo.pop_back();
        if (!v->is_structured()) continue;
        if (depth > max_json_depth) return true;
        for (const auto& child : *v) todo.emplace_back(&child, depth + 1);
    }
    return false;
}

// On false, err holds a phrase without the file's name, for the caller to put into its own
// message, and out must not be used.
bool read_json(const std::filesystem::path& file, json& out, std::string& err) {
    std::error_code ec;
    const auto st = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(st)) {
        err = "cannot be opened (no such file)";
        return false;
    }
    // A device or a pipe would be read without end, a folder not at all.
    if (!std::filesystem::is_regular_file(st)) {
        err = "is not a file";
        return false;
    }
    // If the size cannot be told, ec is set and this early test is skipped; the one inside the
    // read loop still applies.
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > max_file_bytes) {
        // Shifting by 20 turns bytes into MB: 16777216 >> 20 is 16.
        err = "is larger than " + std::to_string(max_file_bytes >> 20) + " MB";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err = "cannot be opened";
        return false;
    }
    // In blocks: a stream buffer poured into a string stream goes a character at a time,
    // which the web build feels in every scene load. Bounded again, for a file that grew.
    std::string text;
    char block[16384];
    // The last, short block makes read() fail although it delivered bytes, so gcount() must be
    // asked as well or the tail of the file is lost. A file of 20000 bytes comes as 16384, then
    // 3616, then a read of 0 that ends the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        text.append(block, static_cast<std::size_t>(in.gcount()));
        if (text.size() > max_file_bytes) {
            err = "is larger than " + std::to_string(max_file_bytes >> 20) + " MB";
            return false;
        }
    }
    // The normal end of the file sets eof and fail but not bad, so this catches real read errors
    // alone.
    if (in.bad()) {
        err = "cannot be read";
        return false;
    }
    try {
        out = json::parse(text);
    } catch (const json::exception& e) {
        // Also a number too large for a double, a range error: read_build_list has no
        // other guard.
        err = std::string("is not valid JSON (") + e.what() + ")";
        return false;
    }
    // Has to stand before the callers touch the value, because they copy parts of it and print
    // them into messages.
    if (nested_too_deep(out)) {
        err = "holds values nested more than " + std::to_string(max_json_depth) + " deep";
        return false;
    }
    return true;
}

// A number a float holds: 1e300 would be infinite, and a position or colour of
// infinity poisons the physics and the picture.
bool read_float(const json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    // Compared as a double, before the cast: converting a value outside the float's range is
    // undefined behaviour.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

// A colour or vector of n numbers.
bool read_floats(const json& j, float* out, std::size_t n) {
    // The length must match exactly, and a wrong length writes nothing. A bad element further on
    // leaves the earlier ones written: [1, 2, "x"] fills two floats and returns false, so out
    // counts only on true.
    if (!j.is_array() || j.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!read_float(j[i], out[i])) return false;
    return true;
}

// Judges the text alone and does not look at the disk. A part must be exactly ".." to be refused,
// so "a/../b" fails while "a..b/c" passes.
bool safe_relative(const std::string& p) {
    if (p.empty() || p[0] == '/') return false;
    for (auto& part : std::filesystem::path(p))
        if (part == "..") return false;
    return true;
}

// Answers the links of a scene that is built but not yet part of the runtime, so the new objects
// and the staged assets are searched here beside the runtime's own. It holds references to the
// loader's lists and must not outlive them.
class resolver : public link_resolver {
public:
    resolver(const std::vector<std::unique_ptr<object>>& roots, asset_library& lib,
             const std::vector<std::unique_ptr<asset>>& staged, runtime& rt)
        : roots_(roots), lib_(lib), staged_(staged), rt_(rt) {}

    // Takes a path from the root, as in "/yard/gate/hinge": the first part picks a root by name,
    // and the others go down one child at a time. A path without the leading '/' gives null. A '/'
    // at the end adds no part, so "/yard/" finds the same object as "/yard".
    object* find_object(const std::string& path) override {
        if (path.empty() || path[0] != '/') return nullptr;
        std::vector<std::string> parts;
        std::stringstream ss(path.substr(1));
        std::string part;
        while (std::getline(ss, part, '/')) parts.push_back(part);
        if (parts.empty()) return nullptr;
        for (auto& r : roots_) {
            if (r->name() != parts[0]) continue;
            object* cur = r.get();
            // Stops at the first part that has no child; cur is then null and the search goes on
            // with the next root.
            for (std::size_t k = 1; cur && k < parts.size(); ++k) cur = cur->find_child(parts[k]);
            if (cur) return cur;
        }
        // Objects kept from earlier scenes may be linked as well.
        return rt_.find_object(path);
    }

    // The library wins over this file's own definitions: an asset already there is kept
    // (live links may point at it) and the new definition is dropped after the load.
    asset* find_asset(asset_kind k, const std::string& name) override {
        // Among the staged definitions the first one with the name is taken. Included files are
        // staged before the file that includes them, so for assets the included definition comes
        // first, the reverse of prefabs, where the later one replaces it.
        if (asset* a = lib_.find(k, name)) return a;
        for (auto& a : staged_)
            if (a->kind() == k && a->name() == name) return a.get();
        return nullptr;
    }

private:
    const std::vector<std::unique_ptr<object>>& roots_;
    asset_library& lib_;
    const std::vector<std::unique_ptr<asset>>& staged_;
    runtime& rt_;
};

}  // namespace

// [SECTION] Build list and messages

std::vector<std::string> read_build_list(const std::filesystem::path& file) {
    // An unreadable or misshapen file gives an empty list and no message. Entries that are not
    // usable names are left out and the rest close up: in ["a.json", 5, "b.json"] the second scene
    // has position 1 in the result.
    json j;
    std::string err;
    if (!read_json(file, j, err) || !j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) return {};
    std::vector<std::string> out;
    for (auto& s : j["scenes"])
        if (s.is_string() && safe_relative(s.get<std::string>())) out.push_back(s.get<std::string>());
    return out;
}

// Records a message and lets the caller go on, so that one load can report many mistakes. The
// count goes on past the limit: 30 mistakes give 25 lines, and load_checked adds "(5 more)". A
// count above zero is what refuses the scene, so a check that skips fail() does not stop a load.
void scene_loader::fail(const std::string& where, const std::string& what) {
    ++errors_;
    if (errors_ > max_errors_reported) return;
    if (!error_.empty()) error_ += "\n";
    // One readable line of bounded length, whatever the file holds.
    error_ += file_.string() + ": " + one_line(where + (where.empty() ? "" : ": ") + what, max_message_bytes);
}

// [SECTION] Files, includes and assets

bool scene_loader::read_file(const std::filesystem::path& file, std::vector<std::string>& chain) {
    // Reads one file and, depth first, its includes. The chain holds the files now open, from the
    // scene file down to the parent of this one; once a file is pushed, each return has to pop it,
    // or a later include of the same file elsewhere would pass for a cycle.
    std::error_code ec;
    // Brought to one spelling, so that "a.json" and "./a.json" are recognised as the same file.
    const std::string key = std::filesystem::weakly_canonical(file, ec).string();
    if (std::find(chain.begin(), chain.end(), key) != chain.end()) {
        std::string path;
        bool in_cycle = false;
        // The message begins where the cycle does, not at the scene file: if main includes a, a
        // includes b and b includes a, it reads "a -> b -> a".
        for (auto& c : chain) {
            in_cycle = in_cycle || c == key;
            if (in_cycle) path += std::filesystem::path(c).filename().string() + " -> ";
        }
        fail("include", "'" + file.filename().string() + "' includes itself (" + path + file.filename().string() + ")");
        return false;
    }
    if (static_cast<int>(chain.size()) > max_include_depth) {
        fail("include", "includes nested too deep");
        return false;
    }
    // Reported once, at the first file over the limit; the later ones return without a message,
    // the load having failed already.
    if (++files_read_ > max_files_read) {
        if (files_read_ == max_files_read + 1)
            fail("include", "more than " + std::to_string(max_files_read) +
                                " files read (the same files included over and over?)");
        return false;
    }
    chain.push_back(key);
    json j;
    std::string err;
    if (!read_json(file, j, err)) {
        // fail() puts the scene file's name in front of each message, so the name is added here
        // for an included file alone.
        fail("", (file == file_ ? std::string() : file.string() + " ") + err);
        chain.pop_back();
        return false;
    }
    if (!j.is_object()) {
        fail("", "a scene file must hold a JSON object");
        chain.pop_back();
        return false;
    }
    for (auto& [k, v] : j.items())
        if (k != "include" && k != "assets" && k != "prefabs" && k != "render" && k != "objects")
            fail("", "unknown key '" + k + "'");
    // Includes are read before this file's own assets and prefabs. So its materials can name
    // textures from an included file, and its prefab replaces an included one of the same name.
    if (j.contains("include")) {
        if (!j["include"].is_array())
            fail("include", "must be an array of file names");
        else
            for (auto& inc : j["include"]) {
                if (!inc.is_string() || !safe_relative(inc.get<std::string>())) {
                    fail("include", "must name a file inside the scenes folder");
                    continue;
                }
                // The name is taken from the scenes folder, not from the folder of the including
                // file. The result is not needed: a failure is already counted, and going on
                // brings out the mistakes in the other includes.
                read_file(scenes_dir_ / inc.get<std::string>(), chain);
            }
    }
    if (j.contains("assets")) read_assets(j["assets"], file.filename().string());
    if (j.contains("prefabs")) {
        if (!j["prefabs"].is_object())
            fail("prefabs", "must be an object");
        else
            for (auto& [name, p] : j["prefabs"].items()) prefabs_[name] = p;
    }
    // The objects and render settings come from the scene file's root alone; an included file
    // gives its assets and prefabs. The move empties j, so it must follow the reads above.
    if (file == file_) root_ = std::move(j);
    chain.pop_back();
    return true;
}

// Turns definitions into assets staged in new_assets_; the library is not touched until the whole
// scene has passed. A definition with a bad field is staged all the same, so links to it do not
// add a second message.
void scene_loader::read_assets(const json& j, const std::string& where) {
    if (!j.is_object()) {
        fail("assets", "must be an object");
        return;
    }
    // These helpers leave the asset's default in place when the key is absent, and report a value
    // that is present but wrong.
    auto color = [&](const json& def, const char* key, glm::vec4& out, const std::string& at) {
        if (!def.contains(key)) return;
        float f[4] = {0, 0, 0, 1};
        const auto& v = def[key];
        // The lengths are exact, so one of the two reads can match at most. A colour of three
        // numbers gets an alpha of 1.
        if (read_floats(v, f, 4) || read_floats(v, f, 3))
            out = {f[0], f[1], f[2], v.size() == 4 ? f[3] : 1.0f};
        else
            fail(at, std::string(key) + ": expected [r, g, b] or [r, g, b, a]");
    };
    auto vec3 = [&](const json& def, const char* key, glm::vec3& out, const std::string& at) {
        if (!def.contains(key)) return;
        float f[3];
        if (read_floats(def[key], f, 3))
            out = {f[0], f[1], f[2]};
        else
            fail(at, std::string(key) + ": expected [r, g, b]");
    };
    auto str = [&](const json& def, const char* key, std::string& out, const std::string& at) {
        if (!def.contains(key)) return;
        if (def[key].is_string())
            out = def[key].get<std::string>();
        else
            fail(at, std::string(key) + ": expected a string");
    };
    // Materials name textures, so textures come first.
    const char* order[] = {"textures", "clips", "sprites", "skies", "materials"};
    for (auto& [k, v] : j.items()) {
        bool known = false;
        for (auto* o : order) known = known || k == o;
        if (!known) fail("assets", where + ": unknown asset kind '" + k + "'");
    }
    // Goes by the fixed order and not by the file's: a JSON object here lists its keys sorted,
    // which would put "materials" before "textures".
    for (const char* kind : order) {
        if (!j.contains(kind)) continue;
        if (!j[kind].is_object()) {
            fail(std::string("assets.") + kind, "must be an object");
            continue;
        }
        for (auto& [name, def] : j[kind].items()) {
            const std::string at = std::string("assets.") + kind + "." + name;
            if (!def.is_object()) {
                fail(at, "must be an object");
                continue;
            }
            const std::string k = kind;
            if (k == "clips") {
                auto a = std::make_unique<audio_clip>(name);
                str(def, "file", a->file, at);
                str(def, "caption", a->caption, at);
                if (def.contains("length")) {
                    if (def["length"].is_number() && def["length"].get<double>() > 0)
                        a->length = def["length"].get<double>();
                    else
                        fail(at, "length: expected a positive number of seconds");
                }
                if (!a->file.empty() && !safe_relative(a->file))
                    fail(at, "file: must name a file inside the assets folder");
                if (def.contains("gain") && !(read_float(def["gain"], a->gain) && a->gain >= 0.0f && a->gain <= 4.0f))
                    fail(at, "gain: expected a number from 0 to 4");
                if (def.contains("layers")) {
                    const json& ls = def["layers"];
                    if (!ls.is_array() || ls.empty()) fail(at, "layers: expected a list of {\"file\", \"at\"}");
                    // The array test is repeated because the message above does not leave the
                    // block.
                    for (std::size_t i = 0; ls.is_array() && i < ls.size(); ++i) {
                        const std::string lat = at + ".layers." + std::to_string(i);
                        audio_clip::layer l;
                        if (!ls[i].is_object() || !ls[i].contains("file") || !ls[i]["file"].is_string() ||
                            !ls[i].contains("at") || !read_float(ls[i]["at"], l.at)) {
                            fail(lat, "expected {\"file\": a sound file, \"at\": a number from 0 to 1}");
                            continue;
                        }
                        l.file = ls[i]["file"].get<std::string>();
                        if (!safe_relative(l.file)) fail(lat, "file: must name a file inside the assets folder");
                        if (ls[i].contains("gain") &&
                            !(read_float(ls[i]["gain"], l.gain) && l.gain >= 0.0f && l.gain <= 4.0f))
                            fail(lat, "gain: expected a number from 0 to 4");
                        // The range is tested first and the order second, so a layer gets one of
                        // the two messages. Equal places are refused too: with layers at 0, 0.5
                        // and 0.5 the third fails.
                        if (!(l.at >= 0.0f && l.at <= 1.0f)) fail(lat, "at: expected a number from 0 to 1");
                        // The cross-fade needs each layer above the one before it.
                        else if (!a->layers.empty() && !(l.at > a->layers.back().at))
                            fail(lat, "at: must be above the layer before");
                        a->layers.push_back(std::move(l));
                    }
                }
                new_assets_.push_back(std::move(a));
            } else if (k == "textures") {
                auto a = std::make_unique<texture>(name);
                str(def, "file", a->file, at);
                str(def, "pattern", a->pattern, at);
                color(def, "a", a->color_a, at);
                color(def, "b", a->color_b, at);
                if (!a->file.empty() && !safe_relative(a->file))
                    fail(at, "file: must name a file inside the assets folder");
                new_assets_.push_back(std::move(a));
            } else if (k == "sprites") {
                auto a = std::make_unique<sprite>(name);
                str(def, "file", a->file, at);
                str(def, "glyph", a->glyph, at);
                color(def, "color", a->color, at);
                if (!a->file.empty() && !safe_relative(a->file))
                    fail(at, "file: must name a file inside the assets folder");
                new_assets_.push_back(std::move(a));
            } else if (k == "skies") {
                auto a = std::make_unique<sky_material>(name);
                vec3(def, "top", a->top, at);
                vec3(def, "horizon", a->horizon, at);
                vec3(def, "ground", a->ground, at);
                new_assets_.push_back(std::move(a));
            } else {
                auto a = std::make_unique<material>(name);
                color(def, "color", a->color, at);
                if (def.contains("texture")) {
                    texture* t = nullptr;
                    if (def["texture"].is_string()) {
                        const auto tn = def["texture"].get<std::string>();
                        // Same order as resolver::find_asset: the library first, then the staged
                        // textures. The material keeps a plain pointer, which stays good when the
                        // owning pointer moves into the library later, since the texture itself
                        // does not move.
                        t = rt_.assets().find<texture>(tn);
                        for (auto& s : new_assets_)
                            if (!t && s->kind() == asset_kind::texture && s->name() == tn)
                                t = static_cast<texture*>(s.get());
                    }
                    if (!t) fail(at, "texture: link to missing texture");
                    a->main_texture = t;
                }
                new_assets_.push_back(std::move(a));
            }
        }
    }
}

// [SECTION] Prefabs

json scene_loader::expand_prefab(const json& j, const std::string& where, std::vector<std::string>& chain) {
    // Returns a copy with the prefab's values filled in under the object's own. A prefab may
    // itself build on another, so this recurses to the innermost one and lays each level over it
    // on the way back.
    if (!j.is_object() || !j.contains("prefab")) return j;
    if (!j["prefab"].is_string() || !prefabs_.contains(j["prefab"].get<std::string>())) {
        fail(where, "unknown prefab " + j["prefab"].dump());
        // The key is taken out so that build_object does not report it again as an unknown key.
        json copy = j;
        copy.erase("prefab");
        return copy;
    }
    const std::string name = j["prefab"].get<std::string>();
    // Two ways to hold itself: the chain catches a prefab built on itself, directly or through
    // others; enclosing_prefabs_ catches one whose children use it, for which the child starts
    // with an empty chain of its own.
    const bool again =
        std::find(chain.begin(), chain.end(), name) != chain.end() ||
        std::find(enclosing_prefabs_.begin(), enclosing_prefabs_.end(), name) != enclosing_prefabs_.end();
    if (again) {
        fail(where, "prefab '" + name + "' holds itself");
        return json::object();
    }
    if (static_cast<int>(chain.size()) >= max_prefab_depth) {
        fail(where, "prefabs nested too deep");
        return json::object();
    }
    // Not popped on return: build_object uses the names left in the chain as the list of prefabs
    // this object came from.
    chain.push_back(name);
    json base = expand_prefab(prefabs_[name], where, chain);
    for (auto& [k, v] : j.items()) {
        if (k == "prefab") continue;
        if (k == "components" && v.is_array() && base.contains("components") && base["components"].is_array()) {
            // A component of the same type overrides the prefab's fields; others are added.
            for (auto& c : v) {
                // The first component of the type takes the fields, and a second one of that type
                // in the prefab stays as it was. Fields the object does not name keep the prefab's
                // value: {type, a: 1, b: 2} overlaid with {type, b: 5} gives a 1 and b 5.
                bool merged = false;
                for (auto& bc : base["components"])
                    if (!merged && c.is_object() && bc.is_object() && c.contains("type") && bc.contains("type") &&
                        c["type"] == bc["type"]) {
                        for (auto& [fk, fv] : c.items()) bc[fk] = fv;
                        merged = true;
                    }
                if (!merged) base["components"].push_back(c);
            }
        } else if (k == "children" && v.is_array() && base.contains("children") && base["children"].is_array()) {
            // Children are added and not matched by name: a prefab with children a and b and an
            // object with child c give a, b, c. Naming a again makes two, which build_object
            // reports.
            for (auto& c : v) base["children"].push_back(c);
        } else {
            // Everything else replaces the prefab's value whole, as do components and children
            // when the prefab has no array of them.
            base[k] = v;
        }
    }
    return base;
}

// [SECTION] Objects and their components

std::unique_ptr<object> scene_loader::build_object(const json& raw, object* parent, const std::string& parent_path,
                                                   int depth) {
    // The name may come from the prefab, which is not expanded yet, so messages up to that point
    // use the raw name, or "?" as in "/yard/?".
    const bool named = raw.is_object() && raw.contains("name") && raw["name"].is_string();
    const std::string guess = parent_path + "/" + (named ? raw["name"].get<std::string>() : std::string("?"));
    if (depth >= max_object_depth) {
        fail(guess, "objects nested more than " + std::to_string(max_object_depth) + " deep");
        return nullptr;
    }
    // Counted before the prefab is expanded, so that the limit also stops the work of expanding.
    // Like the file limit, it is reported once.
    if (++objects_built_ > max_objects) {
        if (objects_built_ == max_objects + 1)
            fail(guess, "more than " + std::to_string(max_objects) + " objects (prefabs of prefabs, many times over?)");
        return nullptr;
    }
    std::vector<std::string> prefabs;
    json j = expand_prefab(raw, guess, prefabs);
    if (!j.is_object()) {
        fail(parent_path.empty() ? "objects" : parent_path, "an object must be a JSON object");
        return nullptr;
    }
    // Paths are split at '/' and followed by name, so an object with an empty name or a '/' in it
    // could not be reached by a link.
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty() ||
        j["name"].get<std::string>().find('/') != std::string::npos) {
        fail(guess, "an object needs a \"name\" without '/'");
        return nullptr;
    }
    auto o = std::make_unique<object>(j["name"].get<std::string>(), rt_);
    const std::string path = parent_path + "/" + o->name();
    // A plain pointer up the tree; the parent is held by a unique_ptr and stays at its address
    // while its children are built.
    o->parent_ = parent;
    for (auto& [k, v] : j.items()) {
        if (k == "name" || k == "components" || k == "children") continue;
        if (k == "tag") {
            if (v.is_string())
                o->set_tag(v.get<std::string>());
            else
                fail(path, "tag: expected a string");
        } else if (k == "active") {
            if (v.is_boolean())
                o->active_self_ = v.get<bool>();
            else
                fail(path, "active: expected true or false");
        } else if (k == "position" || k == "scale" || k == "rotation") {
            float f[3];
            if (!read_floats(v, f, 3)) {
                fail(path, k + ": expected [x, y, z]");
                continue;
            }
            // Rotation is given in degrees about x, y and z and turned into a quaternion: [0, 180,
            // 0] is half a turn about y.
            glm::vec3 vec(f[0], f[1], f[2]);
            if (k == "position")
                o->local_position_ = vec;
            else if (k == "scale")
                o->local_scale_ = vec;
            else
                o->local_rotation_ = glm::quat(glm::radians(vec));
        } else {
            fail(path, "unknown key '" + k + "'");
        }
    }
    if (j.contains("components")) {
        if (!j["components"].is_array())
            fail(path, "components: must be an array");
        else
            for (auto& cj : j["components"]) {
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                    fail(path, "a component needs a \"type\"");
                    continue;
                }
                const std::string type = cj["type"].get<std::string>();
                const type_info_entry* t = type_registry::instance().find(type);
                if (!t) {
                    fail(path, "unknown component type '" + type + "'");
                    continue;
                }
                auto c = t->create();
                // Kept because c gives up the component at add_component, while links_ still needs
                // to point at it.
                component* raw_c = c.get();
                bool has_links = false;
                for (auto& [fk, fv] : cj.items()) {
                    if (fk == "type") continue;
                    if (fk == "enabled") {
                        if (fv.is_boolean())
                            raw_c->enabled_ = fv.get<bool>();
                        else
                            fail(path, type + ".enabled: expected true or false");
                        continue;
                    }
                    const field_desc* f = t->field(fk);
                    if (!f) {
                        fail(path, type + "." + fk + ": unknown field");
                        continue;
                    }
                    // A field without a setter is a link. It cannot be bound yet, as its target
                    // may stand further on in the file, so it waits for load_checked.
                    if (f->set) {
                        auto err = f->set(*raw_c, fv);
                        if (!err.empty()) fail(path, type + "." + fk + ": " + err);
                    } else {
                        has_links = true;
                    }
                }
                // Checks presence only; whether the link leads anywhere comes out at binding.
                for (auto& f : t->fields)
                    if (f.bind && f.required && !cj.contains(f.name))
                        fail(path, type + "." + f.name + ": required link is missing");
                o->add_component(std::move(c));
                // Stores plain pointers and a copy of the JSON, as j ends with this call. Past the
                // name check this function does not return null, and the callers keep each object
                // they get; a new early return below would leave links_ pointing at a destroyed
                // object.
                if (has_links) links_.push_back({o.get(), raw_c, cj});
            }
    }
    if (j.contains("children")) {
        if (!j["children"].is_array())
            fail(path, "children: must be an array");
        else {
            // The names stand while the children are built and come off again after them, so
            // siblings of this object may use the same prefabs.
            enclosing_prefabs_.insert(enclosing_prefabs_.end(), prefabs.begin(), prefabs.end());
            for (auto& ch : j["children"]) {
                auto child = build_object(ch, o.get(), path, depth + 1);
                if (!child) continue;
                // Names must differ among siblings, since a path could not tell them apart.
                if (o->find_child(child->name())) fail(path, "two children named '" + child->name() + "'");
                o->children_.push_back(std::move(child));
            }
            enclosing_prefabs_.resize(enclosing_prefabs_.size() - prefabs.size());
        }
    }
    return o;
}

// [SECTION] Loading a scene: checks and link binding

std::optional<built_scene> scene_loader::load(const std::filesystem::path& file) {
    // The error count, links, prefabs and counters are not reset here or in load_checked, so each
    // load needs a fresh scene_loader.
    try {
        return load_checked(file);
    } catch (const std::exception& e) {
        // A value of an unexpected JSON type deep in a file: still the file's fault.
        fail("", std::string("cannot be read (") + e.what() + ")");
        return std::nullopt;
    }
}

std::optional<built_scene> scene_loader::load_checked(const std::filesystem::path& file) {
    file_ = file;
    scenes_dir_ = file.parent_path();
    std::vector<std::string> chain;
    // Mistakes in the files end the load before objects are built, so a missing include does not
    // set off a row of unknown prefabs.
    if (!read_file(file, chain) || errors_ > 0) {
        if (errors_ > max_errors_reported) error_ += "\n(" + std::to_string(errors_ - max_errors_reported) + " more)";
        return std::nullopt;
    }
    // Owns the new objects until it is returned; leaving with nullopt destroys them.
    built_scene out;
    if (root_.contains("objects")) {
        if (!root_["objects"].is_array())
            fail("objects", "must be an array");
        else
            for (auto& oj : root_["objects"]) {
                auto o = build_object(oj, nullptr, "", 0);
                if (!o) continue;
                for (auto& r : out.roots)
                    if (r->name() == o->name()) fail("/" + o->name(), "two root objects with this name");
                out.roots.push_back(std::move(o));
            }
    }
    resolver res(out.roots, rt_.assets(), new_assets_, rt_);
    // The second pass over the components with links. All roots stand now, so a link may lead
    // forward or backward in the file. Plain fields have no bind and are passed over, having been
    // set in build_object.
    for (auto& p : links_) {
        const type_info_entry* t = p.comp->type();
        for (auto& [fk, fv] : p.values.items()) {
            const field_desc* f = t->field(fk);
            if (!f || !f->bind) continue;
            auto err = f->bind(*p.comp, fv, res);
            if (!err.empty()) fail(p.obj->path(), t->name + "." + fk + ": " + err);
        }
    }
    if (root_.contains("render")) {
        const auto& r = root_["render"];
        if (!r.is_object())
            fail("render", "must be an object");
        else
            for (auto& [k, v] : r.items()) {
                if (k == "sky") {
                    // A value that is not a string, null included, counts as a missing sky.
                    auto* s = v.is_string()
                                  ? static_cast<sky_material*>(res.find_asset(asset_kind::sky, v.get<std::string>()))
                                  : nullptr;
                    if (!s) fail("render", "sky: link to missing sky");
                    out.render.sky = s;
                } else if (k == "ambient") {
                    if (!read_float(v, out.render.ambient_intensity))
                        fail("render", "ambient: expected a finite number");
                } else {
                    fail("render", "unknown key '" + k + "'");
                }
            }
    }
    // Models are read here, once per run each, so that a scene naming a broken model or a
    // node it lacks does not load, and drawing never meets a bad file.
    std::vector<object*> todo;
    // Walks the trees with a list and looks at each object, active or not, so a broken model on an
    // inactive object also refuses the scene.
    for (auto& r : out.roots) todo.push_back(r.get());
    while (!todo.empty()) {
        object* o = todo.back();
        todo.pop_back();
        for (auto& ch : o->children()) todo.push_back(ch.get());
        for (auto& c : o->components())
            if (auto* mr = dynamic_cast<mesh_renderer*>(c.get())) {
                if (!mr->model.empty() && !safe_relative(mr->model)) {
                    fail(o->path(), "mesh.model: must name a file inside the assets folder");
                    // Goes on to the next component without resolve(), so a name that fails the
                    // check is not handed to the model library.
                    continue;
                }
                std::string err;
                if (!mr->resolve(rt_.models(), err)) fail(o->path(), "mesh: " + err);
            }
    }
    // parent_ and active_self_ were written straight into the objects, so this waits until the
    // trees are complete.
    for (auto& r : out.roots) r->refresh_hierarchy_flags();
    // The last point at which the load can be refused for a mistake in the file. New checks belong
    // above it, because the library is changed below.
    if (errors_ > 0) {
        if (errors_ > max_errors_reported) error_ += "\n(" + std::to_string(errors_ - max_errors_reported) + " more)";
        return std::nullopt;
    }
    // Only now do the staged assets reach the library, so a refused scene adds none. Links and the
    // sky already point at these assets; moving the owning pointers does not move the assets
    // themselves.
    for (auto& a : new_assets_) rt_.assets().add(std::move(a));
    new_assets_.clear();
    return out;
}

}  // namespace engine
