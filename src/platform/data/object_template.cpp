/*
 * Makes object templates from resource files or inline JSON nodes and builds objects from them
 * through SceneLoader. At static initialisation it registers how to load a template by path, read
 * one from a node and write one back; fromPath does the path load for direct callers.
 */
#include "platform/data/object_template.h"

#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/data/scene_loader.h"

namespace eng {
namespace {

// Exists only for its initialiser, which registers the type before main code asks for it.
[[maybe_unused]] const bool kRegistered = [] {
    AssetTypes::add(
        typeid(ObjectTemplate),
        {[](const std::string& path, ReadContext& ctx) -> std::shared_ptr<void> {
             auto doc = Resources::resourceJson(path);
             if (!doc) {
                 ctx.error("template \"" + path + "\": " + doc.error());
                 return nullptr;
             }
             if (!doc.value()->is_object()) {
                 ctx.error("template \"" + path + "\" is not an object node");
                 return nullptr;
             }
             return std::make_shared<ObjectTemplate>("Resources/" + path + ".json", path,
                                                     doc.value());
         },
         [](const Json& v, ReadContext& ctx) -> std::shared_ptr<void> {
             if (!v.is_object()) {
                 ctx.error("a template is a resource path or an object node");
                 return nullptr;
             }
             // The empty path marks an inline template, and the node is copied so that it outlives
             // the document it was read from.
             return std::make_shared<ObjectTemplate>(ctx.where(), std::string(),
                                                     std::make_shared<Json>(v));
         },
         [](const void* p) -> Json {
             auto* t = static_cast<const ObjectTemplate*>(p);
             // A template loaded by path is written as that path, an inline one as its whole node.
             if (!t->path().empty()) return t->path();
             return t->node();
         }});
    return true;
}();

}  // namespace

// Applies the same checks as the registered loader, but reports to the log as there is no
// ReadContext; failure gives null.
std::shared_ptr<ObjectTemplate> ObjectTemplate::fromPath(const std::string& path) {
    auto doc = Resources::resourceJson(path);
    if (!doc || !doc.value()->is_object()) {
        log::error("template \"{}\": {}", path, doc ? "not an object node" : doc.error());
        return nullptr;
    }
    return std::make_shared<ObjectTemplate>("Resources/" + path + ".json", path, doc.value());
}

GameObject* ObjectTemplate::instantiate(Engine& engine, const Vec3* position, const Quat* rotation,
                                        Transform* parent) const {
    LoadReport r = SceneLoader::instantiate(engine, *node_, source_, parent, position, rotation);
    // Only the first root is returned, or null when the loader made none.
    return r.roots.empty() ? nullptr : r.roots.front();
}

}  // namespace eng
