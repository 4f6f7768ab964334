#pragma once
// The car chosen in the menu (preference "Car") drives in the levels: every scene read
// from a file whose "Player" object instances a car template ("Cars/...") instances the
// chosen car's template instead (the numbered list of assets/cars.json). Everything in a
// level (camera, HUD, touch controls) is wired to that one "Player" object, so the choice
// swaps what it is made from. Nothing changes while no car is stored, for a stored number
// outside the list (one warning), or for scenes without such an object. Installed as a
// filter of the scene manager; main thread only.
#include <memory>
#include <string>

#include "platform/data/json.h"

namespace game {

/// The scene document with the stored car in place of its "Player" car, or the document
/// itself when nothing is to change.
std::shared_ptr<const eng::Json> withChosenCar(const std::string& sceneName,
                                               std::shared_ptr<const eng::Json> document);

}  // namespace game
