#pragma once
// DashboardInput: the car's dashboard controls, on the car object beside CarSystem. Each
// frame the named buttons "Light" (headlight modes: full 2, off 0, dipped 1, …),
// "HighBeemFlash" (full beam while held, dark when let go), "Horn" (the horn sounds while
// held) and "Engine" (the engine switch) act; the same operations can be bound to scene
// controls. The engine switch plays "EngineStartUp" or "EngineStop" and starts or stops the
// engine's running sound 0.45 s or 0.25 s later (real time); it leaves the car's drive
// alone. Main thread only.
#include <vector>

#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace eng {
class AudioSource;
class Light;
}  // namespace eng

namespace game {

class CarSystem;

class DashboardInput : public eng::Component {
  public:
    std::vector<eng::Ref<eng::Light>> Lights;  ///< the headlights, all set alike
    eng::Ref<eng::AudioSource> EngineSound;    ///< the engine's running sound
    bool EngineOnOff = false;                  ///< the running sound is on (after a switch)
    eng::Ref<CarSystem> carSystem;

    /// Applies the intensity of the current headlight mode (0: 1, 1: 2, 2: 0 and the mode
    /// goes to -1); the "Light" button then moves the mode on by one.
    void LightsSwitch();
    /// Full beam and dark in turn: intensity 0 while HighBeemLight is 1, 2 while it is 0.
    void HighBeemSwitch();
    /// Starts the engine when it counts as off, stops it when it counts as on.
    void EngineSwitch();

    int lightMode() const { return LightMode; }
    /// 1 when the next switch starts the engine, 0 when it stops it.
    int engineSwitchState() const { return Engine; }

    void onStart() override;
    void onFrame() override;

  private:
    void setIntensity(float intensity);
    eng::Sequence EngineStartUp();
    eng::Sequence EngineShutDown();

    int LightMode = 1;
    int HighBeemLight = 1;
    int Engine = 0;
};

}  // namespace game
