#pragma once
// ObjectTemplate: a stored scene object (with its components and children) that can be
// copied into the running scene any number of times — effect copies, spawned props.
// In scene files a template field is a resource path ("Effects/LightCrash", read from
// assets/Resources/Effects/LightCrash.json) or a node written in place:
//
//   "ParticleTemplate": "Effects/LightCrash"
//   "ParticleTemplate": {"name": "Puff", "components": [{"type": "ParticleSystem"}]}
//
// A path that does not exist or does not parse is an error at load and leaves the field
// null. The parsed node is shared by every copy. Main thread only.
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/data/json.h"

namespace eng {

class ObjectTemplate {
  public:
    /// `path` is the resource path it came from, empty for a node written in place.
    ObjectTemplate(std::string source, std::string path, std::shared_ptr<const Json> node)
        : source_(std::move(source)), path_(std::move(path)), node_(std::move(node)) {}

    /// Builds a copy like a template instance: at the world pose given (the node's own pose
    /// when null), as a child of `parent` or as a new root. Null when the node is bad (the
    /// loader reports why).
    GameObject* instantiate(Engine& engine, const Vec3* position = nullptr,
                            const Quat* rotation = nullptr, Transform* parent = nullptr) const;

    /// The resource path, or empty for a node written in place.
    const std::string& path() const { return path_; }
    const Json& node() const { return *node_; }

    /// The template of a resource path; null (with an error line) when it is missing.
    static std::shared_ptr<ObjectTemplate> fromPath(const std::string& path);

  private:
    std::string source_;  // file name for messages
    std::string path_;
    std::shared_ptr<const Json> node_;
};

}  // namespace eng
