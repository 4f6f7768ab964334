/*
 * Swaps the player's car in the start scene when --car is given. The facility at the end drives
 * it: it checks the number against the list from templates(), picks the scene name, has withCar()
 * patch a copy of that scene and registers the copy. Failures are reported and return false;
 * without the option, a scene manager or a scene name it returns true and changes nothing.
 */
#include "vehicle/car_choice.h"

#include <cmath>

#include "platform/app/facility.h"
#include "platform/app/options.h"
#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "platform/data/scene_manager.h"

FD_OPTION("--car", "N", "drive car N in the start scene: 0 hatchback, 1 off-roader, 2 sports car")

namespace game {

eng::Result<std::vector<std::string>> CarChoice::templates() {
    auto doc = eng::Resources::json("cars.json");
    if (!doc) return eng::Result<std::vector<std::string>>::failure(doc.error());
    const eng::Json& list = *doc.value();
    std::vector<std::string> out;
    if (list.is_array())
        for (const auto& e : list)
            if (e.is_string()) out.push_back(e.get<std::string>());
    // Skipping a bad entry would shift the numbers of the cars after it, so one non-string among
    // three entries (2 != 3) rejects the whole list.
    if (out.empty() || out.size() != list.size())
        return eng::Result<std::vector<std::string>>::failure(
            "cars.json must be a list of car template paths");
    return out;
}

eng::Result<eng::Json> CarChoice::withCar(const eng::Json& scene, const std::string& carTemplate) {
    eng::Json out = scene;
    if (out.is_object() && out.contains("objects") && out["objects"].is_array()) {
        for (auto& node : out["objects"]) {
            if (!node.is_object() || node.value("name", "") != "Player") continue;
            const auto t = node.find("template");
            // rfind from position 0 matches only at the start, making this a prefix test.
            if (t == node.end() || !t->is_string() || t->get<std::string>().rfind("Cars/", 0) != 0)
                continue;
            *t = carTemplate;
            return out;
        }
    }
    return eng::Result<eng::Json>::failure(
        "the scene has no \"Player\" object made from a car template");
}

}  // namespace game

// After the scene manager (0), before anything loads the start scene.
FD_FACILITY("car-choice", 900, [](eng::Engine& e, const eng::Options& opt) {
    if (!opt.has("--car")) return true;
    const auto n = opt.number("--car", 0);
    auto cars = game::CarChoice::templates();
    if (!cars) {
        eng::log::error("--car: {}", cars.error());
        return false;
    }
    const auto& list = cars.value();
    // The order matters: n is tested before it is read, and the cast to size_t below needs a whole
    // number in range. With three cars, 2 passes while 3, -1 and 1.5 are refused.
    if (!n || *n < 0 || *n != std::floor(*n) || *n >= double(list.size())) {
        opt.refuse(fmt::format("--car takes a car number from 0 to {}", list.size() - 1));
        return false;
    }
    auto* scenes = eng::SceneManager::of(e);
    if (!scenes) return true;
    std::string name = opt.get("--scene");
    if (name.empty() && !scenes->buildList().empty()) name = scenes->buildList().front();
    if (name.empty()) return true;
    auto doc = eng::Resources::json("scenes/" + name + ".json");
    if (!doc) {
        eng::log::error("--car: scene \"{}\": {}", name, doc.error());
        return false;
    }
    auto patched = game::CarChoice::withCar(*doc.value(), list[size_t(*n)]);
    if (!patched) {
        eng::log::error("--car: scene \"{}\": {}", name, patched.error());
        return false;
    }
    scenes->addScene(name, std::move(patched.value()));
    return true;
})
