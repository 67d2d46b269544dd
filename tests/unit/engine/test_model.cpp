// The model reader: a small glTF binary made here reads into nodes, meshes and materials,
// and each kind of damage to it is refused with a message naming the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/mesh_renderer.h"
#include "engine/model.h"
#include "support/temp_folder.h"

namespace {

using json = nlohmann::json;

// A glTF binary: the JSON chunk (padded with spaces) and the BIN chunk (padded with zeros).
std::vector<std::uint8_t> glb(const json& j, const std::vector<std::uint8_t>& bin) {
    // Both chunks are padded to a multiple of 4 before any length is written, so the length fields
    // count the padding. The sample's 126 bytes of binary data become 128.
    std::string text = j.dump();
    while (text.size() % 4) text += ' ';
    std::string b(bin.begin(), bin.end());
    while (b.size() % 4) b += '\0';
    std::string out;
    // Writes the low byte first, as glTF requires, whatever the byte order of the host. The JSON
    // tag 0x4E4F534A thus comes out as the letters J, S, O, N.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += char(v >> (8 * i));
    };
    // 12 bytes of file header, then 8 bytes of chunk header before each chunk. With no binary data
    // the second chunk is left out whole, so neither its header nor its body is counted.
    const std::uint32_t total = 12 + 8 + std::uint32_t(text.size()) + (b.empty() ? 0 : 8 + std::uint32_t(b.size()));
    out += "glTF";
    u32(2);
    u32(total);
    u32(std::uint32_t(text.size()));
    u32(0x4E4F534A);  // JSON
    out += text;
    if (!b.empty()) {
        u32(std::uint32_t(b.size()));
        u32(0x004E4942);  // BIN
        out += b;
    }
    return {out.begin(), out.end()};
}

// Appends the values as raw bytes in the host's order, which matches glTF's on a little-endian
// machine. T is spelled out at the call so that whole-number literals are stored as floats or
// 16-bit values, not as ints. memcpy is used because the write position need not be aligned for T.
template <class T>
void put(std::vector<std::uint8_t>& bin, std::initializer_list<T> values) {
    for (T v : values) {
        const std::size_t at = bin.size();
        bin.resize(at + sizeof(T));
        std::memcpy(bin.data() + at, &v, sizeof(T));
    }
}

// One triangle on node "body" with a child "wheel" (moved 1 m along x), a red material
// with an orange glow, and a grey per-vertex colour on the first corner.
struct sample {
    // Left open to change: a damage case edits j or bin first, and bytes() then builds the file
    // from the edited state.
    json j;
    std::vector<std::uint8_t> bin;
    sample() {
        // The order of these four calls fixes the byteOffset values below: 0, then 36, 36 + 36 =
        // 72, and 72 + 48 = 120, ending at 126. Adding or moving a block means changing the views
        // and the buffer length with it.
        put<float>(bin, {0, 0, 0, 1, 0, 0, 0, 1, 0});                    // positions, 36 bytes
        put<float>(bin, {0, 0, 1, 0, 0, 1, 0, 0, 1});                    // normals, 36
        put<float>(bin, {0.5f, 0.5f, 0.5f, 1, 1, 1, 1, 1, 1, 1, 1, 1});  // colours, 48
        put<std::uint16_t>(bin, {0, 1, 2});                              // indices, 6
        // In this brace syntax a list made up of pairs that start with a string becomes an object,
        // and other lists become arrays. The extra pair of braces around a lone entry, as in
        // "buffers", is what makes it an array of one object.
        j = {{"asset", {{"version", "2.0"}}},
             {"buffers", {{{"byteLength", 126}}}},
             {"bufferViews",
              {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
               {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 36}},
               {{"buffer", 0}, {"byteOffset", 72}, {"byteLength", 48}},
               {{"buffer", 0}, {"byteOffset", 120}, {"byteLength", 6}}}},
             {"accessors",
              {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
               {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
               {{"bufferView", 2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC4"}},
               {{"bufferView", 3}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
             {"materials",
              {{{"name", "paint"},
                {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}}},
                {"emissiveFactor", {1, 0.5, 0}}}}},
             {"meshes",
              {{{"primitives",
                 {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"COLOR_0", 2}}},
                   {"indices", 3},
                   {"material", 0}}}}}}},
             {"nodes",
              {{{"name", "body"}, {"mesh", 0}, {"children", {1}}},
               {{"name", "wheel"}, {"mesh", 0}, {"translation", {1, 0, 0}}}}},
             {"scenes", {{{"nodes", {0}}}}},
             {"scene", 0}};
    }
    std::vector<std::uint8_t> bytes() const { return glb(j, bin); }
};

// Gives the reader a fixed display name, which the damage tests then look for in the message. A
// null result means the bytes were refused and err says why.
std::unique_ptr<engine::model> read(const std::vector<std::uint8_t>& b, std::string& err) {
    return engine::read_model(b.data(), b.size(), "models/test.glb", err);
}

TEST(model_reader, reads_nodes_meshes_and_materials) {
    std::string err;
    auto m = read(sample().bytes(), err);
    ASSERT_TRUE(m) << err;
    ASSERT_EQ(m->nodes.size(), 2u);
    EXPECT_EQ(m->roots, std::vector<int>{0});
    const int wheel = m->find_node("wheel");
    // Nodes keep their order from the file, so "wheel", listed second, is index 1.
    ASSERT_EQ(wheel, 1);
    EXPECT_EQ(m->nodes[1].parent, 0);
    // Column 3 of the matrix is the translation. The parent "body" has no transform of its own, so
    // the wheel's own offset is the whole result.
    EXPECT_EQ(glm::vec3(m->rest_transform(wheel)[3]), glm::vec3(1, 0, 0));
    const auto& p = m->nodes[0].primitives.at(0);
    ASSERT_EQ(p.vertices.size(), 3u);
    EXPECT_EQ(p.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(p.vertices[1].position, glm::vec3(1, 0, 0));
    EXPECT_EQ(p.vertices[0].color, glm::vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(m->materials.at(0).base_color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(m->materials.at(0).emissive, glm::vec3(1, 0.5f, 0));
    // Both nodes use the one-triangle mesh, and it counts once for each node that draws it.
    EXPECT_EQ(m->triangle_count(), 2u);
}

// One way to spoil the sample. A change made in apply comes before the file is assembled, so the
// chunk and total lengths still fit; a change made in cut comes after, so those lengths go stale.
// Either may be null.
struct damage {
    const char* name;
    std::function<void(sample&)> apply;                   // on the JSON and the BIN
    std::function<void(std::vector<std::uint8_t>&)> cut;  // on the file's bytes
    const char* expected;
    // GoogleTest finds this by argument lookup and prints the case name in place of the raw bytes
    // of the struct.
    friend void PrintTo(const damage& d, std::ostream* os) { *os << d.name; }
};

class model_damage : public ::testing::TestWithParam<damage> {};

// The message must hold both the file name and the case's own text, so a refusal for some other
// reason does not pass where that text is specific.
TEST_P(model_damage, is_refused_with_a_message_naming_the_file) {
    sample s;
    if (GetParam().apply) GetParam().apply(s);
    auto bytes = s.bytes();
    if (GetParam().cut) GetParam().cut(bytes);
    std::string err;
    EXPECT_FALSE(read(bytes, err));
    EXPECT_NE(err.find("models/test.glb"), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().expected), std::string::npos) << err;
}

// Some cases need their arithmetic: a count of 30 VEC3 floats takes 360 bytes where the view has
// 36, 1ull << 33 does not fit in 32 bits, and node_cycle makes "wheel" the parent of "body" while
// "body" still lists "wheel". The lambda at the end supplies test names, which may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    cases, model_damage,
    ::testing::Values(
        damage{"wrong_magic", nullptr, [](auto& b) { b[0] = 'x'; }, "no 'glTF' magic"},
        damage{"empty", nullptr, [](auto& b) { b.clear(); }, "no 'glTF' magic"},
        damage{"truncated", nullptr, [](auto& b) { b.resize(b.size() / 2); }, "cut short"},
        damage{"truncated_json", nullptr,
               [](auto& b) {
                   // A file whose length field agrees with its cut size: the JSON chunk
                   // claims more than is there.
                   b.resize(40);
                   // The total length sits at offset 8, after the magic and the version. Of the 40
                   // bytes kept, 12 are file header and 8 chunk header, which leaves 20 for a JSON
                   // chunk whose length field still gives its full size.
                   const std::uint32_t n = 40;
                   std::memcpy(b.data() + 8, &n, 4);
               },
               "models/test.glb"},
        damage{"node_cycle", [](sample& s) { s.j["nodes"][1]["children"] = {0}; }, nullptr, "node"},
        damage{"node_is_its_own_child", [](sample& s) { s.j["nodes"][1]["children"] = {1}; }, nullptr, "own child"},
        damage{"child_out_of_range", [](sample& s) { s.j["nodes"][0]["children"] = {7}; }, nullptr,
               "child 7 out of range"},
        damage{"mesh_out_of_range", [](sample& s) { s.j["nodes"][0]["mesh"] = 3; }, nullptr, "mesh 3 out of range"},
        damage{"index_out_of_range",
               [](sample& s) {
                   // Indices start at byte 120 and take 2 bytes each, so byte 124 is the low byte
                   // of the third. It turns 2 into 9 while the mesh has 3 vertices.
                   s.bin[124] = 9;  // the third index
               },
               nullptr, "index 9 out of range"},
        damage{"accessor_past_its_view", [](sample& s) { s.j["accessors"][0]["count"] = 30; }, nullptr, "runs past"},
        damage{"view_past_its_buffer", [](sample& s) { s.j["bufferViews"][0]["byteLength"] = 4000; }, nullptr, ""},
        damage{"huge_buffer", [](sample& s) { s.j["buffers"][0]["byteLength"] = 1ull << 40; }, nullptr,
               "models/test.glb"},
        damage{"huge_count", [](sample& s) { s.j["accessors"][0]["count"] = 1ull << 33; }, nullptr, "models/test.glb"},
        damage{"accessor_out_of_range", [](sample& s) { s.j["meshes"][0]["primitives"][0]["indices"] = 12; }, nullptr,
               "accessor"},
        damage{"material_out_of_range", [](sample& s) { s.j["meshes"][0]["primitives"][0]["material"] = 5; }, nullptr,
               "material 5 out of range"},
        damage{"external_buffer", [](sample& s) { s.j["buffers"][0]["uri"] = "/etc/passwd"; }, nullptr,
               "models/test.glb"},
        damage{"not_triangles", [](sample& s) { s.j["meshes"][0]["primitives"][0]["mode"] = 1; }, nullptr,
               "triangle lists"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(model_library, names_a_missing_file_and_keeps_what_it_read) {
    const support::temp_folder tmp("hr-models");
    const std::filesystem::path dir = tmp.path();
    std::filesystem::create_directories(dir / "models");
    const auto b = sample().bytes();
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // library reads it.
    std::ofstream(dir / "models" / "a.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    engine::model_library lib(dir);
    std::string err;
    EXPECT_FALSE(lib.get("models/none.glb", err));
    EXPECT_NE(err.find("models/none.glb: no such file"), std::string::npos) << err;
    const engine::model* a = lib.get("models/a.glb", err);
    ASSERT_TRUE(a) << err;
    // The same pointer, not merely an equal model: a second get must hand back what the first one
    // read. Code that keeps the pointer relies on this.
    EXPECT_EQ(lib.get("models/a.glb", err), a);
    // A renderer names a node of it, or nodes to leave out; a name the model lacks is an
    // error that names the model and the node.
    engine::mesh_renderer mr;
    mr.model = "models/a.glb";
    mr.node = "wheel";
    mr.skip = "body";
    // resolve turns names into indices: "wheel" becomes node_index 1 and "body" becomes the single
    // entry 0 in skipped.
    EXPECT_TRUE(mr.resolve(lib, err)) << err;
    EXPECT_EQ(mr.node_index, 1);
    EXPECT_EQ(mr.skipped, std::vector<int>{0});
    mr.node = "door";
    EXPECT_FALSE(mr.resolve(lib, err));
    EXPECT_NE(err.find("model models/a.glb has no node 'door'"), std::string::npos) << err;
    // With the bad node name gone, resolve gets as far as the skip list.
    mr.node.clear();
    // skip is a list split at spaces. "body" is found and "tyre" is not, and one unknown name is
    // enough to fail the whole call.
    mr.skip = "body tyre";
    EXPECT_FALSE(mr.resolve(lib, err));
    EXPECT_NE(err.find("no node 'tyre' (in skip)"), std::string::npos) << err;
}

}  // namespace
