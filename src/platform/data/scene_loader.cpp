/*
 * Builds trees of game objects from JSON, clones live ones, and writes or sets fields by name. A
 * load has two passes inside one beginBuild()/endBuild() pair: build() creates objects and bare
 * components and queues their JSON, then setFields() fills the fields and applies template
 * overrides, so a reference may name an object that comes later in the file. Cloning takes the
 * same two steps, with a map from originals to copies in place of names. The queues point into the
 * JSON documents, which must therefore live until setFields() returns.
 */
#include "platform/data/scene_loader.h"

#include <deque>
#include <optional>

#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"

namespace eng {
namespace {

// Counts templates inside templates. Plain children pass the count on unchanged.
constexpr int kMaxTemplateDepth = 16;
// Objects below objects, templates included: deeper is no scene of ours, and walking such a
// chain (building it, updating world transforms) recurses.
constexpr int kMaxObjectDepth = 256;
// Objects one load may make: templates holding several copies of the next multiply.
constexpr size_t kMaxObjectsPerLoad = 250000;

// One file's objects: the top-level objects under the names the file gives them.
struct Scope {
    std::string file;
    // A list and not a map, since top-level objects may share a name; resolvePath() tries them in
    // file order.
    std::vector<std::pair<std::string, GameObject*>> tops;
};

// A component that exists but has no fields set yet. `json` points into a document and `scope`
// into the Builder, so an entry is valid only while both live. The path serves error messages.
struct PendingComponent {
    Component* component;
    const Json* json;
    Scope* scope;
    std::string objectPath;
};

// One entry of a "set" object. Its scope is that of the file holding the "set", not of the
// template, so a reference in the value is looked up among the outer file's names first.
struct PendingOverride {
    GameObject* instance;
    std::string key;
    const Json* value;
    Scope* scope;
};

// Carries one load from JSON nodes to filled fields. `scope_`, `objectPath_` and `field_` describe
// the spot being worked on: where() prints them and resolvePath() searches the scope, so code that
// moves to another spot, or comes back from a nested build, has to set them again.
class Builder final : public ReadContext {
  public:
    Builder(Engine& e, LoadReport& r) : engine_(e), report_(r) {}

    // Searches the file being read before the running scene, so two instances of one template each
    // find their own parts. "Canvas/Panel/Ok" splits into "Canvas" and "Panel/Ok"; when one object
    // of the first name has no such child, the next of that name is tried.
    GameObject* resolvePath(std::string_view path) override {
        const size_t slash = path.find('/');
        const std::string_view top = path.substr(0, slash);
        const std::string_view rest =
            slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (scope_) {
            for (auto& [name, obj] : scope_->tops) {
                if (name != top) continue;
                if (rest.empty()) return obj;
                if (Transform* t = obj->transform().find(rest)) return &t->gameObject();
            }
        }
        // Anything else in the running scene, inactive objects included.
        for (GameObject* root : engine_.rootObjects()) {
            if (root->name() != top) continue;
            if (rest.empty()) return root;
            if (Transform* t = root->transform().find(rest)) return &t->gameObject();
        }
        return nullptr;
    }
    void error(const std::string& m) override {
        ++report_.errors;
        log::error("{}: {}", where(), m);
    }
    void warning(const std::string& m) override {
        ++report_.warnings;
        log::warn("{}: {}", where(), m);
    }
    // Joins file, object path and field with ": " and leaves out the ones that are empty.
    std::string where() const override {
        std::string w = scope_ ? scope_->file : std::string("?");
        if (!objectPath_.empty()) w += ": " + objectPath_;
        if (!field_.empty()) w += ": " + field_;
        return w;
    }

    Scope* newScope(std::string file) {
        scopes_.push_back({std::move(file), {}});
        return &scopes_.back();
    }

    // Makes the object of one node and, through applyObjectKeys(), everything below it. `depth`
    // counts templates and `top` says whether the object goes into the file's name list. Null
    // means that the node gave no object; the reason has been logged, and callers go on with the
    // siblings.
    GameObject* build(const Json& node, Transform* parent, Scope* scope,
                      const std::string& parentPath, int depth, bool top) {
        scope_ = scope;
        field_.clear();
        // Bounded by depth and by count, each reported once per load with where it struck.
        if (nesting_ >= kMaxObjectDepth || built_ >= kMaxObjectsPerLoad) {
            objectPath_ = parentPath;
            const bool deep = nesting_ >= kMaxObjectDepth;
            bool& reported = deep ? reportedDeep_ : reportedMany_;
            if (!reported)
                error(deep ? "objects nest more than " + std::to_string(kMaxObjectDepth) +
                                 " deep; the deeper ones are left out"
                           : "more than " + std::to_string(kMaxObjectsPerLoad) +
                                 " objects in one load; the rest are left out");
            reported = true;
            return nullptr;
        }
        // Counts down again on each of the return paths below. A template instance takes two
        // levels, one for its node and one for the template root built from it.
        struct Nest {
            int& n;
            explicit Nest(int& v) : n(++v) {}
            ~Nest() { --n; }
        } nest(nesting_);
        if (!node.is_object()) {
            objectPath_ = parentPath;
            error("an object node must be a JSON object, found " + jsonTypeName(node));
            return nullptr;
        }
        // Stands when the node has no name. A name of the wrong type is reported, and the object
        // is still built under this one.
        std::string name = "GameObject";
        if (auto it = node.find("name"); it != node.end()) {
            if (it->is_string())
                name = it->get<std::string>();
            else {
                objectPath_ = parentPath;
                error("\"name\" must be a string");
            }
        }
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        objectPath_ = path;

        GameObject* obj = nullptr;
        if (auto it = node.find("template"); it != node.end()) {
            if (!it->is_string()) {
                error("\"template\" must be a resource path string");
                return nullptr;
            }
            if (depth >= kMaxTemplateDepth) {
                error("templates nest too deeply (a template that contains itself?)");
                return nullptr;
            }
            const std::string tpath = it->get<std::string>();
            auto doc = Resources::resourceJson(tpath);
            if (!doc) {
                error("template \"" + tpath + "\": " + doc.error());
                return nullptr;
            }
            // The queues will point into this document after `doc` is gone, and the resource cache
            // may be cleared meanwhile, so the Builder holds a share of its own.
            docs_.push_back(doc.value());
            Scope* inner = newScope("Resources/" + tpath + ".json");
            const Json& root = *doc.value();
            // The template starts with an empty path and its own scope, so messages from inside it
            // name the template's file and paths within it.
            obj = build(root, parent, inner, "", depth + 1, true);
            // The nested build moved both to a spot inside the template; what follows concerns
            // this node again.
            scope_ = scope;
            objectPath_ = path;
            if (!obj) return nullptr;
            // Without a "name" key the instance keeps the name from its template.
            if (node.contains("name")) obj->setName(name);
        } else {
            obj = &engine_.createObject(name, parent);
            ++built_;
        }
        // The root of a template is listed in its own file's scope and, if the instance is itself
        // top-level, in the outer file's as well.
        if (top) scope->tops.emplace_back(name, obj);
        // On an instance these keys come on top of the template's: a "position" here replaces the
        // one set there, while "components" and "children" add to what is already present.
        applyObjectKeys(*obj, node, scope, path, depth);
        return obj;
    }

    void applyObjectKeys(GameObject& obj, const Json& node, Scope* scope, const std::string& path,
                         int depth) {
        // A fixed order (the JSON object's own is alphabetical): the object's own
        // components come before its children's, so callbacks run parents first.
        static const char* const kKeys[] = {"tag",        "layer",    "active",
                                            "position",   "rotation", "scale",
                                            "components", "children", "set"};
        // A pass of its own, because the loop below asks only for known keys and would skip a
        // misspelt one without a word. The known keys still take effect.
        for (auto it = node.begin(); it != node.end(); ++it) {
            const std::string& key = it.key();
            if (key == "name" || key == "template") continue;
            bool known = false;
            for (const char* k : kKeys)
                known = known || key == k;
            if (!known) {
                scope_ = scope;
                objectPath_ = path;
                field_ = key;
                error("unknown key \"" + key + "\"");
            }
        }
        for (const char* key : kKeys) {
            auto it = node.find(key);
            if (it == node.end()) continue;
            const Json& v = *it;
            // Set anew for each key, since building the children moves all three to the last
            // child.
            scope_ = scope;
            objectPath_ = path;
            field_ = key;
            const std::string_view k = key;
            if (k == "tag") {
                if (v.is_string())
                    obj.setTag(v.get<std::string>());
                else
                    error("\"tag\" must be a string");
            } else if (k == "layer") {
                if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < 32)
                    obj.setLayer(v.get<int>());
                else
                    error("\"layer\" must be an integer 0..31");
            } else if (k == "active") {
                if (v.is_boolean())
                    obj.setActive(v.get<bool>());
                else
                    error("\"active\" must be a boolean");
            } else if (k == "position") {
                // Read into a temporary, so a value that fails to read leaves the object's
                // position alone. Rotation and scale work the same way.
                Vec3 p;
                if (readField(v, p, *this)) obj.transform().setLocalPosition(p);
            } else if (k == "rotation") {
                Quat q;
                if (readField(v, q, *this)) obj.transform().setLocalRotation(q);
            } else if (k == "scale") {
                Vec3 s;
                if (readField(v, s, *this)) obj.transform().setLocalScale(s);
            } else if (k == "components") {
                if (!v.is_array()) {
                    error("\"components\" must be a list");
                    continue;
                }
                for (auto& c : v)
                    addComponent(obj, c, scope, path);
            } else if (k == "children") {
                if (!v.is_array()) {
                    error("\"children\" must be a list");
                    continue;
                }
                // Children belong to the same file, so scope and template depth pass through
                // unchanged. They are not top-level: a path reaches them through their parent.
                for (auto& child : v)
                    build(child, &obj.transform(), scope, path, depth, false);
            } else if (k == "set") {
                if (!v.is_object() || !node.contains("template")) {
                    error("\"set\" must be an object of overrides on a template instance");
                    continue;
                }
                // Only queued here. The template's components exist by now but their fields are
                // still to be filled, which would overwrite a value set at this point.
                for (auto o = v.begin(); o != v.end(); ++o)
                    overrides_.push_back({&obj, o.key(), &o.value(), scope});
            }
        }
        field_.clear();
    }

    void addComponent(GameObject& obj, const Json& c, Scope* scope, const std::string& path) {
        field_.clear();
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            error("a component must be an object with a \"type\" string");
            return;
        }
        const std::string type = c["type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::instance().find(type);
        // A type registered without a `create` function cannot be made from a file and is reported
        // like an unknown one.
        if (!info || !info->create) {
            field_ = type;
            error("unknown component type \"" + type + "\"");
            return;
        }
        Component& comp = obj.addComponent(info->create());
        pending_.push_back({&comp, &c, scope, path});
    }

    // Must run after the last build() call, when the objects that references may name exist.
    // Components are filled in order of creation, and overrides come after all of them.
    void setFields() {
        for (auto& p : pending_) {
            scope_ = p.scope;
            objectPath_ = p.objectPath;
            const TypeInfo* info = TypeRegistry::instance().of(*p.component);
            for (auto it = p.json->begin(); it != p.json->end(); ++it) {
                if (it.key() == "type") continue;
                field_ = info->name + "." + it.key();
                // Goes through setEnabled() and is matched before the field lookup, so a
                // registered field of this name could not be reached from a file.
                if (it.key() == "enabled") {
                    if (it->is_boolean())
                        p.component->setEnabled(it->get<bool>());
                    else
                        error("\"enabled\" must be a boolean");
                    continue;
                }
                const FieldInfo* f = info->field(it.key());
                if (!f) {
                    error("unknown field");
                    continue;
                }
                // The result is not looked at, so a field that fails to read does not keep the
                // later ones from being set.
                f->read(*p.component, it.value(), *this);
            }
        }
        // In queue order the outer file wins: a template's own "set" entries were queued while it
        // was being built, before those of the node that uses it. If the template sets a field to
        // 1 and the scene sets it to 2, it ends as 2.
        for (auto& o : overrides_) {
            scope_ = o.scope;
            objectPath_ = o.instance->path();
            field_ = o.key;
            applyOverride(*o.instance, o.key, *o.value);
        }
        field_.clear();
    }

    void applyOverride(GameObject& instance, const std::string& key, const Json& value) {
        // The last slash is split off before the dot is looked for, so dots in child names do no
        // harm. "Panel/Title/Text.color" means child "Panel/Title", type "Text", field "color";
        // without a slash the target is the instance itself.
        const size_t slash = key.rfind('/');
        GameObject* target = &instance;
        std::string typeField = key;
        if (slash != std::string::npos) {
            Transform* t = instance.transform().find(std::string_view(key).substr(0, slash));
            if (!t) {
                error("no child \"" + key.substr(0, slash) + "\" below the instance");
                return;
            }
            target = &t->gameObject();
            typeField = key.substr(slash + 1);
        }
        const size_t dot = typeField.find('.');
        if (dot == std::string::npos) {
            error("an override key is \"child/path/Type.field\"");
            return;
        }
        const std::string type = typeField.substr(0, dot), fieldName = typeField.substr(dot + 1);
        // Compares the exact type name, while findField() accepts base types as well. The first
        // component that matches takes the value.
        for (auto& c : target->components()) {
            const TypeInfo* info = TypeRegistry::instance().of(*c);
            if (!info || info->name != type) continue;
            if (fieldName == "enabled") {
                if (value.is_boolean())
                    c->setEnabled(value.get<bool>());
                else
                    error("\"enabled\" must be a boolean");
                return;
            }
            const FieldInfo* f = info->field(fieldName);
            if (!f) {
                error("unknown field");
                return;
            }
            f->read(*c, value, *this);
            return;
        }
        error("no component " + type + " on " + target->path());
    }

  private:
    Engine& engine_;
    LoadReport& report_;
    // A deque because the queues keep pointers to its elements: push_back() leaves those valid,
    // while a growing vector would move them.
    std::deque<Scope> scopes_;
    std::vector<PendingComponent> pending_;
    std::vector<PendingOverride> overrides_;
    std::vector<std::shared_ptr<const Json>> docs_;  // keeps template documents alive
    // Null until the first build(); where() then prints "?" for the file.
    Scope* scope_ = nullptr;
    std::string objectPath_;
    std::string field_;
    int nesting_ = 0;     // objects being built above the current one
    size_t built_ = 0;    // objects made by this load
    bool reportedDeep_ = false, reportedMany_ = false;
};

}  // namespace

LoadReport SceneLoader::loadScene(Engine& engine, const Json& document,
                                  const std::string& fileName) {
    LoadReport report;
    Builder b(engine, report);
    Scope* scope = b.newScope(fileName);
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array()) {
        ++report.errors;
        log::error("{}: a scene file is an object with an \"objects\" list", fileName);
        return report;
    }
    // The shape check above returns before this point, so the call is always matched by the
    // endBuild() below.
    engine.beginBuild();
    for (auto& node : document["objects"])
        if (GameObject* o = b.build(node, nullptr, scope, "", 0, true)) report.roots.push_back(o);
    b.setFields();
    engine.endBuild();
    return report;
}

LoadReport SceneLoader::instantiate(Engine& engine, const Json& node, const std::string& fileName,
                                    Transform* parent, const Vec3* position, const Quat* rotation) {
    LoadReport report;
    Builder b(engine, report);
    Scope* scope = b.newScope(fileName);
    engine.beginBuild();
    GameObject* o = b.build(node, parent, scope, "", 0, true);
    // Comes after build(), which has applied the node's own local pose. A pose given by the caller
    // replaces it, and a null pointer leaves it standing.
    if (o) {
        // The pose given at instantiation is in world space, like a spawn point.
        if (position) o->transform().setPosition(*position);
        if (rotation) o->transform().setRotation(*rotation);
        report.roots.push_back(o);
    }
    // Without an object the queues are empty and this does nothing, but endBuild() must still
    // close the build.
    b.setFields();
    engine.endBuild();
    return report;
}

GameObject* instantiateTemplate(Engine& engine, std::string_view resourcePath, Transform* parent,
                                const Vec3* position, const Quat* rotation) {
    auto doc = Resources::resourceJson(resourcePath);
    if (!doc) {
        log::error("template \"{}\": {}", resourcePath, doc.error());
        return nullptr;
    }
    auto keep = doc.value();
    LoadReport r =
        SceneLoader::instantiate(engine, *keep, "Resources/" + std::string(resourcePath) + ".json",
                                 parent, position, rotation);
    // Null means that the root object was not built. Errors in single fields still give an object,
    // and since the report is dropped here they show up only in the log.
    return r.roots.empty() ? nullptr : r.roots.front();
}

// ---- clone ----------------------------------------------------------------------------------

namespace {
// First pass of a clone: creates the whole tree and records each original with its copy. Component
// fields wait until the last copy exists, because one may refer to an object further on. `pairs`
// hands the components to the second pass in order of creation.
void cloneStructure(Engine& engine, GameObject& src, Transform* parent, CloneMap& map,
                    std::vector<std::pair<const Component*, Component*>>& pairs) {
    GameObject& dst = engine.createObject(src.name(), parent);
    map[&src] = &dst;
    // The transform comes with createObject(), so it is mapped here by hand and skipped in the
    // component loop.
    map[&src.transform()] = &dst.transform();
    dst.setTag(src.tag());
    dst.setLayer(src.layer());
    dst.transform().setLocalPosition(src.transform().localPosition());
    dst.transform().setLocalRotation(src.transform().localRotation());
    dst.transform().setLocalScale(src.transform().localScale());
    for (auto& c : src.components()) {
        if (c.get() == &src.transform() || c->isBeingDestroyed()) continue;
        const TypeInfo* info = TypeRegistry::instance().of(*c);
        if (!info || !info->create) {
            log::warn("clone of {}: component {} is not registered and is left out", src.path(),
                      c->typeName());
            continue;
        }
        Component& copy = dst.addComponent(info->create());
        map[c.get()] = &copy;
        pairs.emplace_back(c.get(), &copy);
    }
    for (Transform* ch : src.transform().children())
        if (!ch->gameObject().isBeingDestroyed())
            cloneStructure(engine, ch->gameObject(), &dst.transform(), map, pairs);
    dst.setActive(src.activeSelf());
}
}  // namespace

GameObject* cloneObject(Engine& engine, GameObject& original, Transform* parent) {
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    engine.beginBuild();
    cloneStructure(engine, original, parent, map, pairs);
    GameObject* root = static_cast<GameObject*>(map[&original]);
    // The local pose copied so far is relative to the original's parent, which a clone at the
    // scene root does not have, so the world pose is taken instead. Under an unturned, unscaled
    // parent at x 10, an original at local x 2 gives a clone at x 12. With a parent given, the
    // local pose stands.
    if (!parent) {
        root->transform().setPosition(original.transform().position());
        root->transform().setRotation(original.transform().rotation());
    }
    // Second pass: the map lets fields that refer into the original tree be pointed at the copies.
    for (auto& [from, to] : pairs) {
        const TypeInfo* info = TypeRegistry::instance().of(*from);
        for (const FieldInfo* f : info->allFields())
            f->copy(*from, *to, map);
        to->setEnabled(from->enabled());
    }
    engine.endBuild();
    return root;
}

// ---- writing and field paths ---------------------------------------------------------------

Json writeObject(const GameObject& o) {
    // The keys are the ones build() reads. Use of a template is not kept: an instance comes out as
    // plain objects with their present values.
    Json j = {
        {"name", o.name()}, {"tag", o.tag()}, {"layer", o.layer()}, {"active", o.activeSelf()}};
    j["position"] = writeField(o.transform().localPosition());
    j["rotation"] = writeField(o.transform().localRotation());
    j["scale"] = writeField(o.transform().localScale());
    Json comps = Json::array();
    for (auto& c : o.components()) {
        // Already written above as position, rotation and scale.
        if (c.get() == &o.transform()) continue;
        const TypeInfo* info = TypeRegistry::instance().of(*c);
        if (!info) continue;
        Json cj = {{"type", info->name}};
        // Written only when false, as a component without the key is left as it was created.
        if (!c->enabled()) cj["enabled"] = false;
        for (const FieldInfo* f : info->allFields())
            cj[f->name] = f->write(*c);
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    Json kids = Json::array();
    for (Transform* ch : o.transform().children())
        kids.push_back(writeObject(ch->gameObject()));
    j["children"] = std::move(kids);
    return j;
}

namespace {
// The read context for one field set outside a load. There is no file scope, so paths are looked
// up among the engine's root objects only, and `where_` is the caller's own label for messages.
class FieldContext final : public ReadContext {
  public:
    FieldContext(Engine& e, std::string where) : engine_(e), where_(std::move(where)) {}
    GameObject* resolvePath(std::string_view path) override {
        const size_t slash = path.find('/');
        const std::string_view top = path.substr(0, slash);
        for (GameObject* root : engine_.rootObjects()) {
            if (root->name() != top) continue;
            if (slash == std::string_view::npos) return root;
            if (Transform* t = root->transform().find(path.substr(slash + 1)))
                return &t->gameObject();
        }
        return nullptr;
    }
    void error(const std::string& m) override {
        ok = false;
        log::error("{}: {}", where_, m);
    }
    void warning(const std::string& m) override { log::warn("{}: {}", where_, m); }
    std::string where() const override { return where_; }
    bool ok = true;

  private:
    Engine& engine_;
    std::string where_;
};

// Splits "Type.field" at the first dot and takes the first component whose type or base type has
// that name. A null component means no dot or no such component; a component with a null field
// means that its type lacks the field. setFieldByPath() picks its message by this difference.
std::pair<Component*, const FieldInfo*> findField(const GameObject& object,
                                                  std::string_view typeDotField) {
    const size_t dot = typeDotField.find('.');
    if (dot == std::string_view::npos) return {nullptr, nullptr};
    const std::string_view type = typeDotField.substr(0, dot), field = typeDotField.substr(dot + 1);
    for (auto& c : object.components()) {
        const TypeInfo* info = TypeRegistry::instance().of(*c);
        if (!info) continue;
        bool matches = false;
        for (const TypeInfo* t = info; t && !matches; t = t->base())
            matches = t->name == type;
        if (!matches) continue;
        return {c.get(), info->field(field)};
    }
    return {nullptr, nullptr};
}
}  // namespace

bool setFieldByPath(GameObject& object, std::string_view typeDotField, const Json& value,
                    const std::string& where) {
    auto [c, f] = findField(object, typeDotField);
    if (!c) {
        log::error("{}: no component for {} on {}", where, typeDotField, object.path());
        return false;
    }
    if (!f) {
        log::error("{}: unknown field {}", where, typeDotField);
        return false;
    }
    FieldContext ctx(object.engine(), where);
    // Both are needed: a reader may report an error through the context and still return true.
    return f->read(*c, value, ctx) && ctx.ok;
}

// Gives nullopt for an unknown component and an unknown field alike and logs nothing, unlike the
// setter.
std::optional<Json> getFieldByPath(const GameObject& object, std::string_view typeDotField) {
    auto [c, f] = findField(object, typeDotField);
    if (!c || !f) return std::nullopt;
    return f->write(*c);
}

}  // namespace eng
