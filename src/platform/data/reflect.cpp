/*
 * Keeps the table of registered component types and converts rotations, colours, curves and object
 * references between JSON and fields. Registration fills the registry through entry() and
 * indexName(); lookups then go by name or C++ type and climb to base types by name. The readers
 * here assign their target only once the whole value has been checked, so a failed read leaves it
 * as it was. Each failed read is reported to the ReadContext and returns false or null.
 */
#include "platform/data/reflect.h"
#include "platform/data/resources.h"

#include <algorithm>
#include <cmath>

#include "platform/core/type_names.h"

namespace eng {

// ---- registry -----------------------------------------------------------------------------

TypeRegistry& TypeRegistry::instance() {
    // A local static is built on first use, so registrations that run during static initialisation
    // of other source files find it ready, whatever their order.
    static TypeRegistry r;
    return r;
}

TypeInfo& TypeRegistry::entry(std::type_index type) {
    // The record is made on first request, so fields and methods may be registered in either order
    // and still share it. The unique_ptr keeps its address fixed while the map grows, which the
    // pointers in byName_ depend on.
    auto& slot = byType_[type];
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        slot->type = type;
    }
    return *slot;
}

void TypeRegistry::indexName(TypeInfo& info) {
    // The name becomes the key, so it must be set before this call. If two types use one name, the
    // later call wins.
    byName_[info.name] = &info;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    // A type that has only had its methods registered has no name yet and is treated as unknown
    // here.
    return it == byType_.end() || it->second->name.empty() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : byName_)
        out.push_back(t);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return out;
}

const TypeInfo* TypeInfo::base() const {
    // Looked up on each call, so a base may register after the types derived from it. An empty or
    // unregistered base name gives null, which ends the climb in the functions below.
    return baseName.empty() ? nullptr : TypeRegistry::instance().find(baseName);
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (auto& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::allFields() const {
    std::vector<const FieldInfo*> out;
    // The recursion puts the farthest base first. Nothing is filtered, so a name declared in both
    // a type and its base appears twice, while field() stops at the nearest one.
    if (const TypeInfo* b = base()) out = b->allFields();
    for (auto& f : fields)
        out.push_back(&f);
    return out;
}

namespace {
std::unordered_map<std::type_index, AssetTypes::Entry>& assetTable() {
    static std::unordered_map<std::type_index, AssetTypes::Entry> t;
    return t;
}
}  // namespace

void AssetTypes::add(std::type_index type, Entry entry) {
    assetTable()[type] = std::move(entry);
}
const AssetTypes::Entry* AssetTypes::find(std::type_index type) {
    auto it = assetTable().find(type);
    return it == assetTable().end() ? nullptr : &it->second;
}

// ---- codecs -------------------------------------------------------------------------------

std::string jsonTypeName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

bool readFailed(ReadContext& ctx, const char* expected, const Json& v) {
    // The replace handler swaps bytes that are not valid UTF-8 for a replacement character; the
    // default handler would throw while the message is being built.
    std::string shown = v.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    ctx.error(std::string("expected ") + expected + ", found " + jsonTypeName(v) + " " + shown);
    return false;
}

bool readFloats(const Json& v, float* out, int n, ReadContext& ctx, const char* what) {
    if (!v.is_array() || int(v.size()) != n) return readFailed(ctx, what, v);
    // Values are collected here first, so a bad third number does not leave the first two in the
    // target. The array size means n must not exceed 4.
    float tmp[4];
    for (int i = 0; i < n; ++i) {
        if (!v[size_t(i)].is_number()) return readFailed(ctx, what, v);
        tmp[i] = v[size_t(i)].get<float>();
        // A number can fit a double and still be too big for a float: 1e39 turns into infinity and
        // is refused here.
        if (!std::isfinite(tmp[i])) return readFailed(ctx, "finite numbers", v);
    }
    for (int i = 0; i < n; ++i)
        out[i] = tmp[i];
    return true;
}

bool Codec<Quat>::read(const Json& v, Quat& o, ReadContext& c) {
    if (v.is_object()) {
        float q[4];
        const char* keys[] = {"x", "y", "z", "w"};
        for (int i = 0; i < 4; ++i) {
            auto it = v.find(keys[i]);
            if (it == v.end() || !it->is_number()) return readFailed(c, "{x, y, z, w}", v);
            q[i] = it->get<float>();
        }
        // The constructor takes w first while the keys are in x, y, z, w order, hence q[3] in
        // front.
        Quat r(q[3], q[0], q[1], q[2]);
        // Normalising divides by the length, so a value close to zero gives no usable rotation.
        // With x, y and z at 0 and w at 2 the length is 2, and the stored w is 1.
        if (glm::length(r) < 1e-6f) return readFailed(c, "a non-zero quaternion", v);
        o = glm::normalize(r);
        return true;
    }
    Vec3 e;
    if (!readFloats(v, &e.x, 3, c, "Euler degrees [x, y, z]")) return false;
    o = eulerToQuat(e);
    return true;
}

Json Codec<Quat>::write(const Quat& q) {
    const Vec3 e = quatToEuler(q);
    return Json::array({e.x, e.y, e.z});
}

bool Codec<Color>::read(const Json& v, Color& o, ReadContext& c) {
    if (v.is_string() && !v.get<std::string>().empty() && v.get<std::string>()[0] == '@') {
        // A colour of the interface theme by name: "@accent" is "colors"."accent" of
        // assets/ui/theme.json.
        const std::string name = v.get<std::string>().substr(1);
        auto theme = Resources::json("ui/theme.json");
        if (!theme.ok()) return readFailed(c, "a theme colour (assets/ui/theme.json is unreadable)", v);
        const Json& t = *theme.value();
        // The tests run left to right and each makes the next lookup legal, since operator[] on a
        // const object must not be given a missing key. A theme colour that is itself an @name is
        // refused, so the recursive read below goes one level deep and two names cannot refer to
        // each other forever.
        if (!t.is_object() || !t.contains("colors") || !t["colors"].is_object() ||
            !t["colors"].contains(name) ||
            (t["colors"][name].is_string() &&
             t["colors"][name].get<std::string>().rfind('@', 0) == 0))
            return readFailed(c, "a colour named in assets/ui/theme.json", v);
        return read(t["colors"][name], o, c);
    }
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 255, so the seven-character form, which fills only three entries, is
            // opaque. "#ff8000" gives 15 * 16 + 15 = 255, then 8 * 16 + 0 = 128, then 0, which is
            // the colour (1, 0.502, 0, 1).
            unsigned vals[4] = {0, 0, 0, 255};
            for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
                unsigned x = 0;
                for (int k = 0; k < 2; ++k) {
                    const char ch = s[1 + i * 2 + size_t(k)];
                    x *= 16;
                    if (ch >= '0' && ch <= '9')
                        x += unsigned(ch - '0');
                    else if (ch >= 'a' && ch <= 'f')
                        x += unsigned(ch - 'a' + 10);
                    else if (ch >= 'A' && ch <= 'F')
                        x += unsigned(ch - 'A' + 10);
                    else
                        return readFailed(c, "a colour \"#rrggbb\"", v);
                }
                vals[i] = x;
            }
            o = {vals[0] / 255.0f, vals[1] / 255.0f, vals[2] / 255.0f, vals[3] / 255.0f};
            return true;
        }
        return readFailed(c, "a colour \"#rrggbb\"", v);
    }
    if (v.is_array() && v.size() == 3) {
        float f[3];
        if (!readFloats(v, f, 3, c, "a colour [r, g, b, a]")) return false;
        o = {f[0], f[1], f[2], 1};
        return true;
    }
    float f[4];
    if (!readFloats(v, f, 4, c, "a colour [r, g, b, a]")) return false;
    o = {f[0], f[1], f[2], f[3]};
    return true;
}

bool Codec<Curve>::read(const Json& v, Curve& o, ReadContext& c) {
    if (!v.is_array()) return readFailed(c, "a curve (list of keys)", v);
    std::vector<CurveKey> keys;
    // Set once a key comes without an in tangent. Tangents are then computed after the loop, when
    // the curve has all its keys.
    bool needSmooth = false;
    for (auto& k : v) {
        CurveKey key;
        if (k.is_array() && k.size() == 2 && k[0].is_number() && k[1].is_number()) {
            key.time = k[0].get<float>();
            key.value = k[1].get<float>();
            needSmooth = true;
        } else if (k.is_object() && k.contains("t") && k.contains("v") && k["t"].is_number() &&
                   k["v"].is_number()) {
            key.time = k["t"].get<float>();
            key.value = k["v"].get<float>();
            if (k.contains("in") && k["in"].is_number())
                key.inTangent = k["in"].get<float>();
            else
                needSmooth = true;
            if (k.contains("out") && k["out"].is_number()) key.outTangent = k["out"].get<float>();
        } else {
            return readFailed(c, "a curve key [t, v] or {t, v, in, out}", k);
        }
        // Equal times pass; only a key earlier than the one before it is refused. Times 0, 1, 1
        // are accepted and 0, 1, 0.5 are not.
        if (!keys.empty() && key.time < keys.back().time) {
            c.error("curve keys must be in time order");
            return false;
        }
        keys.push_back(key);
    }
    Curve curve(std::move(keys));
    if (needSmooth) curve.smoothTangents();
    o = std::move(curve);
    return true;
}

Json Codec<Curve>::write(const Curve& v) {
    Json j = Json::array();
    // Both tangents are written for every key, so reading the result back does not trigger
    // smoothing.
    for (auto& k : v.keys())
        j.push_back({{"t", k.time}, {"v", k.value}, {"in", k.inTangent}, {"out", k.outTangent}});
    return j;
}

Object* resolveReference(const Json& v, ReadContext& ctx, const std::type_info& type,
                         const std::function<Object*(GameObject&)>& pick) {
    if (!v.is_string()) {
        readFailed(ctx, "a reference \"#path\"", v);
        return nullptr;
    }
    const std::string s = v.get<std::string>();
    if (s.empty() || s[0] != '#') {
        readFailed(ctx, "a reference \"#path\"", v);
        return nullptr;
    }
    GameObject* g = ctx.resolvePath(std::string_view(s).substr(1));
    if (!g) {
        ctx.error("dangling reference " + s + ": no such object");
        return nullptr;
    }
    Object* o = pick(*g);
    if (!o) {
        ctx.error("reference " + s + " has no " + typeNameOf(type) + " component");
        return nullptr;
    }
    return o;
}

Json referencePath(const Object* target) {
    if (!target) return nullptr;
    // An object gives its own path, a component the path of the object it sits on. The component
    // type is not written, because the type of the field selects it on reading.
    if (auto* g = dynamic_cast<const GameObject*>(target)) return "#" + g->path();
    if (auto* c = dynamic_cast<const Component*>(target)) return "#" + c->gameObject().path();
    return nullptr;
}

}  // namespace eng
