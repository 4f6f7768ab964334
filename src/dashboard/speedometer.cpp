/*
 * Copies the car's speed and gear to the needle and the two texts each frame; each of the three
 * outputs is optional.
 */
#include "dashboard/speedometer.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/ui/text.h"
#include "vehicle/car_system.h"

namespace game {

REFLECT_FIELDS(Speedometer, SpeedText, GearText, SpeedArrow)

namespace {
constexpr float kKphPerDegree = 2.08f;
}

std::string Speedometer::speedLabel(float kph) {
    // Whole km/h, a half away from zero; a speed that is not a number reads 0.
    if (!std::isfinite(kph) || std::abs(kph) > 1e9f) return "0";
    // The limit of 1e9 above keeps the rounded value inside a 32-bit long, whose maximum is
    // 2147483647.
    return fmt::format("{}", std::lround(kph));
}

// The order matters: a failed run reads "P" whatever gear the car is in.
std::string Speedometer::gearLabel(int gear, bool gameOver) {
    if (gameOver) return "P";
    if (gear == 0) return "N";
    if (gear < 0) return "R";
    return fmt::format("{}", gear);
}

void Speedometer::onFrame() {
    // The search repeats each frame until a car turns up, so one that appears late is still found.
    if (!car_) car_ = engine().findFirst<CarSystem>();
    CarSystem* car = car_.get();
    if (!car) return;
    kph = car->kph;
    // At 104 km/h the angle is -50 degrees. A speed that is not finite gives no angle, so the
    // needle stays where it was.
    if (SpeedArrow && std::isfinite(kph))
        SpeedArrow->transform().setRotation(eng::eulerToQuat({0, 0, kph / -kKphPerDegree}));
    if (GearText) GearText->text = gearLabel(car->CurrentGear, car->GameOver);
    if (SpeedText) SpeedText->text = speedLabel(kph);
}

}  // namespace game
