#pragma once
// The car of the start scene, chosen on the command line with `--car N`: the starting
// scene's object named "Player" that instances a car template ("Cars/...") instances the
// N-th template of assets/cars.json instead (0 the hatchback, 1 the off-roader, 2 the
// sports car). Applied once, when the engine's facilities are installed, by registering
// the patched scene under its own name. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/data/json.h"

namespace game {

class CarChoice {
  public:
    /// The car templates in their numbered order, from assets/cars.json.
    static eng::Result<std::vector<std::string>> templates();
    /// The scene document with the player's car template replaced; an error when the scene
    /// has no "Player" object instancing a car template.
    static eng::Result<eng::Json> withCar(const eng::Json& scene, const std::string& carTemplate);
};

}  // namespace game
