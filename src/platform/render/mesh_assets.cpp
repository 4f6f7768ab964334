#include "platform/render/mesh_assets.h"

#include <map>

#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"

namespace eng {
namespace {

std::map<std::string, MeshAssets::Builder>& builders() {
    static std::map<std::string, MeshAssets::Builder> b;
    return b;
}

struct CacheEntry {
    std::weak_ptr<const MeshData> mesh;
    Json spec;
};
// Keyed by the description's canonical text, so the same piece placed many times is one mesh.
std::map<std::string, CacheEntry>& cache() {
    static std::map<std::string, CacheEntry> c;
    return c;
}
std::map<const MeshData*, Json>& specs() {
    static std::map<const MeshData*, Json> s;
    return s;
}

// Where a mesh is made again: its description was built once already, so anything it says
// now is only logged.
class RemakeContext final : public ReadContext {
  public:
    explicit RemakeContext(const MeshData& m) : name_(m.name) {}
    GameObject* resolvePath(std::string_view) override { return nullptr; }
    void error(const std::string& message) override {
        log::error("mesh \"{}\" made again: {}", name_, message);
    }
    void warning(const std::string& message) override {
        log::warn("mesh \"{}\" made again: {}", name_, message);
    }
    std::string where() const override { return "mesh \"" + name_ + "\""; }

  private:
    std::string name_;
};

[[maybe_unused]] const bool kRegistered = [] {
    AssetTypes::add(
        typeid(MeshData),
        {[](const std::string& path, ReadContext& ctx) -> std::shared_ptr<void> {
             std::string file = path;
             if (file.size() < 5 || file.compare(file.size() - 5, 5, ".json") != 0) file += ".json";
             auto doc = Resources::json(file);
             if (!doc.ok()) {
                 ctx.error("mesh \"" + path + "\": " + doc.error());
                 return nullptr;
             }
             return std::const_pointer_cast<MeshData>(MeshAssets::build(*doc.value(), ctx));
         },
         [](const Json& v, ReadContext& ctx) -> std::shared_ptr<void> {
             return std::const_pointer_cast<MeshData>(MeshAssets::build(v, ctx));
         },
         [](const void* p) { return MeshAssets::descriptionOf(static_cast<const MeshData*>(p)); }});
    return true;
}();

}  // namespace

void MeshAssets::addBuilder(const std::string& kind, Builder builder) {
    builders()[kind] = std::move(builder);
}
bool MeshAssets::hasBuilder(const std::string& kind) {
    return builders().count(kind) != 0;
}

std::shared_ptr<const MeshData> MeshAssets::build(const Json& spec, ReadContext& ctx) {
    if (!spec.is_object() || !spec.contains("kind") || !spec["kind"].is_string()) {
        ctx.error("a mesh needs \"kind\": one of the mesh builders (box, cylinder, road, ...)");
        return nullptr;
    }
    const std::string key = spec.dump();
    auto& entry = cache()[key];
    if (auto hit = entry.mesh.lock()) return hit;
    const std::string kind = spec["kind"].get<std::string>();
    auto it = builders().find(kind);
    if (it == builders().end()) {
        ctx.error("no mesh builder \"" + kind + "\"");
        return nullptr;
    }
    std::shared_ptr<MeshData> built = it->second(spec, ctx);
    if (!built) return nullptr;
    if (built->name.empty()) built->name = kind;
    built->computeBounds();
    // The builders are pure functions of their description, so the same description makes
    // the same arrays (it is the one kept for the mesh, and the builder is found again by
    // its kind).
    built->remake = [](MeshData& m) {
        RemakeContext ctx(m);
        const Json description = descriptionOf(&m);
        auto builder = description.is_object()
                           ? builders().find(description.value("kind", std::string()))
                           : builders().end();
        std::shared_ptr<MeshData> again =
            builder == builders().end() ? nullptr : builder->second(description, ctx);
        if (!again) {
            ctx.error("its builder made nothing");
            return;
        }
        m.positions = std::move(again->positions);
        m.normals = std::move(again->normals);
        m.uvs = std::move(again->uvs);
        m.indices = std::move(again->indices);
    };
    const MeshData* raw = built.get();
    specs()[raw] = spec;
    // The deleter forgets the description with the mesh, so a later mesh at the same address
    // does not inherit it.
    std::shared_ptr<const MeshData> shared(built.get(), [keep = built](const MeshData* m) mutable {
        specs().erase(m);
        keep.reset();
    });
    entry.mesh = shared;
    entry.spec = spec;
    return shared;
}

Json MeshAssets::descriptionOf(const MeshData* mesh) {
    auto it = specs().find(mesh);
    return it == specs().end() ? Json() : it->second;
}

}  // namespace eng
