#pragma once
// A clip of keyframed tracks, each on a property of an object below the animated root
// ("" is the root itself, "Panel/Icon" a descendant): "position", "rotation" (Euler
// degrees), "scale" (local), "color", "opacity" and "active". Values between keys are
// interpolated linearly; before the first key and after the last the end values hold.
// Clips are JSON assets under assets/animations/ (or inline objects):
//
//   {"length": 0.5, "loop": false,
//    "tracks": [{"path": "Card", "property": "scale", "keys": [[0, 0, 0, 0], [0.5, 1, 1, 1]]}]}
//
// Which components a "color" or "opacity" track drives is open: the renderer binds mesh
// and sprite renderers, and other facilities (the UI) add their own with
// AnimationBindings::add. Main thread only.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/json.h"

namespace eng {

class GameObject;
class ReadContext;

struct AnimationKey {
    float time = 0;
    std::array<float, 4> value{};
};

struct AnimationTrack {
    std::string path;      ///< below the animated root; "" = the root
    std::string property;  ///< "position", "rotation", "scale", "color", "opacity", "active"
    int components = 1;    ///< values per key: 3 for vectors, 4 for colours, 1 otherwise
    std::vector<AnimationKey> keys;
    std::array<float, 4> sample(float t) const;
};

class AnimationClip {
  public:
    std::string name;
    float length = 1;  ///< seconds
    bool loop = false;
    std::vector<AnimationTrack> tracks;

    /// Poses `root`'s tracks at `t` seconds.
    void apply(GameObject& root, float t) const;

    static std::shared_ptr<AnimationClip> fromJson(const Json& value, ReadContext& ctx);
    /// A clip file under assets/ ("animations/Notification", ".json" optional), shared by path.
    static std::shared_ptr<AnimationClip> load(const std::string& path, ReadContext& ctx);
};

/// Appliers of animated properties. Every applier of a property is offered each sample;
/// each acts if the object carries the component it drives.
class AnimationBindings {
  public:
    using Applier = std::function<void(GameObject& target, const std::array<float, 4>& value)>;
    static void add(const std::string& property, Applier applier);
    static bool known(const std::string& property);
    static void apply(const std::string& property, GameObject& target,
                      const std::array<float, 4>& value);
};

}  // namespace eng
