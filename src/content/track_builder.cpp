/*
 * Turns a list of track pieces into a drivable level. The planner returns a sampled centre line,
 * parts, props and marks, which stay in plan_ for both the build and the placing of the car. Road
 * parts, pillars and the valley floor are created directly as objects with meshes; props, gantries
 * and trigger volumes are written as JSON nodes and handed to the scene loader afterwards. All of
 * it hangs under one child named "Built", whose presence also tells a copied level that its course
 * already exists.
 */
#include "content/track_builder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "content/mesh_builder.h"
#include "content/track_mesh.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/data/scene_loader.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace content {

REFLECT_FIELDS(TrackBuilder, track, title, idea, releasedLevel, width, startHeight, floorDepth,
               placePlayer,
               roadMaterial, kerbMaterial, slabMaterial, groundMaterial)

namespace {

// Messages of material reads go to the log under the level's name.
class LogContext final : public eng::ReadContext {
  public:
    explicit LogContext(std::string where) : where_(std::move(where)) {}
    // Materials read through this context cannot refer to scene objects: every path resolves to
    // null.
    eng::GameObject* resolvePath(std::string_view) override { return nullptr; }
    void error(const std::string& m) override { eng::log::error("{}: {}", where_, m); }
    void warning(const std::string& m) override { eng::log::warn("{}: {}", where_, m); }
    std::string where() const override { return where_; }

  private:
    std::string where_;
};

eng::Json vec(const Vec3& v) { return eng::Json::array({v.x, v.y, v.z}); }

// Looks a component up by name, so this code needs no header of the class. Where the type is not
// registered, build() leaves the component out and keeps its trigger box.
bool hasType(const char* name) { return eng::TypeRegistry::instance().find(name) != nullptr; }

// The template node of a prop at its place on the road.
eng::Json propNode(const TrackProp& p) {
    using eng::Json;
    // Props pass !p.loose as isStatic, because a loose one is moved by its Rigidbody and must not
    // be drawn as static.
    auto renderer = [](Json mesh, Json material, bool isStatic) {
        return Json{{"type", "MeshRenderer"},
                    {"mesh", std::move(mesh)},
                    {"material", std::move(material)},
                    {"isStatic", isStatic}};
    };
    Json node{{"rotation", Json::array({0, p.yaw, 0})}};
    Json comps = Json::array();
    // Half the prop's height, so that it stands on the road instead of sinking in: a cone 0.7 high
    // is raised 0.35. Each kind must also set "name", which build() reads back as a string to
    // number the props.
    float lift = 0;
    if (p.kind == "cones") {
        node["name"] = "Cone";
        lift = 0.35f;
        comps.push_back(renderer({{"kind", "cylinder"}, {"radius", 0.22}, {"height", 0.7}},
                                 {{"color", {1.0, 0.42, 0.05}}}, !p.loose));
        // The box is as wide as the cylinder it wraps: radius 0.22 gives 0.44.
        comps.push_back({{"type", "BoxCollider"}, {"size", {0.44, 0.7, 0.44}}});
        if (p.loose) comps.push_back({{"type", "Rigidbody"}, {"mass", 3}});
    } else if (p.kind == "barrels") {
        node["name"] = "Barrel";
        lift = 0.5f;
        comps.push_back(renderer({{"kind", "cylinder"}, {"radius", 0.45}, {"height", 1.0}},
                                 "materials/Barrel", !p.loose));
        comps.push_back({{"type", "CapsuleCollider"}, {"radius", 0.45}, {"height", 1.0}});
        if (p.loose) comps.push_back({{"type", "Rigidbody"}, {"mass", 15}});
    } else if (p.kind == "crates") {
        node["name"] = "Crate";
        lift = 0.6f;
        comps.push_back(renderer({{"kind", "box"}, {"size", {1.2, 1.2, 1.2}}}, "materials/Crate",
                                 !p.loose));
        comps.push_back({{"type", "BoxCollider"}, {"size", {1.2, 1.2, 1.2}}});
        if (p.loose) comps.push_back({{"type", "Rigidbody"}, {"mass", 20}});
    } else if (p.kind == "posts") {
        node["name"] = "Post";
        lift = 1.25f;
        comps.push_back(renderer({{"kind", "cylinder"}, {"radius", 0.3}, {"height", 2.5}},
                                 "materials/Kerb", !p.loose));
        comps.push_back({{"type", "CapsuleCollider"}, {"radius", 0.3}, {"height", 2.5}});
        if (p.loose) comps.push_back({{"type", "Rigidbody"}, {"mass", 40}});
    } else if (p.kind == "blocks") {
        node["name"] = "Block";
        lift = 0.6f;
        comps.push_back(renderer({{"kind", "box"}, {"size", {1.2, 1.2, 1.2}}},
                                 "materials/Concrete", !p.loose));
        comps.push_back({{"type", "BoxCollider"}, {"size", {1.2, 1.2, 1.2}}});
        if (p.loose) comps.push_back({{"type", "Rigidbody"}, {"mass", 60}});
    } else if (p.kind == "kicker") {
        node["name"] = "Kicker";
        // Set here, the tag survives the loose test at the end, and the ramp carries the same tag
        // as the road surfaces.
        node["tag"] = "Road";
        comps.push_back(renderer({{"kind", "ramp"},
                                  {"width", p.size.x},
                                  {"height", p.size.y},
                                  {"length", p.size.z}},
                                 "materials/Ramp", true));
        comps.push_back({{"type", "MeshCollider"}});
    } else if (p.kind == "end") {
        node["name"] = "End Wall";
        lift = p.size.y * 0.5f;
        comps.push_back(renderer({{"kind", "box"}, {"size", vec(p.size)}}, "materials/Kerb", true));
        comps.push_back({{"type", "BoxCollider"}, {"size", vec(p.size)}});
        // The wall only stops a car that runs on past the finish; hitting it costs nothing.
        node["tag"] = "Obstacle";
    }
    // Loose props are knocked aside harmlessly; a fixed post or block is a hazard to steer
    // round: it keeps the default tag, so striking it costs hit points, sparks and a crash.
    if (!node.contains("tag") && p.loose) node["tag"] = "VeryLightObjects";
    // The lift goes straight up and the rotation holds only a yaw, so a prop stands upright even
    // where the road slopes.
    node["position"] = vec(p.p + Vec3(0, lift, 0));
    node["components"] = std::move(comps);
    return node;
}

// Two posts and a banner across the road.
eng::Json gantryNode(const std::string& name, const TrackMark& m, const char* banner) {
    using eng::Json;
    // The posts stand at the two ends of the mark's width, in the mark's own turned frame.
    const float half = m.size.x * 0.5f;
    auto part = [](const char* n, Vec3 at, Json mesh, const char* material) {
        return Json{{"name", n},
                    {"position", vec(at)},
                    {"components",
                     Json::array({{{"type", "MeshRenderer"},
                                   {"mesh", std::move(mesh)},
                                   {"material", material},
                                   {"isStatic", true}}})}};
    };
    Json post = {{"kind", "cylinder"}, {"radius", 0.3}, {"height", 6.5}};
    // Heights are centres: a 6.5 post at 3.25 has its foot at 0, and the 1.3 banner at 6.0 leaves
    // 5.35 free beneath it. The stripe floats from 0.01 to 0.03 so that it does not share a plane
    // with the road. No part has a collider, so a car drives through them.
    Json children = Json::array(
        {part("Post L", {-half, 3.25f, 0}, post, "materials/Concrete"),
         part("Post R", {half, 3.25f, 0}, post, "materials/Concrete"),
         part("Banner", {0, 6.0f, 0}, {{"kind", "box"}, {"size", {m.size.x, 1.3, 0.25}}}, banner),
         part("Stripe", {0, 0.02f, 0}, {{"kind", "box"}, {"size", {m.size.x - 2, 0.02, 1.2}}},
              banner)});
    return Json{{"name", name},
                {"position", vec(m.p)},
                {"rotation", Json::array({0, m.yaw, 0})},
                {"children", std::move(children)}};
}

// Warning boards on the outside of a turn, every 10 m, so the way ahead reads at a glance:
// one mesh per turn, the boards standing along the road just beyond its edge.
std::shared_ptr<eng::MeshData> boardsMesh(const TrackPlan& plan, const TrackPart& part) {
    auto mesh = std::make_shared<eng::MeshData>();
    const auto board = box(Vec3(0.12f, 0.9f, 2.2f));
    // Starting four samples in and stopping four before the end keeps the i - 2 and i + 2 lookups
    // inside the part. With samples 100 to 130 the boards stand at 104, 114 and 124; a part whose
    // last sample is less than 8 past its first gets none.
    for (size_t i = part.first + 4; i + 4 <= part.last; i += 10) {
        const TrackSample& s = plan.line[i];
        // The sign of the cross product's height tells the turn: going from +z towards +x gives a
        // positive y, a right turn. A straight stretch gives 0 and counts as a left turn.
        const Vec3 turn = glm::cross(plan.line[i - 2].t, plan.line[i + 2].t);
        const float outward = turn.y > 0 ? -1.0f : 1.0f;  // a right turn's outside is left
        const Vec3 right = s.right();
        // On a road 10 wide the board's centre is 6.2 from the middle, or 6.6 where the part has
        // rails.
        const Vec3 at = s.p + right * (outward * (s.width * 0.5f + (part.rails ? 1.6f : 1.2f))) +
                        Vec3(0, 0.9f, 0);
        // The slope is taken out of the direction, so the boards stay upright on a climbing turn.
        // This needs a tangent that is not vertical, or nothing is left to normalise.
        Vec3 along = s.t;
        along.y = 0;
        along = glm::normalize(along);
        const Vec3 across(along.z, 0, -along.x);
        // The board's indices count from its own first vertex; with 24 vertices already in the
        // mesh, index 3 has to become 27.
        const uint32_t base = uint32_t(mesh->positions.size());
        for (size_t v = 0; v < board->positions.size(); ++v) {
            const Vec3& p = board->positions[v];
            const Vec3& n = board->normals[v];
            mesh->positions.push_back(at + across * p.x + Vec3(0, p.y, 0) + along * p.z);
            mesh->normals.push_back(across * n.x + Vec3(0, n.y, 0) + along * n.z);
            mesh->uvs.push_back(board->uvs[v]);
        }
        for (uint32_t idx : board->indices)
            mesh->indices.push_back(base + idx);
    }
    // Null tells surfaceObject in build() to create no object at all.
    if (mesh->indices.empty()) return nullptr;
    mesh->name = "track boards";
    mesh->computeBounds();
    return mesh;
}

}  // namespace

// The build has to come first: placeOnStart() reads the plan and does nothing while its line is
// empty.
void TrackBuilder::onCreate() {
    build();
    if (placePlayer) placeOnStart();
}

// Places the car again, for a Player that could not be found yet in onCreate(). Repeating it gives
// the same spot, as that is worked out from the plan and not from the car.
void TrackBuilder::onStart() {
    if (placePlayer) placeOnStart();
}

// The plan is in this object's space, so anything compared with world heights or given to the
// player passes through here.
eng::Vec3 TrackBuilder::toWorld(const eng::Vec3& local) const {
    return transform().transformPoint(local);
}

void TrackBuilder::placeOnStart() {
    eng::GameObject* player = engine().find("Player");
    if (!player || plan_.line.empty()) return;
    // The same 0.45 lift as the "Start" node in build(); change the two together.
    const Vec3 at = toWorld(plan_.start + Vec3(0, 0.45f, 0));
    // The level's own rotation is applied on top of the planned yaw: a level turned by 90 degrees
    // with a start yaw of 30 faces the car to 120.
    const eng::Quat rot =
        transform().rotation() * glm::angleAxis(glm::radians(plan_.startYaw), Vec3(0, 1, 0));
    player->transform().setPositionAndRotation(at, rot);
    if (auto* body = player->getComponent<eng::Rigidbody>()) {
        // Without this the car would carry its earlier motion and spin into the new place.
        body->setVelocity(Vec3(0));
        body->setAngularVelocity(Vec3(0));
    }
}

// Plans the track, then creates the course once. Planner errors are logged but do not stop the
// build; only an empty line or an existing "Built" child does.
void TrackBuilder::build() {
    const std::string source =
        track.source.empty() ? gameObject().path() + ": TrackBuilder.track" : track.source;
    TrackOptions options;
    options.width = width;
    options.origin = Vec3(0, startHeight, 0);
    // Planning comes before the check for an existing course, because a copied level still needs
    // plan_ to place the car.
    plan_ = planTrack(track.pieces, options);
    for (const std::string& e : plan_.errors)
        eng::log::error("{}: {}", source, e);
    for (const std::string& w : plan_.warnings)
        eng::log::warn("{}: {}", source, w);
    // Later code takes the first sample of the line without asking, so an empty one must end here.
    if (plan_.line.empty()) return;
    // A copy of a built level (a clone, a written and re-read object) brings its course
    // with it: keep that one instead of building a second.
    for (eng::Transform* c : transform().children())
        if (c->gameObject().name() == "Built" && !c->gameObject().isBeingDestroyed()) return;
    // Compared in world height, so the level object's own position counts. The warning starts at
    // -1, well before the height it names.
    if (toWorld(Vec3(0, plan_.lowest(), 0)).y < -1)
        eng::log::warn("{}: the road goes down to {:.1f} m; below -9 a run fails", source,
                       toWorld(Vec3(0, plan_.lowest(), 0)).y);

    eng::Engine& e = engine();
    LogContext ctx(source);
    // An empty path gives null without a log message; anything a load reports goes through ctx
    // under the level's name.
    auto material = [&](const std::string& path) -> std::shared_ptr<eng::Material> {
        if (path.empty()) return nullptr;
        return eng::Material::load(path, ctx);
    };
    const auto road = material(roadMaterial), kerb = material(kerbMaterial),
               slab = material(slabMaterial);
    // One material shared by the boards of all turns. Three stripes mean three pairs, so the
    // texture shows six bands, amber and near-black in turn.
    const auto chevron = eng::Material::fromJson(
        eng::Json{{"shader", "unlit"},
                  {"mainTexture",
                   {{"procedural", "kerb"}, {"stripes", 3}, {"colorA", {1.0, 0.75, 0.0}},
                    {"colorB", {0.08, 0.08, 0.08}}}}},
        ctx);

    e.beginBuild();
    // The name must match the one looked for above, or a copied level would get a second course.
    // With no offset or rotation of its own, its children can use the plan's coordinates as local
    // positions.
    eng::GameObject& built = e.createObject("Built", &transform());
    built.transform().setLocalPosition(Vec3(0));
    built.transform().setLocalRotation(eng::identityQuat());
    auto surfaceObject = [&](eng::GameObject& parent, const std::string& name, const char* tag,
                             std::shared_ptr<eng::MeshData> mesh,
                             std::shared_ptr<eng::Material> mat, bool collide) {
        // A part without, say, rails has no mesh for them and so gets no empty object.
        if (!mesh) return;
        eng::GameObject& o = e.createObject(name, &parent.transform());
        o.setTag(tag);
        auto& r = o.addComponent<eng::MeshRenderer>();
        r.mesh = mesh;
        r.material = std::move(mat);
        r.isStatic = true;
        r.castShadows = false;
        // Added last, when the renderer already holds the mesh, since the collider is given none
        // of its own here.
        if (collide) o.addComponent<eng::MeshCollider>();
    };

    float floorY = 1e9f;
    // The corners start inside out, so the first sample sets both.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const TrackSample& s : plan_.line) {
        lo = glm::min(lo, s.p);
        hi = glm::max(hi, s.p);
    }
    // The floor lies below -9 in the world whatever the level's own height, so a fall fails.
    const float worldBase = toWorld(Vec3(0)).y;
    // In local height. With the level at 20, a lowest point of 5 and a depth of 30, the world
    // height 25 is capped to 0, so the floor is at -30 in the world and -50 here. A road that dips
    // to -4 in a level at 0 puts it at -34.
    floorY = std::min(plan_.lowest() + worldBase, 0.0f) - floorDepth - worldBase;

    for (const TrackPart& part : plan_.parts) {
        eng::GameObject& o = e.createObject(part.name, &built.transform());
        o.setTag("Road");
        // A part's own material replaces the top and the walls only; kerbs, slab and rails keep
        // the level's. If none is named or the load gives null, a beam's top takes the slab
        // material and other profiles the road's.
        const auto own = part.material.empty() ? nullptr : material(part.material);
        const auto top = own ? own : (part.profile == Profile::Beam ? slab : road);
        surfaceObject(o, "Road", "Road", trackMesh(plan_, part, TrackSurface::Road), top, true);
        surfaceObject(o, "Kerbs", "Road", trackMesh(plan_, part, TrackSurface::Kerbs), kerb, true);
        surfaceObject(o, "Walls", "Road", trackMesh(plan_, part, TrackSurface::Walls),
                      own ? own : slab, true);
        // Seen but not felt: the slab, like the boards below, has no collider.
        surfaceObject(o, "Slab", "Untagged", trackMesh(plan_, part, TrackSurface::Slab), slab,
                      false);
        // Rails are solid but tagged as an obstacle, like the end wall, so a touch can be told
        // from driving on the road.
        surfaceObject(o, "Rails", "Obstacle", trackMesh(plan_, part, TrackSurface::Rails), kerb,
                      true);
        if (part.type == "curve" || part.type == "wall")
            surfaceObject(o, "Boards", "Untagged", boardsMesh(plan_, part), chevron, false);
        if (part.pillars) {
            for (size_t i = part.first; i <= part.last; i += 20) {
                const TrackSample& s = plan_.line[i];
                // The pillar reaches from the floor to 0.5 below the centre line. Road at 10 and
                // floor at -30 give a height of 39.5 centred at -10.25, so the top is at 9.5.
                // Where less than 1 is left, none is made.
                const float h = s.p.y - 0.5f - floorY;
                if (h < 1) continue;
                eng::GameObject& p = e.createObject("Pillar", &o.transform());
                p.transform().setLocalPosition(Vec3(s.p.x, floorY + h * 0.5f, s.p.z));
                auto& r = p.addComponent<eng::MeshRenderer>();
                r.mesh = box(Vec3(1.2f, h, 1.2f));
                r.material = slab;
                r.isStatic = true;
            }
        }
    }

    // The valley floor, well below the course.
    {
        eng::GameObject& g = e.createObject("Valley Floor", &built.transform());
        // Reaches 1500 beyond the centre line's extent on each side: a course from -50 to 150 in x
        // gets a floor from -1550 to 1650. The box is 2 thick and centred 1 below floorY, so its
        // top meets the pillars' feet.
        const Vec3 size(hi.x - lo.x + 3000, 2, hi.z - lo.z + 3000);
        g.transform().setLocalPosition(Vec3((lo.x + hi.x) * 0.5f, floorY - 1, (lo.z + hi.z) * 0.5f));
        auto& r = g.addComponent<eng::MeshRenderer>();
        r.mesh = box(size);
        r.material = material(groundMaterial);
        r.isStatic = true;
        r.castShadows = false;
        g.addComponent<eng::BoxCollider>().size = size;
    }
    // Nothing since beginBuild() returns early from build(), which keeps the two calls paired.
    e.endBuild();

    // Props, gantries and volumes go through the template loader, so the components of
    // other parts of the game (the finish, trigger cameras, achievements) get their fields
    // the way a scene gives them.
    using eng::Json;
    Json nodes = Json::array();
    std::map<std::string, int> counts;
    for (const TrackProp& p : plan_.props) {
        Json n = propNode(p);
        const std::string name = n["name"].get<std::string>();
        // Counted per name, so the objects read "Cone 1", "Cone 2", "Barrel 1".
        n["name"] = fmt::format("{} {}", name, ++counts[name]);
        nodes.push_back(std::move(n));
    }
    TrackMark startMark;
    startMark.p = plan_.line.front().p + plan_.line.front().t * 3.0f;
    startMark.yaw = plan_.startYaw;
    // Only the width matters to the gantry. A road 10 wide gives a span of 12, so each post stands
    // 1 outside the edge and the stripe, 2 narrower, covers just the road.
    startMark.size = {plan_.line.front().width + 2, 6, 3};
    nodes.push_back(gantryNode("Start Gantry", startMark, "materials/Kerb"));
    // Where the level flow puts the car: on the road, facing the course, wheels just above.
    nodes.push_back({{"name", "Start"},
                     {"position", vec(plan_.start + Vec3(0, 0.45f, 0))},
                     {"rotation", Json::array({0, plan_.startYaw, 0})}});
    int cameras = 0, awards = 0;
    bool finished = false;
    for (const TrackMark& m : plan_.marks) {
        // Shared by all three kinds of mark. Raising the centre by half the height rests the
        // volume on the mark: a height of 6 reaches from 0 to 6. As a trigger it does not block
        // the car.
        const Json box{{"type", "BoxCollider"},
                       {"isTrigger", true},
                       {"size", vec(m.size)},
                       {"center", Json::array({0, m.size.y * 0.5f, 0})}};
        if (m.kind == "finish") {
            // Counts the mark itself, even if no FinishLine component is attached below.
            finished = true;
            Json g = gantryNode("Finish", m, "materials/Chequered");
            Json comps = Json::array({box});
            // A negative releasedLevel leaves the gantry and its box in place without the
            // component.
            if (releasedLevel >= 0 && hasType("FinishLine"))
                comps.push_back({{"type", "FinishLine"}, {"releasedLevel", releasedLevel}});
            g["components"] = std::move(comps);
            nodes.push_back(std::move(g));
        } else if (m.kind == "camera") {
            ++cameras;
            const std::string name = fmt::format("Trigger Camera {}", cameras);
            // From the eye to a point 1 above the mark. An eye 11 up and 10 back along z gives (0,
            // -10, 10), hence yaw 0 and pitch 45: yaw is measured from +z towards +x, and a
            // positive pitch looks down.
            const Vec3 look = m.p + Vec3(0, 1, 0) - m.eye;
            const float yaw = glm::degrees(std::atan2(look.x, look.z));
            const float pitch =
                glm::degrees(std::atan2(-look.y, std::hypot(look.x, look.z)));
            Json cam{{"name", "View"},
                     {"active", false},
                     {"position", vec(m.eye - m.p)},
                     {"rotation", Json::array({pitch, yaw - m.yaw, 0})},
                     {"components",
                      Json::array({{{"type", "Camera"}, {"depth", 5}, {"farClipPlane", 900}}})}};
            Json comps = Json::array({box});
            // The path joins the numbered name and the child's name, such as "#Trigger Camera
            // 2/View", so renaming either node means changing it here too.
            if (hasType("DynamicCamera"))
                comps.push_back({{"type", "DynamicCamera"},
                                 {"MainCamera", "#Main Camera"},
                                 {"SelfCamera", "#" + name + "/View"}});
            nodes.push_back({{"name", name},
                             {"position", vec(m.p)},
                             {"rotation", Json::array({0, m.yaw, 0})},
                             {"components", std::move(comps)},
                             {"children", Json::array({cam})}});
        } else if (m.kind == "award") {
            ++awards;
            Json comps = Json::array({box});
            if (hasType("Achievements"))
                comps.push_back({{"type", "Achievements"}, {"Text", m.text}});
            nodes.push_back({{"name", fmt::format("Award {}", awards)},
                             {"position", vec(m.p)},
                             {"rotation", Json::array({0, m.yaw, 0})},
                             {"components", std::move(comps)}});
        }
    }
    // Only logged: the rest of the course is still created and can be driven.
    if (!finished) eng::log::error("{}: the level has no finish", source);
    // Parented to "Built", so the nodes share the plan's coordinates and go along when the level
    // is copied.
    for (const Json& n : nodes)
        eng::SceneLoader::instantiate(e, n, source, &built.transform());
    // Reached only after a full build; both early returns above leave the flag alone.
    built_ = true;
}

}  // namespace content
