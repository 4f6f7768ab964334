#pragma once
// Builds objects from scene and template JSON. A scene file is {"objects": [node...]};
// a template file is one node. A node:
//
//   {"name": "Car", "tag": "Player", "layer": 0, "active": true,
//    "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//    "components": [{"type": "CarSystem", "enabled": true, "maxTorque": 300}],
//    "children": [node...]}
//
// or an instance of a template, with its own name, pose, extra components and children,
// and field overrides by "child/path/Type.field" below the instance:
//
//   {"template": "Cars/Hatchback", "name": "Player", "position": [0, 1, 0],
//    "set": {"CarSystem.maxTorque": 350, "Wheel FL/WheelCollider.radius": 0.34}}
//
// References "#A/B" name objects from the top of the file that holds them (a template's
// top is its root); a path not found there is looked up among all objects of the running
// scene. Bad data is reported as "file: object path: Type.field: problem" and skipped;
// nothing crashes. Construction, fields, then onCreate/onEnable (component.h).
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/data/json.h"

namespace eng {

struct LoadReport {
    std::vector<GameObject*> roots;
    int errors = 0;
    int warnings = 0;
    bool ok() const { return errors == 0; }
};

class SceneLoader {
  public:
    /// Creates the objects of a scene document in the engine's current scene.
    static LoadReport loadScene(Engine& engine, const Json& document, const std::string& fileName);
    /// Creates one template node (or a template by resource path) under `parent`.
    static LoadReport instantiate(Engine& engine, const Json& node, const std::string& fileName,
                                  Transform* parent = nullptr, const Vec3* position = nullptr,
                                  const Quat* rotation = nullptr);
};

/// A template by resource path ("Levels/Level (3)"); null with an error when it is missing
/// or malformed.
GameObject* instantiateTemplate(Engine& engine, std::string_view resourcePath,
                                Transform* parent = nullptr, const Vec3* position = nullptr,
                                const Quat* rotation = nullptr);

/// Copies a live object and its subtree with the current field values of every registered
/// component; references into the subtree point to the copies. The copy is a new root
/// (or a child of `parent`) and is created like a template instance.
GameObject* cloneObject(Engine& engine, GameObject& original, Transform* parent = nullptr);

/// Writes an object's subtree as a template node (the reflection round trip).
Json writeObject(const GameObject& object);

/// Sets a reflected field by "Type.field" on a component of `object`, reading `value` like
/// a scene file does; errors are logged with `where`.
bool setFieldByPath(GameObject& object, std::string_view typeDotField, const Json& value,
                    const std::string& where);
/// The value of "Type.field" of a component of `object`, or null.
std::optional<Json> getFieldByPath(const GameObject& object, std::string_view typeDotField);

}  // namespace eng
