// The scene-file forms of our parametric meshes and procedural textures. Every field is
// optional with the default shown; a field of the wrong type or an unknown field is an
// error naming it, and the asset is not made.
//
//   box        size [1,1,1]
//   roundedBox size [1,1,1], radius 0.1, segments 4
//   cylinder   radius 0.5, height 1, segments 24
//   wheel      radius 0.35, width 0.25, rimRadius 0.22, part "both" | "tyre" | "rim", segments 28
//   ramp       width 4, length 6, height 1.5, segments 12
//   wedge      width 4, length 4, height 1
//   road       points [[x,y,z]...], width 8, banking 0, kerbWidth 0, kerbHeight 0.08,
//              thickness 0.3, step 1, part "surface" | "kerbs"
//   loop       radius 8, width 6, sideShift 7, segments 64
//   halfPipe   radius 4, floorWidth 4, length 20, segments 16
//   tube       radius 2, length 10, thickness 0.2, segments 32
//   loft       sections [[z, bottom, top, halfBottom, halfTop]...] (at least two),
//              arches [[z, y, radius]...], squareness 4, rings 48, around 28
//   terrain    flatRadius 700, rise 250, outerRadius 2000, height 120, base -0.05, seed 1,
//              rings 28, segments 160
//   fence      length 20, height 1.2, spacing 4 (posts and two rails along z)
//   scatter    prop "pine" | "pineTrunk" | "round" | "roundTrunk" | "rock" | "bush",
//              count 100, seed 1, areas [[x0, z0, x1, z1]...], avoid [[x0, z0, x1, z1]...],
//              minScale 0.8, maxScale 1.3, terrain {the terrain fields: stand on its hills}
//
//   asphalt size 256, seed 1 · kerb size 64, stripes 2, colorA, colorB · chequered size 128,
//   squares 8, colorA, colorB · grass size 256, seed 1 · sky size 128, top, horizon ·
//   roundedRect size 64, radius 20, outline 0, fill, outlineColor, shade 0.2 · crowd size 128,
//   seed 1
#include <set>

#include "content/mesh_builder.h"
#include "content/scenery_builder.h"
#include "content/texture_builder.h"
#include "platform/data/reflect.h"
#include "platform/render/mesh_assets.h"

namespace content {
namespace {

// Reads the fields of one spec; anything not asked for is reported as unknown at the end.
class SpecReader {
  public:
    SpecReader(const eng::Json& spec, eng::ReadContext& ctx, std::set<std::string> base)
        : spec_(spec), ctx_(ctx), asked_(std::move(base)) {}
    template <class T>
    T get(const char* key, T fallback) {
        asked_.insert(key);
        if (!spec_.contains(key)) return fallback;
        T out = fallback;
        if (!eng::readField(spec_[key], out, ctx_)) {
            ctx_.error(std::string("in the field \"") + key + "\"");
            ok_ = false;
            return fallback;
        }
        return out;
    }
    float positive(const char* key, float fallback) {
        const float v = get<float>(key, fallback);
        if (!(v > 0) || v > 10000) {
            ctx_.error(std::string("\"") + key + "\" must be above 0 (and at most 10000)");
            ok_ = false;
            return fallback;
        }
        return v;
    }
    bool finish() {
        for (auto it = spec_.begin(); it != spec_.end(); ++it)
            if (!asked_.count(it.key())) {
                ctx_.error("unknown field \"" + it.key() + "\"");
                ok_ = false;
            }
        return ok_;
    }
    eng::ReadContext& context() { return ctx_; }
    /// The field as it stands in the file (null when absent), for nested specs.
    const eng::Json* raw(const char* key) {
        asked_.insert(key);
        return spec_.contains(key) ? &spec_[key] : nullptr;
    }
    void fail(const std::string& message) {
        ctx_.error(message);
        ok_ = false;
    }

  private:
    const eng::Json& spec_;
    eng::ReadContext& ctx_;
    std::set<std::string> asked_;
    bool ok_ = true;
};

using MeshPtr = std::shared_ptr<eng::MeshData>;
using TexPtr = std::shared_ptr<eng::Texture>;

void meshKind(const std::string& kind, std::function<MeshPtr(SpecReader&)> make) {
    eng::MeshAssets::addBuilder(kind,
                                [make](const eng::Json& spec, eng::ReadContext& ctx) -> MeshPtr {
                                    SpecReader r(spec, ctx, {"kind"});
                                    MeshPtr m = make(r);
                                    return r.finish() ? m : nullptr;
                                });
}

TexPtr later(int width, int height, const char* name, std::function<TexPtr()> make) {
    // The builders read only their own copies of the picture's JSON fields: any thread may
    // run them.
    auto t = eng::Texture::deferred(width, height, std::move(make), true);
    t->name = name;
    return t;
}

void textureKind(const std::string& kind, std::function<TexPtr(SpecReader&)> make) {
    eng::Texture::addGenerator(kind,
                               [make](const eng::Json& spec, eng::ReadContext& ctx) -> TexPtr {
                                   SpecReader r(spec, ctx, {"procedural", "filter", "wrap"});
                                   TexPtr t = make(r);
                                   if (!r.finish() || !t) return nullptr;
                                   const std::string filter = spec.value("filter", "");
                                   if (filter == "nearest") t->filter = eng::TextureFilter::Nearest;
                                   const std::string wrap = spec.value("wrap", "");
                                   if (wrap == "clamp") t->wrap = eng::TextureWrap::Clamp;
                                   return t;
                               });
}

TerrainShape terrainShape(SpecReader& r) {
    TerrainShape t;
    t.flatRadius = r.positive("flatRadius", t.flatRadius);
    t.rise = r.positive("rise", t.rise);
    t.outerRadius = std::max(t.flatRadius + 10, r.positive("outerRadius", t.outerRadius));
    t.height = r.get<float>("height", t.height);
    t.base = r.get<float>("base", t.base);
    t.seed = r.get<uint32_t>("seed", t.seed);
    return t;
}

std::vector<Area> areas(SpecReader& r, const char* key) {
    std::vector<Area> out;
    for (const auto& v : r.get<std::vector<std::vector<float>>>(key, {})) {
        if (v.size() != 4) {
            r.fail(std::string("an entry of \"") + key + "\" is [x0, z0, x1, z1]");
            break;
        }
        out.push_back({std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
                       std::max(v[1], v[3])});
    }
    return out;
}

int texSize(SpecReader& r, int fallback) {
    const int s = r.get<int>("size", fallback);
    if (s < 4 || s > 2048) {
        r.fail("\"size\" must be 4..2048 pixels");
        return fallback;
    }
    return s;
}

[[maybe_unused]] const bool kRegistered = [] {
    meshKind("box", [](SpecReader& r) { return box(r.get<Vec3>("size", Vec3(1))); });
    meshKind("roundedBox", [](SpecReader& r) {
        return roundedBox(r.get<Vec3>("size", Vec3(1)), r.get<float>("radius", 0.1f),
                          r.get<int>("segments", 4));
    });
    meshKind("cylinder", [](SpecReader& r) {
        return cylinder(r.positive("radius", 0.5f), r.positive("height", 1),
                        r.get<int>("segments", 24));
    });
    meshKind("wheel", [](SpecReader& r) {
        const std::string part = r.get<std::string>("part", "both");
        WheelPart p = WheelPart::Both;
        if (part == "tyre")
            p = WheelPart::Tyre;
        else if (part == "rim")
            p = WheelPart::Rim;
        else if (part != "both")
            r.fail("wheel \"part\" must be \"both\", \"tyre\" or \"rim\"");
        return wheel(r.positive("radius", 0.35f), r.positive("width", 0.25f),
                     r.positive("rimRadius", 0.22f), p, r.get<int>("segments", 28));
    });
    meshKind("ramp", [](SpecReader& r) {
        return ramp(r.positive("width", 4), r.positive("length", 6), r.positive("height", 1.5f),
                    r.get<int>("segments", 12));
    });
    meshKind("wedge", [](SpecReader& r) {
        return wedge(r.positive("width", 4), r.positive("length", 4), r.positive("height", 1));
    });
    meshKind("road", [](SpecReader& r) {
        RoadPath p;
        p.points = r.get<std::vector<Vec3>>("points", {Vec3(0), Vec3(0, 0, 50)});
        if (p.points.size() < 2) r.fail("a road needs at least two \"points\"");
        p.width = r.positive("width", 8);
        p.banking = r.get<float>("banking", 0);
        p.kerbWidth = r.get<float>("kerbWidth", 0);
        p.kerbHeight = r.get<float>("kerbHeight", 0.08f);
        p.thickness = r.get<float>("thickness", 0.3f);
        p.step = r.positive("step", 1);
        const std::string part = r.get<std::string>("part", "surface");
        if (part != "surface" && part != "kerbs")
            r.fail("road \"part\" must be \"surface\" or \"kerbs\"");
        return road(p, part == "kerbs" ? RoadPart::Kerbs : RoadPart::Surface);
    });
    meshKind("loop", [](SpecReader& r) {
        return loop(r.positive("radius", 8), r.positive("width", 6), r.get<float>("sideShift", 7),
                    r.get<int>("segments", 64));
    });
    meshKind("halfPipe", [](SpecReader& r) {
        return halfPipe(r.positive("radius", 4), r.get<float>("floorWidth", 4),
                        r.positive("length", 20), r.get<int>("segments", 16));
    });
    meshKind("tube", [](SpecReader& r) {
        return tube(r.positive("radius", 2), r.positive("length", 10),
                    r.get<float>("thickness", 0.2f), r.get<int>("segments", 32));
    });

    meshKind("loft", [](SpecReader& r) {
        std::vector<LoftSection> sections;
        for (const auto& v : r.get<std::vector<std::vector<float>>>("sections", {})) {
            if (v.size() != 5) {
                r.fail("a loft section is [z, bottom, top, halfBottom, halfTop]");
                break;
            }
            if (!(v[2] > v[1]) || v[3] < 0 || v[4] < 0) {
                r.fail("a loft section needs top above bottom and widths of at least 0");
                break;
            }
            sections.push_back({v[0], v[1], v[2], v[3], v[4]});
        }
        if (sections.size() < 2) r.fail("a loft needs at least two \"sections\"");
        std::vector<Arch> arches;
        for (const auto& v : r.get<std::vector<std::vector<float>>>("arches", {})) {
            if (v.size() != 3 || !(v[2] > 0)) {
                r.fail("a loft arch is [z, y, radius] with a radius above 0");
                break;
            }
            arches.push_back({v[0], v[1], v[2]});
        }
        return loft(sections, arches, r.get<float>("squareness", 4), r.get<int>("rings", 48),
                    r.get<int>("around", 28));
    });

    meshKind("terrain", [](SpecReader& r) {
        return terrain(terrainShape(r), r.get<int>("rings", 28), r.get<int>("segments", 160));
    });
    meshKind("fence", [](SpecReader& r) {
        return fence(r.positive("length", 20), r.positive("height", 1.2f),
                     r.positive("spacing", 4));
    });
    meshKind("scatter", [](SpecReader& r) {
        Scatter sc;
        const std::string prop = r.get<std::string>("prop", "pine");
        if (!propKind(prop, sc.kind))
            r.fail("unknown scatter \"prop\" \"" + prop +
                   "\" (pine, pineTrunk, round, roundTrunk, rock, bush)");
        sc.count = r.get<int>("count", 100);
        if (sc.count < 0 || sc.count > 20000) r.fail("\"count\" must be 0..20000");
        sc.seed = r.get<uint32_t>("seed", 1);
        sc.areas = areas(r, "areas");
        if (sc.areas.empty()) r.fail("a scatter needs at least one of its \"areas\"");
        sc.avoid = areas(r, "avoid");
        sc.minScale = r.positive("minScale", 0.8f);
        sc.maxScale = std::max(sc.minScale, r.positive("maxScale", 1.3f));
        TerrainShape ground;
        if (const eng::Json* hills = r.raw("terrain")) {
            if (!hills->is_object()) r.fail("\"terrain\" is an object of terrain fields");
            eng::ReadContext& ctx = r.context();
            const eng::Json fields = hills->is_object() ? *hills : eng::Json::object();
            SpecReader sub(fields, ctx, {});
            ground = terrainShape(sub);
            if (!sub.finish()) r.fail("in the field \"terrain\"");
            sc.ground = &ground;
        }
        return scatter(sc);
    });

    // A picture's JSON fields are read (and their errors reported) now; the pixels are made when first
    // needed, so a headless run makes none. What a builder sets besides the pixels (its
    // name, filter, wrap, mipmaps) is set here at once.
    textureKind("asphalt", [](SpecReader& r) {
        const int n = texSize(r, 256);
        const auto seed = r.get<uint32_t>("seed", 1);
        return later(n, n, "asphalt", [=] { return asphalt(n, seed); });
    });
    textureKind("grass", [](SpecReader& r) {
        const int n = texSize(r, 256);
        const auto seed = r.get<uint32_t>("seed", 1);
        return later(n, n, "grass", [=] { return grass(n, seed); });
    });
    textureKind("kerb", [](SpecReader& r) {
        const int n = texSize(r, 64);
        const int stripes = r.get<int>("stripes", 2);
        const auto a = r.get<eng::Color>("colorA", {0.8f, 0.1f, 0.1f, 1});
        const auto b = r.get<eng::Color>("colorB", {0.95f, 0.95f, 0.95f, 1});
        return later(n, n, "kerb", [=] { return kerbStripes(n, stripes, a, b); });
    });
    textureKind("chequered", [](SpecReader& r) {
        const int n = texSize(r, 128);
        const int squares = r.get<int>("squares", 8);
        const auto a = r.get<eng::Color>("colorA", {0.05f, 0.05f, 0.05f, 1});
        const auto b = r.get<eng::Color>("colorB", {1, 1, 1, 1});
        auto t = later(n, n, "chequered", [=] { return chequered(n, squares, a, b); });
        t->filter = eng::TextureFilter::Nearest;
        return t;
    });
    textureKind("crowd", [](SpecReader& r) {
        const int n = texSize(r, 128);
        const auto seed = r.get<uint32_t>("seed", 1);
        return later(n, n, "", [=] { return crowd(n, seed); });
    });
    textureKind("road", [](SpecReader& r) {
        RoadMarkings m;
        // Twice as long as wide: the width stays within what a picture may be.
        m.width = std::min(texSize(r, m.width), 1024);
        m.seed = r.get<uint32_t>("seed", m.seed);
        m.shade = r.get<float>("shade", m.shade);
        m.edgeInset = std::clamp(r.get<float>("edgeInset", m.edgeInset), 0.f, 0.45f);
        m.lineWidth = std::clamp(r.get<float>("lineWidth", m.lineWidth), 0.f, 0.2f);
        m.dash = std::clamp(r.get<float>("dash", m.dash), 0.f, 1.f);
        m.edgeColor = r.get<eng::Color>("edgeColor", m.edgeColor);
        m.centreColor = r.get<eng::Color>("centreColor", m.centreColor);
        return later(m.width, m.width * 2, "road", [=] { return roadMarkings(m); });
    });
    textureKind("chevrons", [](SpecReader& r) {
        const int n = texSize(r, 128);
        const auto a = r.get<eng::Color>("colorA", {1, 0.78f, 0.05f, 1});
        const auto b = r.get<eng::Color>("colorB", {0.1f, 0.1f, 0.1f, 1});
        return later(n, n, "chevrons", [=] { return chevrons(n, a, b); });
    });
    textureKind("roundedRect", [](SpecReader& r) {
        const int size = texSize(r, 64);
        const float radius = r.get<float>("radius", 20), outline = r.get<float>("outline", 0);
        const auto fill = r.get<eng::Color>("fill", {1, 1, 1, 1});
        const auto outlineColor = r.get<eng::Color>("outlineColor", {1, 1, 1, 0.4f});
        const float shade = r.get<float>("shade", 0.2f);
        const int n = std::clamp(size, 8, 512);
        auto t = later(n, n, "", [=] {
            return roundedRect(size, radius, outline, fill, outlineColor, shade);
        });
        t->wrap = eng::TextureWrap::Clamp;
        t->mipmaps = false;
        return t;
    });
    textureKind("sky", [](SpecReader& r) {
        const int n = texSize(r, 128);
        const auto top = r.get<eng::Color>("top", {0.25f, 0.45f, 0.85f, 1});
        const auto horizon = r.get<eng::Color>("horizon", {0.8f, 0.88f, 0.96f, 1});
        auto t = later(1, n, "sky", [=] { return sky(n, top, horizon); });
        t->wrap = eng::TextureWrap::Clamp;
        return t;
    });
    return true;
}();

}  // namespace
}  // namespace content
