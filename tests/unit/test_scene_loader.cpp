// Scene files: links, prefabs, and a clear error for each kind of fault.
#include "engine/scene_loader.h"

#include "engine/text.h"
#include "engine_fixture.h"

namespace {

using test::engine_test;

// Gives the engine scene files written in the test and checks either the objects that come out or
// the error that is reported. The fault tests share one order: a good scene "start" and a faulty
// "broken" are set up, the runtime is booted, "broken" is loaded, one frame runs, and then
// last_error() is read. The good scene has to come first, since it gives the runtime something to
// keep when the load fails. The build list test at the end needs no runtime and calls its reader
// directly.
class scene_files : public engine_test {};

TEST_F(scene_files, links_values_prefabs_and_assets_are_bound) {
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
    // A stands before B in the file and C comes out of a prefab, so this link can be filled only
    // after the later objects exist.
    EXPECT_EQ(a.link, rt.find_object("/B/C"));
    EXPECT_EQ(rt.find_object("/A")->position(), glm::vec3(1, 2, 3));
    auto* c = rt.find_object("/B/C");
    // The tag is given only in the prefab, while the name "C" replaces the prefab's "base", as the
    // path in the lookup shows.
    EXPECT_EQ(c->tag(), "Sign");
    // Prefab and object both give a text component, and the object's own value must be the one
    // that is found.
    EXPECT_EQ(c->get_component<engine::text>()->value, "own");
    // The two pointers must be equal: the material refers to the loaded texture itself, not to a
    // second one made from the same entry.
    EXPECT_EQ(rt.assets().find<engine::material>("m")->main_texture, rt.assets().find<engine::texture>("t"));
}

struct fault_case {
    const char* name;
    const char* objects;   // the "objects" array, or a whole file when it starts with '!'
    const char* expected;  // part of the message
    // Googletest finds this by the argument's type. Without it a failing case would be printed as
    // the raw bytes of the struct.
    friend void PrintTo(const fault_case& c, std::ostream* os) { *os << c.name; }
};

class scene_faults : public engine_test, public ::testing::WithParamInterface<fault_case> {};

TEST_P(scene_faults, give_a_clear_error_and_do_not_start_the_scene) {
    const auto& c = GetParam();
    scene("start", R"({"objects": [{"name": "ok"}]})");
    std::string body = c.objects;
    // The '!' is cut off and the rest used as the whole file, which faults outside the objects
    // need, such as broken JSON or a bad include. Other cases are wrapped, so [{"name": 7}]
    // becomes {"objects": [{"name": 7}]}.
    if (body[0] == '!') scene("broken", body.substr(1));
    else scene("broken", std::string("{\"objects\": ") + body + "}");
    auto& rt = boot();
    rt.load_scene("broken");
    // The result of the load is looked at after one frame has run.
    frames(1);
    // A failed load must leave the running scene in place, not an empty or half-built one.
    EXPECT_EQ(rt.active_scene(), "start");
    // The message has to name the file as well as the fault, and the two parts are searched for
    // separately so that the text between them is free to change.
    EXPECT_NE(rt.last_error().find("broken.json"), std::string::npos) << rt.last_error();
    EXPECT_NE(rt.last_error().find(c.expected), std::string::npos) << rt.last_error();
}

// The function at the end turns each case's name into the test's name. The names must therefore be
// unique and hold only letters, digits and underscores, or googletest rejects them.
INSTANTIATE_TEST_SUITE_P(
    cases, scene_faults,
    ::testing::Values(
        fault_case{"unknown_component", R"([{"name": "P", "children": [{"name": "Q", "components": [{"type": "nosuch"}]}]}])",
                   "/P/Q: unknown component type 'nosuch'"},
        fault_case{"unknown_field", R"([{"name": "P", "components": [{"type": "probe", "colour": 1}]}])",
                   "/P: probe.colour: unknown field"},
        fault_case{"missing_object", R"([{"name": "P", "components": [{"type": "probe", "link": "/Nope"}]}])",
                   "/P: probe.link: link to missing object '/Nope'"},
        fault_case{"wrong_kind_of_link", R"([{"name": "P", "components": [{"type": "audio_source", "clip": "nosuchclip"}]}])",
                   "/P: audio_source.clip: link to missing clip 'nosuchclip'"},
        fault_case{"malformed_value", R"([{"name": "P", "components": [{"type": "probe", "label": 5}]}])",
                   "/P: probe.label: expected a string"},
        fault_case{"bad_vector", R"([{"name": "P", "position": [1, 2]}])", "/P: position: expected [x, y, z]"},
        fault_case{"duplicate_children", R"([{"name": "P", "children": [{"name": "Q"}, {"name": "Q"}]}])",
                   "two children named 'Q'"},
        fault_case{"bad_json", "!{\"objects\": [", "is not valid JSON"},
        fault_case{"number_beyond_double", "!{\"objects\": [{\"name\": \"P\", \"position\": [1e999, 0, 0]}]}",
                   "is not valid JSON"},
        fault_case{"name_of_wrong_type", R"([{"name": 7}])", "an object needs a \"name\""},
        fault_case{"prefab_component_type_of_wrong_type",
                   "!{\"prefabs\": {\"p\": {\"name\": \"x\", \"components\": [{\"type\": 1}]}}, \"objects\": [{\"prefab\": \"p\", \"name\": \"y\", \"components\": [{\"type\": 2}]}]}",
                   "a component needs a \"type\""},
        fault_case{"include_outside", "!{\"include\": [\"../../etc/passwd\"], \"objects\": []}",
                   "must name a file inside the scenes folder"},
        fault_case{"include_cycle", "!{\"include\": [\"broken.json\"], \"objects\": []}", "includes itself"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// A component whose link the scene must fill.
class needs_link : public engine::component {
public:
    // Stays null when the scene gives no link, which is the state the next test expects to be
    // refused.
    engine::object* target = nullptr;
    // The name given here is the key in the scene file and also the part after the dot in the
    // error "needs_link.target".
    static void describe(engine::type_builder<needs_link>& t) { t.field("target", &needs_link::target); }
};
HR_COMPONENT(needs_link)

TEST_F(scene_files, a_missing_required_link_is_an_error) {
    scene("start", R"({"objects": [{"name": "ok"}]})");
    scene("broken", R"({"objects": [{"name": "P", "components": [{"type": "needs_link"}]}]})");
    auto& rt = boot();
    rt.load_scene("broken");
    frames(1);
    EXPECT_NE(rt.last_error().find("/P: needs_link.target: required link is missing"), std::string::npos)
        << rt.last_error();
}

TEST_F(scene_files, the_wrong_kind_of_component_link_is_an_error) {
    scene("start", R"({"objects": [{"name": "ok"}]})");
    // Object T exists but has no components, so finding the target succeeds and only the search
    // for its probe can fail.
    scene("broken", R"({"objects": [{"name": "T"}, {"name": "P", "components": [{"type": "button", "click": [{"target": "/T", "component": "probe", "method": "poke"}]}]}]})");
    auto& rt = boot();
    rt.load_scene("broken");
    frames(1);
    EXPECT_NE(rt.last_error().find("object '/T' has no probe"), std::string::npos) << rt.last_error();
}

}  // namespace

// The build list is read while the runtime is made, outside any scene load's guard: a
// broken list reads as empty and must never throw.
TEST(build_list, a_broken_list_reads_empty) {
    // The rows fail in three ways: a number that does not fit, text that is cut short, and good
    // JSON of the wrong shape. In the first, the valid "start" must be dropped along with the bad
    // entry.
    const std::pair<const char*, const char*> rows[] = {
        {"number beyond double", R"({"scenes": ["start", 1e999]})"},
        {"not json", R"({"scenes": [)"},
        {"scenes not a list", R"({"scenes": "start"})"},
    };
    const auto file = std::filesystem::path(::testing::TempDir()) / "hr_build_list_test.json";
    for (auto& [what, text] : rows) {
        SCOPED_TRACE(what);
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // it is read. Opening it also clears what the row before wrote.
        std::ofstream(file) << text;
        std::vector<std::string> got;
        // got would be empty after an exception too, so the check for emptiness proves nothing
        // without this one.
        EXPECT_NO_THROW(got = engine::read_build_list(file));
        EXPECT_TRUE(got.empty());
    }
    std::filesystem::remove(file);
}
