// Reading glTF binaries with tinygltf, then checking and copying what the game draws into
// plain arrays. tinygltf parses; the checks of every index and byte range are ours, as
// the parser leaves them to its caller.
//
// Index of this file:
// [SECTION] The reader: accessors, attributes, primitives, nodes
// [SECTION] Nodes, transforms and bounds
// [SECTION] Reading a binary, a file, the library
#include "engine/model.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

namespace engine {

namespace {

// [SECTION] The reader: accessors, attributes, primitives, nodes

// Images stay encoded: the front end decodes them. tinygltf hands the bytes here.
bool keep_encoded(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes,
                  int size, void*) {
    // A negative size would put the end of the copied range before its start.
    if (size < 0) return false;
    image->image.assign(bytes, bytes + size);
    // The size in pixels is unknown until the front end decodes the bytes, so it is left at 0.
    image->width = image->height = 0;
    return true;
}

// Turns a parsed glTF into a model, checking as it copies. read() goes through images, materials
// and nodes; each node's mesh goes to primitive(), which gets its data through attribute() and
// accessor(). Those two yield a view whose whole range is known to lie in the buffer, and at()
// then reads from it with no checks of its own. A failure travels up as false with the reason in
// `error`, leaving the model half filled, so the caller must drop it.
struct reader {
    const tinygltf::Model& g;
    std::string error;

    // Keeps the first reason only, and returns false so that a check can report and leave in one
    // statement.
    bool fail(const std::string& what) {
        if (error.empty()) error = what;
        return false;
    }

    // Where an accessor's elements lie in its buffer, each range checked.
    struct view {
        // Null until accessor() succeeds, which primitive() uses to tell that an optional
        // attribute is absent.
        const std::uint8_t* base = nullptr;
        // The stride is in bytes from the start of one element to the next, and exceeds the
        // element's size when attributes are interleaved.
        std::size_t count = 0, stride = 0;
        int component = 0, width = 0;  // components per element
        bool normalized = false;
    };

    // 0 stands for types not read here, matrices among them; accessor() turns it into an error.
    static int components(int type) {
        switch (type) {
            case TINYGLTF_TYPE_SCALAR:
                return 1;
            case TINYGLTF_TYPE_VEC2:
                return 2;
            case TINYGLTF_TYPE_VEC3:
                return 3;
            case TINYGLTF_TYPE_VEC4:
                return 4;
            default:
                return 0;
        }
    }
    // 0 marks a component type that is not read, such as double, and makes accessor() refuse it
    // before any size is computed from it.
    static std::size_t component_bytes(int c) {
        switch (c) {
            case TINYGLTF_COMPONENT_TYPE_BYTE:
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return 1;
            case TINYGLTF_COMPONENT_TYPE_SHORT:
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                return 2;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                return 4;
            default:
                return 0;
        }
    }

    // Follows accessor, buffer view and buffer in turn, checking each index before using it.
    // `base` is set only after the last check, so a fresh view stays null on failure.
    bool accessor(int index, const char* what, view& out) {
        const std::string w = std::string(what) + ": ";
        if (index < 0 || std::size_t(index) >= g.accessors.size())
            return fail(w + "accessor " + std::to_string(index) + " out of range");
        const auto& a = g.accessors[std::size_t(index)];
        // A sparse accessor keeps replacement values elsewhere; reading its plain part alone would
        // give wrong data without notice.
        if (a.sparse.isSparse) return fail(w + "sparse accessors are not read");
        if (a.bufferView < 0 || std::size_t(a.bufferView) >= g.bufferViews.size())
            return fail(w + "buffer view " + std::to_string(a.bufferView) + " out of range");
        const auto& bv = g.bufferViews[std::size_t(a.bufferView)];
        if (bv.buffer < 0 || std::size_t(bv.buffer) >= g.buffers.size())
            return fail(w + "buffer " + std::to_string(bv.buffer) + " out of range");
        const auto& buf = g.buffers[std::size_t(bv.buffer)].data;
        out.width = components(a.type);
        const std::size_t cb = component_bytes(a.componentType);
        if (!out.width || !cb) return fail(w + "unknown element type");
        const std::size_t elem = cb * std::size_t(out.width);
        // A stride of 0 means tightly packed: three floats give 12 bytes.
        out.stride = bv.byteStride ? bv.byteStride : elem;
        // A stride below the element's size would make elements overlap, and the upper limit keeps
        // the products below small.
        if (out.stride < elem || out.stride > 256) return fail(w + "bad byte stride");
        out.count = a.count;
        // Serves attributes and indices alike, hence three per allowed vertex; primitive() applies
        // the tighter vertex limit itself.
        if (out.count > max_model_vertices * 3) return fail(w + "more elements than a model may hold");
        // All in 64 bits: none of these come near overflowing it once bounded above.
        const std::uint64_t view_end = std::uint64_t(bv.byteOffset) + bv.byteLength;
        if (bv.byteOffset > buf.size() || view_end > buf.size()) return fail(w + "buffer view runs past its buffer");
        const std::uint64_t first = std::uint64_t(bv.byteOffset) + a.byteOffset;
        // The last element needs only its own bytes, not a full stride: 3 elements of 12 bytes at
        // stride 16 end at first + 2 * 16 + 12 = first + 44, not 48. A count of 0 is handled apart
        // because count - 1 would wrap round.
        const std::uint64_t end = out.count ? first + std::uint64_t(out.stride) * (out.count - 1) + elem : first;
        if (a.byteOffset > bv.byteLength || end > view_end) return fail(w + "accessor runs past its buffer view");
        out.base = buf.data() + first;
        out.component = a.componentType;
        out.normalized = a.normalized;
        return true;
    }

    // Element i, component k, as a float (normalised integers to 0..1).
    static float at(const view& v, std::size_t i, int k) {
        // Needs i < count and k < width, which the callers keep. With floats at stride 16, element
        // 2, component 1 lies at 2 * 16 + 1 * 4 = byte 36.
        const std::uint8_t* p = v.base + i * v.stride + std::size_t(k) * component_bytes(v.component);
        switch (v.component) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                // Copied rather than cast, since nothing ensures that the address is aligned for a
                // float.
                std::memcpy(&f, p, 4);
                // NaN or infinity becomes 0, so one bad number cannot spread into the normals or
                // the bounds.
                return std::isfinite(f) ? f : 0.0f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return v.normalized ? p[0] / 255.0f : float(p[0]);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t s;
                std::memcpy(&s, p, 2);
                return v.normalized ? s / 65535.0f : float(s);
            }
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const auto b = static_cast<std::int8_t>(p[0]);
                // The signed range reaches one further below zero: -128 / 127 is about -1.008, so
                // it is held at -1. The 16-bit case does the same.
                return v.normalized ? std::max(b / 127.0f, -1.0f) : float(b);
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t s;
                std::memcpy(&s, p, 2);
                return v.normalized ? std::max(s / 32767.0f, -1.0f) : float(s);
            }
            // Only unsigned 32-bit integers get here, as accessor() refuses the other types not
            // listed above.
            default: {
                std::uint32_t u;
                std::memcpy(&u, p, 4);
                return float(u);
            }
        }
    }

    // A missing attribute that is not needed counts as success and leaves `out` untouched, its
    // base still null.
    bool attribute(const tinygltf::Primitive& p, const char* name, int want_width, bool need, view& out) {
        auto it = p.attributes.find(name);
        if (it == p.attributes.end()) return need ? fail(std::string("a primitive without ") + name) : true;
        if (!accessor(it->second, name, out)) return false;
        // Colours may come as RGB without alpha; primitive() then fills in 1. Extra components are
        // accepted and never read.
        if (out.width < want_width && !(std::strcmp(name, "COLOR_0") == 0 && out.width == 3))
            return fail(std::string(name) + ": too few components");
        return true;
    }

    // Appends nothing outside `out` except to `total_vertices`, which runs over the whole model,
    // so many small primitives meet the same limit as one large one.
    bool primitive(const tinygltf::Primitive& p, model_primitive& out, std::size_t& total_vertices) {
        // A mode of -1, one left unset, is taken as triangles.
        if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) return fail("only triangle lists are read");
        view pos, nrm, uv, col;
        if (!attribute(p, "POSITION", 3, true, pos)) return false;
        if (!attribute(p, "NORMAL", 3, false, nrm) || !attribute(p, "TEXCOORD_0", 2, false, uv) ||
            !attribute(p, "COLOR_0", 4, false, col))
            return false;
        const std::size_t n = pos.count;
        total_vertices += n;
        // Must come before the resize below, so that an oversized count is refused before memory
        // is taken for it.
        if (total_vertices > max_model_vertices) return fail("more vertices than a model may hold");
        // The loop below reads every attribute present up to n, so a shorter one would be read
        // past its end.
        if ((nrm.base && nrm.count != n) || (uv.base && uv.count != n) || (col.base && col.count != n))
            return fail("attributes of one primitive differ in length");
        out.vertices.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            model_vertex& v = out.vertices[i];
            v.position = {at(pos, i, 0), at(pos, i, 1), at(pos, i, 2)};
            if (nrm.base) {
                v.normal = {at(nrm, i, 0), at(nrm, i, 1), at(nrm, i, 2)};
                const float l = glm::length(v.normal);
                // A normal of almost no length has no direction and would divide by about zero; it
                // points up instead.
                v.normal = l > 1e-6f ? v.normal / l : glm::vec3(0, 1, 0);
            }
            if (uv.base) v.uv = {at(uv, i, 0), at(uv, i, 1)};
            if (col.base) v.color = {at(col, i, 0), at(col, i, 1), at(col, i, 2), col.width > 3 ? at(col, i, 3) : 1.0f};
        }
        if (p.indices >= 0) {
            view idx;
            if (!accessor(p.indices, "indices", idx)) return false;
            if (idx.width != 1 || (idx.component != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                   idx.component != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                                   idx.component != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
                return fail("indices: not unsigned integers");
            if (idx.count % 3) return fail("indices: not whole triangles");
            out.indices.resize(idx.count);
            const std::size_t cb = component_bytes(idx.component);
            for (std::size_t i = 0; i < idx.count; ++i) {
                std::uint32_t v = 0;
                // The 1, 2 or 4 bytes fill the low end of the zeroed v: on a little-endian machine
                // the bytes 34 12 (hex) become 0x1234.
                std::memcpy(&v, idx.base + i * idx.stride, cb);  // little-endian, as the format is
                // Whoever uses the model can index `vertices` without checking again. With no
                // vertices, any index is refused.
                if (v >= n) return fail("indices: index " + std::to_string(v) + " out of range");
                out.indices[i] = v;
            }
        } else {
            if (n % 3) return fail("vertices: not whole triangles");
            out.indices.resize(n);
            // Without an index list the vertices are triangles in file order; numbering them 0, 1,
            // 2 and on means that later code knows indexed primitives only.
            for (std::size_t i = 0; i < n; ++i) out.indices[i] = static_cast<std::uint32_t>(i);
        }
        // A negative material passes and is stored as it is: the primitive names none.
        if (p.material >= 0 && std::size_t(p.material) >= g.materials.size())
            return fail("material " + std::to_string(p.material) + " out of range");
        out.material = p.material;
        return true;
    }

    // Images come before materials and materials before nodes, in file order, so the file's
    // indices hold unchanged in the model's own lists.
    bool read(model& m) {
        if (g.nodes.size() > max_model_nodes) return fail("more nodes than a model may hold");
        for (const auto& im : g.images) m.images.push_back({im.mimeType, {im.image.begin(), im.image.end()}});
        for (const auto& gm : g.materials) {
            model_material mm;
            mm.name = gm.name;
            const auto& pbr = gm.pbrMetallicRoughness;
            // Bounded by both lengths: a factor list that is too short leaves the remaining
            // components at their defaults.
            for (std::size_t k = 0; k < 4 && k < pbr.baseColorFactor.size(); ++k)
                mm.base_color[int(k)] = float(pbr.baseColorFactor[k]);
            for (std::size_t k = 0; k < 3 && k < gm.emissiveFactor.size(); ++k)
                mm.emissive[int(k)] = float(gm.emissiveFactor[k]);
            mm.base_color = glm::clamp(mm.base_color, 0.0f, 1.0f);
            mm.emissive = glm::clamp(mm.emissive, 0.0f, 1.0f);
            // A material names a texture, and the texture names an image. Only the image index is
            // kept: texture 2 with source 0 stores 0.
            const int t = pbr.baseColorTexture.index;
            if (t >= 0) {
                if (std::size_t(t) >= g.textures.size()) return fail("texture " + std::to_string(t) + " out of range");
                const int src = g.textures[std::size_t(t)].source;
                if (src < 0 || std::size_t(src) >= g.images.size())
                    return fail("image " + std::to_string(src) + " out of range");
                mm.image = src;
            }
            m.materials.push_back(mm);
        }
        // Sized in full at once: a parent may name a child that comes later in the list, and the
        // references taken below would dangle if the vector grew.
        m.nodes.resize(g.nodes.size());
        std::size_t total = 0;
        for (std::size_t i = 0; i < g.nodes.size(); ++i) {
            const auto& gn = g.nodes[i];
            model_node& n = m.nodes[i];
            n.name = gn.name;
            if (gn.matrix.size() == 16) {
                glm::mat4 mat;
                // Both sides store columns first, so the numbers go over in order: k = 13 lands in
                // mat[3][1], the y of the translation.
                for (int k = 0; k < 16; ++k) mat[k / 4][k % 4] = float(gn.matrix[std::size_t(k)]);
                // A node keeps translation, rotation and scale rather than a matrix, so the matrix
                // is taken apart. The length of each column is the scale along that axis: a first
                // column of (0, 2, 0) gives scale.x = 2 and leaves the unit axis (0, 1, 0).
                n.translation = glm::vec3(mat[3]);
                n.scale = {glm::length(glm::vec3(mat[0])), glm::length(glm::vec3(mat[1])),
                           glm::length(glm::vec3(mat[2]))};
                // The floor of 1e-9 avoids dividing by zero when an axis is scaled to nothing.
                const glm::mat3 r{glm::vec3(mat[0]) / std::max(n.scale.x, 1e-9f),
                                  glm::vec3(mat[1]) / std::max(n.scale.y, 1e-9f),
                                  glm::vec3(mat[2]) / std::max(n.scale.z, 1e-9f)};
                n.rotation = glm::quat_cast(r);
            } else {
                if (gn.translation.size() == 3)
                    n.translation = {float(gn.translation[0]), float(gn.translation[1]), float(gn.translation[2])};
                // glTF stores x, y, z, w while this constructor takes w first, hence index 3 in
                // front.
                if (gn.rotation.size() == 4)
                    n.rotation = glm::normalize(glm::quat(float(gn.rotation[3]), float(gn.rotation[0]),
                                                          float(gn.rotation[1]), float(gn.rotation[2])));
                if (gn.scale.size() == 3) n.scale = {float(gn.scale[0]), float(gn.scale[1]), float(gn.scale[2])};
            }
            const auto finite = [](glm::vec3 v) {
                return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
            };
            if (!finite(n.translation) || !finite(n.scale) || !std::isfinite(n.rotation.w))
                return fail("node '" + n.name + "': transform is not finite");
            for (int c : gn.children) {
                if (c < 0 || std::size_t(c) >= g.nodes.size())
                    return fail("node '" + n.name + "': child " + std::to_string(c) + " out of range");
                model_node& child = m.nodes[std::size_t(c)];
                // The parent is still -1 only if no node has claimed this child, so a child listed
                // twice by the same node is refused too. The tree walks in bounds() and
                // rest_transform() rely on a single parent.
                if (child.parent != -1 || std::size_t(c) == i)
                    return fail("node '" + n.name + "': a node has two parents or is its own child");
                child.parent = int(i);
                n.children.push_back(c);
            }
            if (gn.mesh >= 0) {
                if (std::size_t(gn.mesh) >= g.meshes.size())
                    return fail("node '" + n.name + "': mesh " + std::to_string(gn.mesh) + " out of range");
                for (const auto& p : g.meshes[std::size_t(gn.mesh)].primitives) {
                    // Each node holds its own copy of its mesh's primitives; a mesh used by two
                    // nodes is read twice and counts twice towards the vertex limit.
                    n.primitives.emplace_back();
                    if (!primitive(p, n.primitives.back(), total)) {
                        // Assigned directly because fail() would keep the earlier message and lose
                        // the node's name.
                        error = "node '" + n.name + "': " + error;
                        return false;
                    }
                }
            }
        }
        // With one parent each, a cycle is a loop of nodes none of which is a root: walk
        // up from every node, never more steps than there are nodes.
        for (std::size_t i = 0; i < m.nodes.size(); ++i) {
            int at_node = int(i);
            for (std::size_t steps = 0; at_node != -1; ++steps) {
                // Two nodes that are each other's parent make a walk without end: with 2 nodes it
                // is stopped at step 3. A sound chain reaches -1 before that.
                if (steps > m.nodes.size())
                    return fail("node '" + m.nodes[i].name + "' is its own ancestor (a node cycle)");
                at_node = m.nodes[std::size_t(at_node)].parent;
            }
            // Every node without a parent becomes a root; the file's scene lists are not
            // consulted.
            if (m.nodes[i].parent == -1) m.roots.push_back(int(i));
        }
        return true;
    }
};

}  // namespace

// [SECTION] Nodes, transforms and bounds

glm::mat4 model_node::local() const {
    // Read from right to left: scale, then rotate, then move, the order glTF lays down for a node.
    return glm::translate(glm::mat4(1.0f), translation) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), scale);
}

// With duplicate names the first in file order wins. Callers must test for -1 before using the
// result as an index.
int model::find_node(const std::string& name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return int(i);
    return -1;
}

// Climbs to the root, putting each parent on the left: a hand on an arm on a body gives body * arm
// * hand. It ends because read() refuses cycles, and a negative node gives the identity.
glm::mat4 model::rest_transform(int node) const {
    glm::mat4 m(1.0f);
    for (int n = node; n >= 0; n = nodes[std::size_t(n)].parent) m = nodes[std::size_t(n)].local() * m;
    return m;
}

// Division is exact, as primitive() accepts whole triangles only and writes indices even for
// primitives that had none.
std::size_t model::triangle_count() const {
    std::size_t t = 0;
    for (const auto& n : nodes)
        for (const auto& p : n.primitives) t += p.indices.size() / 3;
    return t;
}

// Walks the tree with a stack of nodes and their transforms. A given node starts from the
// identity, so its own placement is left out and the box is relative to its pivot; a negative node
// measures the whole model, root transforms included.
void model::bounds(int node, glm::vec3& lo, glm::vec3& hi) const {
    // Starts inside out, so that the first vertex sets both corners.
    lo = glm::vec3(std::numeric_limits<float>::max());
    hi = -lo;
    std::vector<std::pair<int, glm::mat4>> todo;
    if (node >= 0)
        todo.emplace_back(node, glm::mat4(1.0f));
    else
        for (int r : roots) todo.emplace_back(r, nodes[std::size_t(r)].local());
    while (!todo.empty()) {
        // The pair is copied, not referenced, because pop_back() destroys the entry and the pushes
        // below may move the rest.
        auto [n, m] = todo.back();
        todo.pop_back();
        for (const auto& p : nodes[std::size_t(n)].primitives)
            for (const auto& v : p.vertices) {
                const glm::vec3 w = glm::vec3(m * glm::vec4(v.position, 1.0f));
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
            }
        for (int c : nodes[std::size_t(n)].children) todo.emplace_back(c, m * nodes[std::size_t(c)].local());
    }
    // Still inside out means that no vertex was met; an empty box at the origin is returned
    // instead of huge values.
    if (lo.x > hi.x) lo = hi = glm::vec3(0.0f);
}

// [SECTION] Reading a binary, a file, the library

std::unique_ptr<model> read_model(const std::uint8_t* data, std::size_t size, const std::string& name,
                                  std::string& error) {
    error.clear();
    const std::string where = "model " + name + ": ";
    // 20 bytes are the 12-byte file header plus the 8-byte header of the first chunk. Testing the
    // size first keeps this comparison and the length read below inside the data.
    if (size < 20 || std::memcmp(data, "glTF", 4) != 0) {
        error = where + "not a glTF binary (no 'glTF' magic at its start)";
        return nullptr;
    }
    std::uint32_t declared = 0;
    // The header holds magic, version and total length, four bytes each, so the length is at byte
    // 8.
    std::memcpy(&declared, data + 8, 4);
    if (declared > size) {
        error = where + "cut short (" + std::to_string(size) + " of " + std::to_string(declared) + " bytes)";
        return nullptr;
    }
    // Also keeps the size small enough for the narrowing cast in the parser call.
    if (size > max_model_file_bytes) {
        error = where + "larger than " + std::to_string(max_model_file_bytes >> 20) + " MB";
        return nullptr;
    }
    tinygltf::TinyGLTF loader;
    // Has to be set before loading: the parser's own image decoder is compiled out above, so
    // embedded images go through this callback.
    loader.SetImageLoader(keep_encoded, nullptr);
    tinygltf::Model g;
    std::string err, warn;
    bool ok = false;
    // An exception out of the parser becomes an ordinary error, with `ok` still false.
    try {
        ok = loader.LoadBinaryFromMemory(&g, &err, &warn, data, static_cast<unsigned>(size));
    } catch (const std::exception& e) {
        err = e.what();
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        // Line breaks become blanks and the text is cut at 300 characters, so that the reason fits
        // one line of a log.
        std::replace(err.begin(), err.end(), '\n', ' ');
        error = where + (err.empty() ? std::string("cannot be read") : err.substr(0, 300));
        return nullptr;
    }
    auto m = std::make_unique<model>();
    m->file = name;
    // The reader only refers to `g`, which must outlive it; the model gets copies of all it needs,
    // so `g` can go when this function returns.
    reader r{g, {}};
    if (!r.read(*m)) {
        error = where + r.error;
        return nullptr;
    }
    return m;
}

// Checks kind and size before opening, then leaves the content to read_model(). `name` is used
// only for messages and the model's `file`.
std::unique_ptr<model> read_model_file(const std::filesystem::path& file, const std::string& name, std::string& error) {
    std::error_code ec;
    const auto st = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(st)) {
        error = "model " + name + ": no such file";
        return nullptr;
    }
    // Folders and pipes stop here; opening a pipe could wait without end for a writer.
    if (!std::filesystem::is_regular_file(st)) {
        error = "model " + name + ": not a regular file";
        return nullptr;
    }
    const auto bytes = std::filesystem::file_size(file, ec);
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (ec || bytes > max_model_file_bytes) {
        error = "model " + name + ": larger than " + std::to_string(max_model_file_bytes >> 20) + " MB";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(bytes));
    // Fails also when the file has become shorter since its size was taken.
    if (!in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()))) {
        error = "model " + name + ": cannot be read";
        return nullptr;
    }
    return read_model(data.data(), data.size(), name, error);
}

// Reads a model at its first use and returns the same one afterwards. The library keeps ownership,
// so callers must not delete the pointer. The key is the path as written, so two spellings of one
// file are two models. Failures are not remembered: the next call tries the file again.
const model* model_library::get(const std::string& file, std::string& error) {
    auto it = models_.find(file);
    if (it != models_.end()) return it->second.get();
    auto m = read_model_file(dir_ / file, file, error);
    if (!m) return nullptr;
    return models_.emplace(file, std::move(m)).first->second.get();
}

}  // namespace engine
