#pragma once
// A camera. Of the enabled cameras on active objects, the one with the highest `depth`
// draws the scene (ties: the first enabled); the UI draws over it. The camera looks along
// its object's forward (z) with up (y) up. Screen positions are pixels of the window's
// drawable area from the bottom-left corner, y up (headless: the --width × --height the
// window would have). Main thread only.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/reflect.h"

namespace eng {

enum class CameraClear {
    Sky,         ///< a vertical gradient from skyColor through horizonColor to groundColor
    SolidColor,  ///< backgroundColor
};

REFLECT_ENUM(CameraClear, Sky, SolidColor)

struct Ray {
    Vec3 origin;
    Vec3 direction;  ///< unit length
    Vec3 at(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  public:
    float fieldOfView = 60;  ///< vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    CameraClear clearFlags = CameraClear::Sky;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    Color skyColor{0.28f, 0.48f, 0.85f, 1};
    Color horizonColor{0.75f, 0.84f, 0.95f, 1};
    Color groundColor{0.42f, 0.42f, 0.4f, 1};
    /// Linear fog between these distances (metres); fogEnd <= fogStart turns it off.
    float fogStart = 150;
    float fogEnd = 600;

    /// The camera that draws the scene of `engine`, or null.
    static Camera* main(const Engine& engine);
    static Camera* main();

    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    /// The drawable size this camera projects to, in pixels.
    glm::ivec2 pixelSize() const;
    /// x, y in pixels from the bottom-left; z the distance in front of the camera in metres
    /// (negative behind it).
    Vec3 worldToScreenPoint(const Vec3& world) const;
    /// The ray from the camera through a pixel position (bottom-left origin).
    Ray screenPointToRay(const Vec2& pixel) const;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace eng
