// Scene files: links, prefabs, and a clear error for each kind of fault.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/scene_loader.h"
#include "engine/text.h"
#include "support/engine_fixture.h"

namespace {

using test::engine_test;

// The class adds nothing to the fixture. It gives the tests a suite name of their own, since
// GoogleTest wants every TEST_F of a suite to use the same fixture class. scene, boot, frames and
// probe_at come from engine_test.
class scene_loader_files : public engine_test {};

TEST_F(scene_loader_files, links_values_prefabs_and_assets_are_bound) {
    // A links to "/B/C", which is listed after it and lies one level down, so a link can be bound
    // only once the objects of the whole file exist. A loader that looked the path up while making
    // A would find nothing there.
    scene("s", R"({
      "assets": {"textures": {"t": {"pattern": "checker"}}, "materials": {"m": {"texture": "t"}}},
      "prefabs": {"labelled": {"name": "base", "tag": "Sign", "components": [{"type": "text", "text": "from prefab"}]}},
      "objects": [
        {"name": "A", "position": [1, 2, 3], "components": [{"type": "probe", "label": "a", "link": "/B/C"}]},
        {"name": "B", "children": [{"prefab": "labelled", "name": "C", "components": [{"type": "text", "text": "own"}]}]}
      ]})");
    auto& rt = boot();
    auto& a = probe_at("/A");
    EXPECT_EQ(a.label, "a");
    EXPECT_EQ(a.link, rt.find_object("/B/C"));
    EXPECT_EQ(rt.find_object("/A")->position(), glm::vec3(1, 2, 3));
    // The object's own "name" wins over the prefab's: it is found as /B/C, not /B/base. The tag,
    // which the object leaves out, still comes from the prefab.
    auto* c = rt.find_object("/B/C");
    EXPECT_EQ(c->tag(), "Sign");
    // Both the prefab and the object list a text component. The one that get_component returns
    // must carry the object's value, not "from prefab".
    EXPECT_EQ(c->get_component<engine::text>()->value, "own");
    // Comparing pointers shows that the material shares the one texture registered as "t" and did
    // not get a second one built from the same description.
    EXPECT_EQ(rt.assets().find<engine::material>("m")->main_texture, rt.assets().find<engine::texture>("t"));
}

// One row of the table of faults. The rows hold only pointers to string literals, so they can be
// copied freely and stay valid for the whole run.
struct fault_case {
    const char* name;
    const char* objects;   // the "objects" array, or a whole file when it starts with '!'
    const char* expected;  // part of the message
    // GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
    // failing case would be shown as the raw bytes of the struct.
    friend void PrintTo(const fault_case& c, std::ostream* os) { *os << c.name; }
};

class scene_loader_faults : public engine_test, public ::testing::WithParamInterface<fault_case> {};

TEST_P(scene_loader_faults, give_a_clear_error_and_do_not_start_the_scene) {
    const auto& c = GetParam();
    // A sound scene must be running before the faulty one is asked for; otherwise there would be
    // nothing to show that a refused load leaves the old scene in place.
    scene("start", R"({"objects": [{"name": "ok"}]})");
    std::string body = c.objects;
    // Most rows give just the array: "5" becomes {"objects": 5}. A row starting with '!' is
    // written as it stands without that mark, which faults in the JSON itself or in sections
    // beside "objects" (assets, prefabs, include, render) need.
    if (body[0] == '!')
        scene("broken", body.substr(1));
    else
        scene("broken", std::string("{\"objects\": ") + body + "}");
    auto& rt = boot();
    // The outcome is read only after a frame has run, so the test does not depend on whether
    // load_scene does its work at once or leaves it to the next frame.
    rt.load_scene("broken");
    frames(1);
    EXPECT_EQ(rt.active_scene(), "start");
    // The message must name the file as well as the fault, so both parts are looked for
    // separately. The text between them is left open.
    EXPECT_NE(rt.last_error().find("broken.json"), std::string::npos) << rt.last_error();
    EXPECT_NE(rt.last_error().find(c.expected), std::string::npos) << rt.last_error();
}

// The number rows sit just past a limit. 1e999 does not fit a double, so the JSON itself is
// refused; 1e300 fits a double but not a float (about 3.4e38), so the file parses and the field is
// blamed. 9223372036854775808 is one more than a signed 64-bit integer holds, and -2147483649 is
// one below the 32-bit range. The lambda at the end makes each row's name part of the test's name,
// so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    cases, scene_loader_faults,
    ::testing::Values(
        fault_case{"unknown_component",
                   R"([{"name": "P", "children": [{"name": "Q", "components": [{"type": "nosuch"}]}]}])",
                   "/P/Q: unknown component type 'nosuch'"},
        fault_case{"unknown_field", R"([{"name": "P", "components": [{"type": "probe", "colour": 1}]}])",
                   "/P: probe.colour: unknown field"},
        fault_case{"missing_object", R"([{"name": "P", "components": [{"type": "probe", "link": "/Nope"}]}])",
                   "/P: probe.link: link to missing object '/Nope'"},
        fault_case{"wrong_kind_of_link",
                   R"([{"name": "P", "components": [{"type": "audio_source", "clip": "nosuchclip"}]}])",
                   "/P: audio_source.clip: link to missing clip 'nosuchclip'"},
        fault_case{"malformed_value", R"([{"name": "P", "components": [{"type": "probe", "label": 5}]}])",
                   "/P: probe.label: expected a string"},
        fault_case{"bad_vector", R"([{"name": "P", "position": [1, 2]}])", "/P: position: expected [x, y, z]"},
        fault_case{"missing_model", R"([{"name": "P", "components": [{"type": "mesh", "model": "models/none.glb"}]}])",
                   "/P: mesh: model models/none.glb: no such file"},
        fault_case{"model_outside_the_assets",
                   R"([{"name": "P", "components": [{"type": "mesh", "model": "../x.glb"}]}])",
                   "/P: mesh.model: must name a file inside the assets folder"},
        fault_case{"model_not_a_file", R"([{"name": "P", "components": [{"type": "mesh", "model": "scenes"}]}])",
                   "/P: mesh: model scenes: not a regular file"},
        fault_case{"model_not_gltf",
                   R"([{"name": "P", "components": [{"type": "mesh", "model": "scenes/broken.json"}]}])",
                   "/P: mesh: model scenes/broken.json: not a glTF binary"},
        fault_case{"node_without_model", R"([{"name": "P", "components": [{"type": "mesh", "node": "wheel"}]}])",
                   "/P: mesh: node and skip need a model"},
        fault_case{"duplicate_children", R"([{"name": "P", "children": [{"name": "Q"}, {"name": "Q"}]}])",
                   "two children named 'Q'"},
        fault_case{"bad_json", "!{\"objects\": [", "is not valid JSON"},
        fault_case{"number_beyond_double", "!{\"objects\": [{\"name\": \"P\", \"position\": [1e999, 0, 0]}]}",
                   "is not valid JSON"},
        fault_case{"name_of_wrong_type", R"([{"name": 7}])", "an object needs a \"name\""},
        fault_case{"prefab_component_type_of_wrong_type",
                   "!{\"prefabs\": {\"p\": {\"name\": \"x\", \"components\": [{\"type\": 1}]}}, \"objects\": "
                   "[{\"prefab\": \"p\", \"name\": \"y\", \"components\": [{\"type\": 2}]}]}",
                   "a component needs a \"type\""},
        fault_case{"include_outside", "!{\"include\": [\"../../etc/passwd\"], \"objects\": []}",
                   "must name a file inside the scenes folder"},
        fault_case{"include_cycle", "!{\"include\": [\"broken.json\"], \"objects\": []}", "includes itself"},
        fault_case{"truncated_in_a_string", "!{\"objects\": [{\"name\": \"P", "is not valid JSON"},
        fault_case{"bytes_that_are_not_utf8", "!{\"objects\": [{\"name\": \"\xff\xfe\"}]}", "is not valid JSON"},
        fault_case{"objects_not_a_list", "5", "objects: must be an array"},
        fault_case{"include_not_a_list", "!{\"include\": \"start.json\", \"objects\": []}",
                   "include: must be an array of file names"},
        fault_case{"include_absolute", "!{\"include\": [\"/etc/passwd\"], \"objects\": []}",
                   "must name a file inside the scenes folder"},
        fault_case{"include_a_folder", "!{\"include\": [\".\"], \"objects\": []}", "is not a file"},
        fault_case{"position_beyond_float", R"([{"name": "P", "position": [1e300, 0, 0]}])",
                   "/P: position: expected [x, y, z]"},
        fault_case{"scale_beyond_float", R"([{"name": "P", "scale": [1, -1e39, 1]}])", "/P: scale: expected [x, y, z]"},
        fault_case{"colour_beyond_float",
                   "!{\"assets\": {\"materials\": {\"m\": {\"color\": [1, 1, 1e300]}}}, \"objects\": []}",
                   "assets.materials.m: color: expected"},
        fault_case{"clip_layers_not_a_list", "!{\"assets\": {\"clips\": {\"e\": {\"layers\": 3}}}, \"objects\": []}",
                   "assets.clips.e: layers: expected a list"},
        fault_case{"clip_layer_without_at",
                   "!{\"assets\": {\"clips\": {\"e\": {\"layers\": [{\"file\": \"a.wav\"}]}}}, \"objects\": []}",
                   "assets.clips.e.layers.0: expected {"},
        fault_case{
            "clip_layer_outside",
            "!{\"assets\": {\"clips\": {\"e\": {\"layers\": [{\"file\": \"../a.wav\", \"at\": 0}]}}}, \"objects\": []}",
            "assets.clips.e.layers.0: file: must name a file inside"},
        fault_case{
            "clip_layer_beyond_one",
            "!{\"assets\": {\"clips\": {\"e\": {\"layers\": [{\"file\": \"a.wav\", \"at\": 1.5}]}}}, \"objects\": []}",
            "assets.clips.e.layers.0: at: expected a number from 0 to 1"},
        fault_case{"clip_layers_out_of_order",
                   "!{\"assets\": {\"clips\": {\"e\": {\"layers\": [{\"file\": \"a.wav\", \"at\": 0.5}, {\"file\": "
                   "\"b.wav\", \"at\": 0.5}]}}}, \"objects\": []}",
                   "assets.clips.e.layers.1: at: must be above the layer before"},
        fault_case{"clip_gain_negative", "!{\"assets\": {\"clips\": {\"e\": {\"gain\": -1}}}, \"objects\": []}",
                   "assets.clips.e: gain: expected a number from 0 to 4"},
        fault_case{"clip_gain_text", "!{\"assets\": {\"clips\": {\"e\": {\"gain\": \"loud\"}}}, \"objects\": []}",
                   "assets.clips.e: gain: expected a number from 0 to 4"},
        fault_case{"clip_layer_gain_too_high",
                   "!{\"assets\": {\"clips\": {\"e\": {\"layers\": [{\"file\": \"a.wav\", \"at\": 0, \"gain\": "
                   "5}]}}}, \"objects\": []}",
                   "assets.clips.e.layers.0: gain: expected a number from 0 to 4"},
        fault_case{"ambient_beyond_float", "!{\"render\": {\"ambient\": 1e300}, \"objects\": []}",
                   "render: ambient: expected a finite number"},
        fault_case{"integer_two_to_the_63",
                   R"([{"name": "P", "components": [{"type": "camera", "depth": 9223372036854775808}]}])",
                   "/P: camera.depth: integer out of the 32-bit range"},
        fault_case{"integer_below_int32",
                   R"([{"name": "P", "components": [{"type": "camera", "depth": -2147483649}]}])",
                   "/P: camera.depth: integer out of the 32-bit range"},
        fault_case{"field_beyond_float", R"([{"name": "P", "components": [{"type": "camera", "far_clip": 1e300}]}])",
                   "/P: camera.far_clip: number too large"},
        fault_case{"prefab_based_on_itself",
                   R"!(!{"prefabs": {"p": {"prefab": "p", "name": "x"}}, "objects": [{"prefab": "p"}]})!",
                   "prefab 'p' holds itself"},
        fault_case{
            "prefabs_based_on_each_other",
            R"!(!{"prefabs": {"p": {"prefab": "q", "name": "x"}, "q": {"prefab": "p"}}, "objects": [{"prefab": "p"}]})!",
            "prefab 'p' holds itself"},
        // Each object of the prefab holds one more: without a check, objects without end.
        fault_case{
            "prefab_holding_itself_as_a_child",
            R"!(!{"prefabs": {"p": {"name": "x", "children": [{"prefab": "p", "name": "y"}]}}, "objects": [{"prefab": "p"}]})!",
            "/x/y: prefab 'p' holds itself"},
        fault_case{"control_characters_in_a_name", R"([{"name": "P", "components": [{"type": "no\nsuch\u001b[2J"}]}])",
                   "unknown component type 'no\\x0Asuch\\x1B[2J'"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// A component whose link the scene must fill.
class needs_link : public engine::component {
public:
    // Stays null unless the scene binds it, which is the state the loader has to notice and
    // report.
    engine::object* target = nullptr;
    // The string given here is the key used in scene files and also the field's name in messages,
    // as in "needs_link.target". Nothing marks the field as optional, so leaving it out is a
    // fault.
    static void describe(engine::type_builder<needs_link>& t) { t.field("target", &needs_link::target); }
};
// Scene files refer to the component by this name in "type". Were it not known to the loader, the
// test below would get the unknown component type error instead.
HR_COMPONENT(needs_link)

TEST_F(scene_loader_files, a_missing_required_link_is_an_error) {
    scene("start", R"({"objects": [{"name": "ok"}]})");
    // The component is named but its "target" is left out altogether. This differs from the
    // missing_object row above, where a link is given and leads nowhere.
    scene("broken", R"({"objects": [{"name": "P", "components": [{"type": "needs_link"}]}]})");
    auto& rt = boot();
    rt.load_scene("broken");
    frames(1);
    EXPECT_NE(rt.last_error().find("/P: needs_link.target: required link is missing"), std::string::npos)
        << rt.last_error();
}

TEST_F(scene_loader_files, the_wrong_kind_of_component_link_is_an_error) {
    scene("start", R"({"objects": [{"name": "ok"}]})");
    // /T exists but has no components, so the path resolves and only the search for a probe on it
    // can fail. That keeps this fault apart from a link to a missing object.
    scene(
        "broken",
        R"({"objects": [{"name": "T"}, {"name": "P", "components": [{"type": "button", "click": [{"target": "/T", "component": "probe", "method": "poke"}]}]}]})");
    auto& rt = boot();
    rt.load_scene("broken");
    frames(1);
    EXPECT_NE(rt.last_error().find("object '/T' has no probe"), std::string::npos) << rt.last_error();
}

// Faults that take more than one file, a link on disk or a generated file. Each must be
// refused with its file and its fault named, soon, and the scene before it kept.
TEST_F(scene_loader_files, hostile_files_are_refused_without_hanging_or_crashing) {
    namespace fs = std::filesystem;
    // The files the cases need are written here directly, beside broken.json, so that the bare
    // names in its "include" list, such as "part.json", lead to them.
    const fs::path scenes = root_ / "assets" / "scenes";
    // Wraps the leaf in depth objects, opening all of them first and then closing as many. With
    // depth 2 and leaf L the result is {"name": "n", "children": [{"name": "n", "children":
    // [L]}]}.
    auto nested = [](int depth, const std::string& leaf) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "{\"name\": \"n\", \"children\": [";
        s += leaf;
        for (int i = 0; i < depth; ++i) s += "]}";
        return s;
    };
    // Ten includes of the next file at each of eight levels: 10^8 reads without a limit.
    auto include_ten_times = [&](int level) {
        // For level 1 this writes fan1.json, which lists fan2.json ten times. The separator goes
        // before each entry but the first, because JSON allows no trailing comma.
        std::string list;
        for (int i = 0; i < 10; ++i)
            list += std::string(i ? ", " : "") + "\"fan" + std::to_string(level + 1) + ".json\"";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it.
        std::ofstream(scenes / ("fan" + std::to_string(level) + ".json")) << "{\"include\": [" << list << "]}";
    };
    // Unlike fault_case, a row here can also act on the disk. Its text is a std::string because
    // several of the files are put together at run time.
    struct hostile_case {
        const char* what;
        std::function<void()> prepare;  // writes what broken.json needs beside it
        std::string broken;             // broken.json
        const char* expected;
    };
    // The texts are built here, but each prepare runs only in the loop below, after the folder has
    // been emptied. A file created while the table is being filled would be deleted before its
    // case began. The lambdas hold references to locals of this test, which outlive the loop.
    const hostile_case cases[] = {
        {"two files including each other",
         [&] { std::ofstream(scenes / "part.json") << R"({"include": ["broken.json"]})"; },
         R"({"include": ["part.json"], "objects": []})",
         "'broken.json' includes itself (broken.json -> part.json -> broken.json)"},
        {"an include linked to a device that never ends",
         [&] { fs::create_symlink("/dev/zero", scenes / "zero.json"); }, R"({"include": ["zero.json"], "objects": []})",
         "zero.json is not a file"},
        {"an include far larger than any scene",
         [&] {
             // The file starts as valid JSON and is then stretched with zero bytes to 64 << 20 =
             // 67108864 bytes. The expected message speaks of the size, so the size has to be
             // judged before the contents are parsed.
             std::ofstream(scenes / "huge.json") << "{}";
             fs::resize_file(scenes / "huge.json", std::uintmax_t(64) << 20);
         },
         R"({"include": ["huge.json"], "objects": []})", "huge.json is larger than"},
        {"the same files included over and over",
         [&] {
             // Levels 1 to 7 each list the next file and fan8.json ends the chain, so fan1.json
             // would be read once, fan2.json ten times and fan8.json 10^7 times. No file includes
             // itself, so the check for cycles cannot stop this; only a count of the files read
             // can.
             for (int level = 1; level < 8; ++level) include_ten_times(level);
             std::ofstream(scenes / "fan8.json") << "{}";
         },
         R"({"include": ["fan1.json"], "objects": []})", "files read (the same files included over and over?)"},
        {"objects nested without end", [] {}, "{\"objects\": [" + nested(100, "{\"name\": \"leaf\"}") + "]}",
         "objects nested more than"},
        {"a value nested without end", [] {},
         "{\"objects\": [{\"name\": \"P\", \"position\": " + std::string(100000, '[') + std::string(100000, ']') +
             "}]}",
         "holds values nested more than"},
        {"prefabs of ten prefabs, eight times over", [] {},
         [] {
             // p0 to p7 each hold ten of the next prefab and p8 is a leaf. Built in full, p0 would
             // be 1 + 10 + ... + 10^8 = 111111111 objects out of a small file. No prefab holds
             // itself, so it takes a limit on the number of objects to refuse it.
             std::string prefabs;
             for (int level = 0; level < 8; ++level) {
                 std::string children;
                 // The children are named c0 to c9 because two children of the same name under one
                 // parent are a fault of their own, which would hide the one meant here.
                 for (int i = 0; i < 10; ++i)
                     children += std::string(i ? ", " : "") + "{\"name\": \"c" + std::to_string(i) +
                                 "\", \"prefab\": \"p" + std::to_string(level + 1) + "\"}";
                 // Every entry ends in a comma, which is valid only because the p8 entry always
                 // follows in the return below.
                 prefabs += "\"p" + std::to_string(level) + "\": {\"name\": \"x\", \"children\": [" + children + "]}, ";
             }
             return "{\"prefabs\": {" + prefabs + "\"p8\": {\"name\": \"leaf\"}}, \"objects\": [{\"prefab\": \"p0\"}]}";
         }(),
         "objects (prefabs of prefabs, many times over?)"},
        {"a name of a megabyte", [] {},
         "{\"objects\": [{\"name\": \"P\", \"components\": [{\"type\": \"" + std::string(1 << 20, 'x') + "\"}]}]}",
         "unknown component type 'xxx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Files, build_ and runtime of the case before are dropped first, so that neither a
        // leftover include nor an old last_error can decide the result of this case.
        fs::remove_all(scenes);
        // The folder has to exist again before prepare runs: an std::ofstream does not create
        // folders, and opening a file in a missing one fails without an exception.
        fs::create_directories(scenes);
        build_.clear();
        rt_.reset();
        scene("start", R"({"objects": [{"name": "ok"}]})");
        scene("broken", c.broken);
        // Runs before boot and load_scene, so the links and included files are in place by the
        // time broken.json is read.
        c.prepare();
        auto& rt = boot();
        rt.load_scene("broken");
        frames(1);
        EXPECT_EQ(rt.active_scene(), "start");
        const std::string& err = rt.last_error();
        // The scene that was asked for is named even when the fault lies in a file it includes.
        // Only the first 600 characters are printed, which keeps a runaway message from flooding
        // the test's output.
        EXPECT_NE(err.find("broken.json: "), std::string::npos) << err.substr(0, 600);
        EXPECT_NE(err.find(c.expected), std::string::npos) << err.substr(0, 600);
        // One readable line a fault, at most a few hundred characters each.
        std::istringstream lines(err);
        // The case with a component type of 1 << 20 characters is the hard one: its name must be
        // cut short in the message for the line to stay under 1000.
        for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 1000u);
    }
}

// Links may point back and forth and at their own object: they are pointers, bound once,
// never followed while loading.
TEST_F(scene_loader_files, links_in_a_cycle_or_to_their_own_object_load) {
    // A and B point at each other, C at itself, D down at its own child and E, that child, at
    // itself. A loader that followed links to build their targets first would never finish with A
    // and B.
    scene("start", R"({"objects": [
      {"name": "A", "components": [{"type": "probe", "label": "a", "link": "/B"}]},
      {"name": "B", "components": [{"type": "probe", "label": "b", "link": "/A"}]},
      {"name": "C", "components": [{"type": "probe", "label": "c", "link": "/C"}]},
      {"name": "D", "children": [{"name": "E", "components": [{"type": "probe", "label": "e", "link": "/D/E"}]}],
       "components": [{"type": "probe", "label": "d", "link": "/D/E"}]}
    ]})");
    auto& rt = boot();
    // The frames let the bound scene run as well, so more than the loading itself is tried out.
    frames(2);
    EXPECT_EQ(probe_at("/A").link, rt.find_object("/B"));
    EXPECT_EQ(probe_at("/B").link, rt.find_object("/A"));
    EXPECT_EQ(probe_at("/C").link, rt.find_object("/C"));
    EXPECT_EQ(probe_at("/D/E").link, rt.find_object("/D/E"));
    EXPECT_EQ(probe_at("/D").link, rt.find_object("/D/E"));
}

}  // namespace

// The build list is read while the runtime is made, outside any scene load's guard: a
// broken list reads as empty and must never throw.
TEST(scene_loader_build_list, a_broken_list_reads_empty) {
    // The first row has a good entry before the bad number: the result must be empty, not a list
    // holding just "start". In the last row a lone string must not be taken for a list of one.
    const std::pair<const char*, const char*> rows[] = {
        {"number beyond double", R"({"scenes": ["start", 1e999]})"},
        {"not json", R"({"scenes": [)"},
        {"scenes not a list", R"({"scenes": "start"})"},
    };
    // All rows share this one path. Opening an std::ofstream truncates the file, so each row
    // replaces the text of the one before.
    const auto file = std::filesystem::path(::testing::TempDir()) / "hr_build_list_test.json";
    for (auto& [what, text] : rows) {
        SCOPED_TRACE(what);
        std::ofstream(file) << text;
        std::vector<std::string> got;
        // EXPECT_NO_THROW records an exception as a failure and lets the loop go on, so the
        // remaining rows are still tried.
        EXPECT_NO_THROW(got = engine::read_build_list(file));
        EXPECT_TRUE(got.empty());
    }
    std::filesystem::remove(file);
}
