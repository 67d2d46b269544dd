// Feeds bytes to the model reader as a .glb file. A file either reads or is refused with
// a message naming it; a model that reads must be safe to walk as the renderer does:
// every index in range, every node's parent chain ending at a root, then turned into
// the renderer's draw groups.
#include <cstdlib>
#include <string>

#include "app/desktop/model_meshes.h"
#include "engine/model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string err;
    auto m = engine::read_model(data, size, "models/fuzz.glb", err);
    if (!m) {
        if (err.find("models/fuzz.glb") == std::string::npos) std::abort();
        return 0;
    }
    if (!err.empty()) std::abort();
    for (std::size_t i = 0; i < m->nodes.size(); ++i) {
        const auto& n = m->nodes[i];
        (void)m->rest_transform(int(i));
        for (const auto& p : n.primitives) {
            for (auto idx : p.indices)
                if (idx >= p.vertices.size()) std::abort();
            if (p.material >= int(m->materials.size())) std::abort();
        }
    }
    for (const auto& mat : m->materials)
        if (mat.image >= int(m->images.size())) std::abort();
    (void)desktop::model_pieces(*m);
    for (int r : m->roots) (void)desktop::node_poses(*m, r, {});
    (void)desktop::node_poses(*m, -1, {});
    return 0;
}
