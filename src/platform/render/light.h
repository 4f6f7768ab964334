#pragma once
// A light of the scene. Directional lights shine along their object's forward (z) and the
// brightest one casts the shadow map; point lights fall off to nothing at `range`; spot
// lights (headlights) are point lights limited to a cone of `spotAngle` degrees about
// forward. `enabled` (the component flag) switches a light; intensity 0 leaves it on but dark.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/reflect.h"

namespace eng {

enum class LightType { Directional, Point, Spot };
REFLECT_ENUM(LightType, Directional, Point, Spot)

class Light : public Component {
  public:
    LightType lightType = LightType::Point;  ///< ("type" names the component in scene files)
    Color color{1, 1, 1, 1};
    float intensity = 1;   ///< multiplies colour; 0 = dark
    float range = 10;      ///< metres (point and spot)
    float spotAngle = 30;  ///< full cone angle in degrees (spot)
    bool shadows = false;  ///< directional only: casts the scene's shadow map

    void onEnable() override;
    void onDisable() override;
};

}  // namespace eng
