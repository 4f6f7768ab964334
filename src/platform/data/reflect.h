/*
 * Binds C++ members to JSON so that components can be read, written, cloned and called by name.
 * The component macros run at static initialisation and turn member pointers into closures, stored
 * per type in TypeRegistry. Field closures go through Codec<T>, picked at compile time from the
 * member's type, and the codecs of lists, arrays and records call readField, writeField and
 * copyField for their parts. The closures cast without a check, so a FieldInfo or MethodInfo may
 * be used only on components of the type it was registered for or of a type derived from it.
 */
#pragma once
// Reflection of components: their fields (read from scene files, written back, copied
// when an object is cloned) and their scene-bindable operations. Register next to the
// class, in its .cpp, at the namespace scope of the class:
//
//   REFLECT_FIELDS(CarSystem, maxTorque, brakeTorque, driveType, Wheels)
//   REFLECT_DERIVED(FlexibleGridLayout, LayoutGroup, fitType, rows, columns)
//   REFLECT_METHODS(GameManager, Next, Restart, MainMenu)
//
// Plain records and enumerations are declared in the header beside their type:
//
//   REFLECT_RECORD(Gear, GearNumber, MinimumSpeed, MaximumSpeed)
//   REFLECT_ENUM(DriveType, RearWheelDrive, FrontWheelDrive, AllWheelDrive)
//
// Field types: bool, integers, float, double, std::string, enums, Vec2/3/4, Quat (Euler
// degrees), Color, Curve, std::vector and std::array of these, records, Ref<T> ("#path"),
// assets (std::shared_ptr<T> of a registered asset type; a resource path or an inline
// object) and SceneEvent. Main thread only.
#include <array>
#include <cmath>
#include <limits>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/type_names.h"
#include "platform/data/curve.h"
#include "platform/data/for_each.h"
#include "platform/data/json.h"

namespace eng {

// ---- context of a read ----------------------------------------------------------------

/// Where a read happens, for messages ("file: object path: Type.field: problem"), and how
/// reference paths resolve.
class ReadContext {
  public:
    virtual ~ReadContext() = default;
    /// Resolves "#A/B" (without the '#') to an object of the load, or null.
    virtual GameObject* resolvePath(std::string_view path) = 0;
    // Codecs carry on after calling this: a list or record goes on with its remaining parts and
    // the failure travels up as a false result, so one read can report several problems.
    virtual void error(const std::string& message) = 0;
    virtual void warning(const std::string& message) = 0;
    /// "file: object: Type.field"
    virtual std::string where() const = 0;
};

/// Maps originals to copies while cloning, so references inside the copy point to copies.
using CloneMap = std::unordered_map<const Object*, Object*>;

// ---- asset types ----------------------------------------------------------------------

/// Loaders of asset types held as std::shared_ptr<T> fields (materials, clips, textures,
/// templates). Facilities register theirs at start-up.
class AssetTypes {
  public:
    using FromPath = std::function<std::shared_ptr<void>(const std::string& path, ReadContext&)>;
    using FromJson = std::function<std::shared_ptr<void>(const Json& value, ReadContext&)>;
    using ToJson = std::function<Json(const void* asset)>;
    // Each function may be left empty, and the shared_ptr codec tests for that. Without fromPath a
    // string is refused, without fromJson an object is refused, and without toJson the asset is
    // written as null.
    struct Entry {
        FromPath fromPath;
        FromJson fromJson;
        ToJson toJson;
    };
    static void add(std::type_index type, Entry entry);
    static const Entry* find(std::type_index type);
};

// ---- scene-bindable calls ---------------------------------------------------------------

struct CallArg {
    enum class Kind { None, Int, Float, String, Bool, Object };
    Kind kind = Kind::None;
    int i = 0;
    float f = 0;
    std::string s;
    bool b = false;
    Ref<GameObject> object;

    static CallArg ofInt(int v) {
        CallArg a;
        a.kind = Kind::Int;
        a.i = v;
        return a;
    }
    static CallArg ofFloat(float v) {
        CallArg a;
        a.kind = Kind::Float;
        a.f = v;
        return a;
    }
    static CallArg ofString(std::string v) {
        CallArg a;
        a.kind = Kind::String;
        a.s = std::move(v);
        return a;
    }
    static CallArg ofBool(bool v) {
        CallArg a;
        a.kind = Kind::Bool;
        a.b = v;
        return a;
    }
    static CallArg ofObject(GameObject* v) {
        CallArg a;
        a.kind = Kind::Object;
        a.object = v;
        return a;
    }
};

// arg is the kind the method declares. The CallArg passed to call may be of another kind; ArgOf
// then converts it or falls back to a default.
struct MethodInfo {
    std::string name;
    CallArg::Kind arg = CallArg::Kind::None;
    std::function<void(Component&, const CallArg&)> call;
};

// ---- fields -----------------------------------------------------------------------------

struct FieldInfo {
    std::string name;
    /// Reads `value` into the field; false (with an error reported) when it does not fit.
    std::function<bool(Component&, const Json&, ReadContext&)> read;
    std::function<Json(const Component&)> write;
    // The map has to hold all the copied objects before the first field is copied, since a target
    // not found in it is taken to lie outside the clone.
    std::function<void(const Component& from, Component& to, const CloneMap&)> copy;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::string baseName;  ///< registered base with fields of its own, or empty
    // Stays empty for abstract types and those without a default constructor. Calling an empty
    // std::function throws, so test it first.
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    /// This type's field or a base type's.
    const FieldInfo* field(std::string_view n) const;
    // Searches this type first and then its bases, so a derived method hides one of the same name
    // in a base.
    const MethodInfo* method(std::string_view n) const;
    /// Own fields and those of the bases, bases first.
    std::vector<const FieldInfo*> allFields() const;
    const TypeInfo* base() const;
};

class TypeRegistry {
  public:
    static TypeRegistry& instance();
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    // typeid on a reference gives the run-time type, and the match is exact: an object of an
    // unregistered subclass yields null even when its base is registered.
    const TypeInfo* of(const Component& c) const { return find(typeid(c)); }
    TypeInfo& entry(std::type_index type);
    std::vector<const TypeInfo*> all() const;
    void indexName(TypeInfo& info);

  private:
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType_;
    std::unordered_map<std::string, TypeInfo*> byName_;
};

// ---- codecs -----------------------------------------------------------------------------

template <class T, class = void>
struct Codec;  // specialised per supported type below

std::string jsonTypeName(const Json& v);
bool readFailed(ReadContext& ctx, const char* expected, const Json& v);

// True when reflectEnum can be called with a T*. The overload is found by argument-dependent
// lookup, which is why REFLECT_ENUM belongs in the namespace of the enumeration. It must be
// declared before a codec for T is first used, because the answer is fixed at that point.
template <class T>
inline constexpr bool kIsEnumReflected = requires(T* p) {
    reflectEnum(p);
};
template <class T>
inline constexpr bool kIsRecordReflected = requires(T* p) {
    reflectRecord(p, [](const char*, auto) {});
};

template <>
struct Codec<bool> {
    static bool read(const Json& v, bool& out, ReadContext& ctx) {
        if (v.is_boolean()) return out = v.get<bool>(), true;
        // The whole numbers 0 and 1 also pass as false and true. 2 is refused, and so is 1.0,
        // which JSON parsing stores as a float.
        if (v.is_number_integer() && (v.get<int64_t>() == 0 || v.get<int64_t>() == 1))
            return out = v.get<int64_t>() == 1, true;
        return readFailed(ctx, "a boolean", v);
    }
    static Json write(bool v) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool read(const Json& v, T& out, ReadContext& ctx) {
        if (v.is_number_integer()) {
            const int64_t x = v.get<int64_t>();
            // The upper bound is compared unsigned because the maximum of uint64_t does not fit an
            // int64_t; testing x > 0 first keeps a negative number from turning huge there. For
            // uint8_t, -1 fails the lower bound and 300 exceeds 255 in the upper one.
            if (x < int64_t(std::numeric_limits<T>::min()) ||
                (x > 0 && uint64_t(x) > uint64_t(std::numeric_limits<T>::max())))
                return readFailed(ctx, "an integer in range", v);
            return out = T(x), true;
        }
        if (v.is_number_unsigned()) {
            const uint64_t x = v.get<uint64_t>();
            if (x > uint64_t(std::numeric_limits<T>::max()))
                return readFailed(ctx, "an integer in range", v);
            return out = T(x), true;
        }
        return readFailed(ctx, "an integer", v);
    }
    static Json write(T v) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool read(const Json& v, T& out, ReadContext& ctx) {
        // Integers pass too, so 3 may stand for 3.0. The finite test runs after the conversion to
        // T, so it also catches numbers that overflow only in the narrower type.
        if (v.is_number()) {
            const T x = v.get<T>();
            if (!std::isfinite(x)) return readFailed(ctx, "a finite number", v);
            return out = x, true;
        }
        return readFailed(ctx, "a number", v);
    }
    static Json write(T v) { return v; }
};

template <>
struct Codec<std::string> {
    static bool read(const Json& v, std::string& out, ReadContext& ctx) {
        if (v.is_string()) return out = v.get<std::string>(), true;
        return readFailed(ctx, "a string", v);
    }
    static Json write(const std::string& v) { return v; }
};

bool readFloats(const Json& v, float* out, int n, ReadContext& ctx, const char* what);

template <>
struct Codec<Vec2> {
    static bool read(const Json& v, Vec2& o, ReadContext& c) {
        return readFloats(v, &o.x, 2, c, "[x, y]");
    }
    static Json write(const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct Codec<Vec3> {
    static bool read(const Json& v, Vec3& o, ReadContext& c) {
        return readFloats(v, &o.x, 3, c, "[x, y, z]");
    }
    static Json write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct Codec<Vec4> {
    static bool read(const Json& v, Vec4& o, ReadContext& c) {
        return readFloats(v, &o.x, 4, c, "[x, y, z, w]");
    }
    static Json write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
template <>
struct Codec<Quat> {
    /// Euler degrees [x, y, z], or {"x":, "y":, "z":, "w":}.
    static bool read(const Json& v, Quat& o, ReadContext& c);
    static Json write(const Quat& q);
};
template <>
struct Codec<Color> {
    /// [r, g, b] / [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
    static bool read(const Json& v, Color& o, ReadContext& c);
    static Json write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};
template <>
struct Codec<Curve> {
    static bool read(const Json& v, Curve& o, ReadContext& c);
    static Json write(const Curve& v);
};

template <class T>
struct Codec<T, std::enable_if_t<kIsEnumReflected<T>>> {
    static bool read(const Json& v, T& out, ReadContext& ctx) {
        const auto& table = reflectEnum(static_cast<T*>(nullptr));
        if (v.is_string()) {
            for (auto& [name, value] : table)
                if (v.get<std::string>() == name) return out = value, true;
            return readFailed(ctx, "one of the enumeration's names", v);
        }
        // A number is accepted only if a listed value equals it, so reading cannot give the field
        // a value that has no name.
        if (v.is_number_integer()) {
            for (auto& [name, value] : table)
                if (int64_t(value) == v.get<int64_t>()) return out = value, true;
            return readFailed(ctx, "one of the enumeration's values", v);
        }
        return readFailed(ctx, "an enumeration name", v);
    }
    static Json write(T v) {
        // If two names share a value, the first one listed is written. A value outside the table
        // is written as its number.
        for (auto& [name, value] : reflectEnum(static_cast<T*>(nullptr)))
            if (value == v) return name;
        return int64_t(v);
    }
};

template <class T>
bool readField(const Json& v, T& out, ReadContext& ctx) {
    return Codec<T>::read(v, out, ctx);
}
template <class T>
Json writeField(const T& v) {
    return Codec<T>::write(v);
}

/// Copies a field's value into a clone; references into the cloned subtree are remapped.
template <class T>
void copyField(const T& from, T& to, const CloneMap& map) {
    // Codecs whose values can hold references (records, lists, arrays and Ref) define copy; the
    // other types are assigned. A shared_ptr is thus assigned, and the clone shares the asset with
    // its original.
    if constexpr (requires { Codec<T>::copy(from, to, map); })
        Codec<T>::copy(from, to, map);
    else
        to = from;
}

template <class T>
struct Codec<T, std::enable_if_t<kIsRecordReflected<T>>> {
    static bool read(const Json& v, T& out, ReadContext& ctx) {
        if (!v.is_object()) return readFailed(ctx, "an object", v);
        bool ok = true;
        // The loop follows the keys present in the JSON, so a member without a key keeps the value
        // it had. A key that matches no member is an error, which brings spelling mistakes to
        // light.
        for (auto it = v.begin(); it != v.end(); ++it) {
            bool known = false;
            reflectRecord(static_cast<T*>(nullptr), [&](const char* name, auto member) {
                if (it.key() == name) {
                    known = true;
                    // The read stands to the left of && so that it still runs, and reports its own
                    // problem, after an earlier member has failed.
                    ok = readField(it.value(), out.*member, ctx) && ok;
                }
            });
            if (!known) {
                ctx.error("unknown field \"" + it.key() + "\" of a record");
                ok = false;
            }
        }
        return ok;
    }
    static Json write(const T& v) {
        Json j = Json::object();
        reflectRecord(static_cast<T*>(nullptr),
                      [&](const char* name, auto member) { j[name] = writeField(v.*member); });
        return j;
    }
    // Goes member by member because assigning the whole record would leave references nested in it
    // pointing at the originals.
    static void copy(const T& from, T& to, const CloneMap& map) {
        reflectRecord(static_cast<T*>(nullptr),
                      [&](const char*, auto member) { copyField(from.*member, to.*member, map); });
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static bool read(const Json& v, std::vector<T>& out, ReadContext& ctx) {
        if (!v.is_array()) return readFailed(ctx, "a list", v);
        // A fresh list makes the elements start from the defaults of T and not from what the field
        // held before.
        std::vector<T> items(v.size());
        bool ok = true;
        for (size_t i = 0; i < v.size(); ++i)
            ok = readField(v[i], items[i], ctx) && ok;
        // Stored even if an element failed, at the full length of the JSON list. Reading [1, "x",
        // 3] into integers stores 1, 0, 3 and returns false.
        out = std::move(items);
        return ok;
    }
    static Json write(const std::vector<T>& v) {
        Json j = Json::array();
        for (auto& x : v)
            j.push_back(writeField(x));
        return j;
    }
    static void copy(const std::vector<T>& from, std::vector<T>& to, const CloneMap& map) {
        to.resize(from.size());
        for (size_t i = 0; i < from.size(); ++i)
            copyField(from[i], to[i], map);
    }
};

template <class T, size_t N>
struct Codec<std::array<T, N>> {
    static bool read(const Json& v, std::array<T, N>& out, ReadContext& ctx) {
        // A list of another length is refused before any element is touched. After that, elements
        // are read straight into the target, so a later failure leaves the good ones changed.
        if (!v.is_array() || v.size() != N) return readFailed(ctx, "a list of the right length", v);
        bool ok = true;
        for (size_t i = 0; i < N; ++i)
            ok = readField(v[i], out[i], ctx) && ok;
        return ok;
    }
    static Json write(const std::array<T, N>& v) {
        Json j = Json::array();
        for (auto& x : v)
            j.push_back(writeField(x));
        return j;
    }
    static void copy(const std::array<T, N>& from, std::array<T, N>& to, const CloneMap& map) {
        for (size_t i = 0; i < N; ++i)
            copyField(from[i], to[i], map);
    }
};

/// The object or component a reference path names (the first component of type T on
/// the object), or null with an error.
Object* resolveReference(const Json& v, ReadContext& ctx, const std::type_info& type,
                         const std::function<Object*(GameObject&)>& pick);
Json referencePath(const Object* target);

template <class T>
struct Codec<Ref<T>> {
    static bool read(const Json& v, Ref<T>& out, ReadContext& ctx) {
        // JSON null clears the reference and counts as success, whereas a path that leads nowhere
        // is a failure and leaves the field unchanged.
        if (v.is_null()) return out = nullptr, true;
        // The object itself and its transform are taken directly; other types are searched among
        // its components. The result travels as Object*, and the cast back to T* below holds
        // because this function returned a T.
        Object* o = resolveReference(v, ctx, typeid(T), [](GameObject& g) -> Object* {
            if constexpr (std::is_same_v<T, GameObject>)
                return &g;
            else if constexpr (std::is_same_v<T, Transform>)
                return &g.transform();
            else
                return g.template getComponent<T>();
        });
        if (!o && !v.is_null()) return false;
        out = static_cast<T*>(o);
        return true;
    }
    static Json write(const Ref<T>& v) { return referencePath(v.get()); }
    static void copy(const Ref<T>& from, Ref<T>& to, const CloneMap& map) {
        // A target that was cloned too is replaced by its copy; any other target is kept. If a car
        // is cloned with its wheels, a wheel's reference to the car leads to the new car, while
        // its reference to a road outside the clone still leads to the same road.
        auto it = map.find(from.get());
        to = it != map.end() ? static_cast<T*>(it->second) : from.get();
    }
};

template <class T>
struct Codec<std::shared_ptr<T>> {
    static bool read(const Json& v, std::shared_ptr<T>& out, ReadContext& ctx) {
        if (v.is_null()) return out = nullptr, true;
        // Looked up at each read, so loaders must be registered before the first scene is read,
        // but not before the component types. typeid ignores const, so a pointer to const T uses
        // the loader of T.
        const AssetTypes::Entry* e = AssetTypes::find(typeid(T));
        if (!e) {
            ctx.error("no loader for this asset type");
            return false;
        }
        std::shared_ptr<void> p;
        if (v.is_string() && e->fromPath)
            p = e->fromPath(v.get<std::string>(), ctx);
        else if (v.is_object() && e->fromJson)
            p = e->fromJson(v, ctx);
        else
            return readFailed(ctx, "an asset path or object", v);
        if (!p) return false;
        // The type was erased to void, so this cast cannot be checked: a loader registered under T
        // must return a pointer made from a T.
        out = std::static_pointer_cast<T>(p);
        return true;
    }
    static Json write(const std::shared_ptr<T>& v) {
        if (!v) return nullptr;
        const AssetTypes::Entry* e = AssetTypes::find(typeid(T));
        return e && e->toJson ? e->toJson(v.get()) : Json();
    }
};

// ---- registration -------------------------------------------------------------------------

template <class T, class M>
FieldInfo makeField(const char* name, M T::*member) {
    FieldInfo f;
    f.name = name;
    // The member pointer is captured and the component type hidden behind Component&, so fields of
    // unlike types share one signature and fit in one vector.
    f.read = [member](Component& c, const Json& v, ReadContext& ctx) {
        return readField(v, static_cast<T&>(c).*member, ctx);
    };
    f.write = [member](const Component& c) { return writeField(static_cast<const T&>(c).*member); };
    f.copy = [member](const Component& from, Component& to, const CloneMap& map) {
        copyField(static_cast<const T&>(from).*member, static_cast<T&>(to).*member, map);
    };
    return f;
}

// Maps a parameter type to its argument kind and the way to fetch it. The primary template has no
// body, so registering a method with an unsupported parameter type does not compile.
template <class A>
struct ArgOf;
template <>
struct ArgOf<void> {
    static constexpr CallArg::Kind kind = CallArg::Kind::None;
};
template <>
struct ArgOf<int> {
    static constexpr CallArg::Kind kind = CallArg::Kind::Int;
    // A float argument is cut towards zero: 2.9 becomes 2 and -2.9 becomes -2. For other kinds i
    // is returned, which is 0 unless set.
    static int get(const CallArg& a) { return a.kind == CallArg::Kind::Float ? int(a.f) : a.i; }
};
template <>
struct ArgOf<float> {
    static constexpr CallArg::Kind kind = CallArg::Kind::Float;
    static float get(const CallArg& a) { return a.kind == CallArg::Kind::Int ? float(a.i) : a.f; }
};
template <>
struct ArgOf<bool> {
    static constexpr CallArg::Kind kind = CallArg::Kind::Bool;
    static bool get(const CallArg& a) { return a.b; }
};
template <>
struct ArgOf<std::string> {
    static constexpr CallArg::Kind kind = CallArg::Kind::String;
    static std::string get(const CallArg& a) { return a.s; }
};
template <>
struct ArgOf<GameObject*> {
    static constexpr CallArg::Kind kind = CallArg::Kind::Object;
    static GameObject* get(const CallArg& a) { return a.object.get(); }
};

// For methods without a parameter: the argument is ignored and a return value is dropped. The
// pointer type is non-const, so a const method matches neither overload.
template <class T, class R>
MethodInfo makeMethod(const char* name, R (T::*fn)()) {
    return {name, CallArg::Kind::None,
            [fn](Component& c, const CallArg&) { (static_cast<T&>(c).*fn)(); }};
}
template <class T, class R, class A>
MethodInfo makeMethod(const char* name, R (T::*fn)(A)) {
    using Plain = std::remove_cvref_t<A>;
    // Plain is the parameter type without const and reference, so const std::string& uses the
    // std::string entry. The temporary that get() returns lives until the call ends.
    return {name, ArgOf<Plain>::kind, [fn](Component& c, const CallArg& a) {
                (static_cast<T&>(c).*fn)(ArgOf<Plain>::get(a));
            }};
}

template <class T>
TypeInfo& registerComponentType(const char* name, const char* baseName) {
    TypeInfo& info = TypeRegistry::instance().entry(typeid(T));
    info.name = name;
    info.type = typeid(T);
    // Only the text is kept, because the order of static initialisation across source files is not
    // fixed and the base may register later. It must be spelled as in the base's own macro.
    if (baseName) info.baseName = baseName;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    TypeRegistry::instance().indexName(info);
    // Lets typeNameOf use this name in messages, such as the one for a missing component in
    // resolveReference.
    registerTypeName(typeid(T), name);
    return info;
}

}  // namespace eng

// Needs the variable info from the enclosing macro's lambda. Fields are appended without a check
// for duplicates, so a type should have just one REFLECT_FIELDS or REFLECT_DERIVED line. The
// member must be accessible from namespace scope.
#define FD_REFLECT_FIELD(T, f) info.fields.push_back(::eng::makeField<T>(#f, &T::f));
#define FD_REFLECT_METHOD(T, m) info.methods.push_back(::eng::makeMethod<T>(#m, &T::m));
// fn is the visitor parameter of reflectRecord. The member's name becomes the JSON key, so
// renaming a member changes the file format.
#define FD_REFLECT_RECORD_FIELD(T, f) fn(#f, &T::f);
#define FD_REFLECT_ENUM_VALUE(T, v) std::pair<const char*, T>{#v, T::v},

/// Registers a component type and its scene fields (in declaration order).
#define REFLECT_FIELDS(T, ...)                                                     \
    [[maybe_unused]] static const bool FD_CAT(fd_reflect_fields_, __LINE__) = [] { \
        [[maybe_unused]] auto& info = ::eng::registerComponentType<T>(#T, nullptr); \
        FD_FOR_EACH(FD_REFLECT_FIELD, T __VA_OPT__(, ) __VA_ARGS__)                \
        return true;                                                               \
    }();
/// Registers a component type that extends another registered component type.
#define REFLECT_DERIVED(T, Base, ...)                                               \
    [[maybe_unused]] static const bool FD_CAT(fd_reflect_derived_, __LINE__) = [] { \
        [[maybe_unused]] auto& info = ::eng::registerComponentType<T>(#T, #Base);  \
        FD_FOR_EACH(FD_REFLECT_FIELD, T __VA_OPT__(, ) __VA_ARGS__)                 \
        return true;                                                                \
    }();
/// Registers operations a scene event can call (no argument, or one int / float /
/// bool / string / GameObject* argument).
#define REFLECT_METHODS(T, ...)                                                     \
    [[maybe_unused]] static const bool FD_CAT(fd_reflect_methods_, __LINE__) = [] { \
        auto& info = ::eng::TypeRegistry::instance().entry(typeid(T));              \
        FD_FOR_EACH(FD_REFLECT_METHOD, T __VA_OPT__(, ) __VA_ARGS__)                \
        return true;                                                                \
    }();
/// Declares the fields of a plain record (in its header, in its namespace).
#define REFLECT_RECORD(T, ...)                                             \
    template <class F>                                                     \
    inline void reflectRecord(T*, F&& fn) {                                \
        FD_FOR_EACH(FD_REFLECT_RECORD_FIELD, T __VA_OPT__(, ) __VA_ARGS__) \
    }
/// Declares the names of an enumeration's values (in its header, in its namespace).
#define REFLECT_ENUM(T, ...)                                                   \
    inline const auto& reflectEnum(T*) {                                       \
        static const std::pair<const char*, T> table[] = {                     \
            FD_FOR_EACH(FD_REFLECT_ENUM_VALUE, T __VA_OPT__(, ) __VA_ARGS__)}; \
        return table;                                                          \
    }
