/*
 * Polls the named buttons each frame and turns them into changes of headlight intensity and engine
 * or horn sounds. Sounds go by name to the shared AudioManager, while the running engine sound is
 * an AudioSource of its own that a sequence starts or stops after a short wait. The light mode,
 * the full-beam flag and the engine switch are separate states, but the light controls all write
 * the same intensity, so the last one used decides what is seen.
 */
#include "dashboard/dashboard_input.h"

#include "audiofx/audio_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/light.h"
#include "vehicle/car_system.h"

namespace game {

REFLECT_FIELDS(DashboardInput, Lights, EngineSound, EngineOnOff, carSystem)
REFLECT_METHODS(DashboardInput, LightsSwitch, HighBeemSwitch, EngineSwitch)

namespace {
constexpr double kStartUpSeconds = 0.45;
constexpr double kShutDownSeconds = 0.25;

// Without an AudioManager the call does nothing, so the controls also work in a scene that has
// none.
void sound(const char* name, bool play) {
    auto* sounds = AudioManager::audioManager.get();
    if (!sounds) return;
    if (play)
        sounds->PlaySound(name);
    else
        sounds->StopSound(name);
}
}  // namespace

void DashboardInput::onStart() {
    auto* car = gameObject().getComponent<CarSystem>();
    // A value of 1 makes the first switch a start. With no car beside this component, or with its
    // EngineState already set, the first switch is a stop.
    Engine = car && !car->EngineState ? 1 : 0;
}

void DashboardInput::onFrame() {
    if (eng::Input::getButtonDown("Light")) {
        LightsSwitch();
        LightMode += 1;
    }
    if (eng::Input::getButtonDown("HighBeemFlash")) setIntensity(2);
    if (eng::Input::getButtonUp("HighBeemFlash")) setIntensity(0);
    if (eng::Input::getButtonDown("Horn")) sound("Horn", true);
    if (eng::Input::getButtonUp("Horn")) sound("Horn", false);
    if (eng::Input::getButtonDown("Engine")) {
        EngineSwitch();
        eng::log::info("EngineSwitched");
    }
}

void DashboardInput::setIntensity(float intensity) {
    for (auto& l : Lights)
        if (l) l->intensity = intensity;
}

void DashboardInput::LightsSwitch() {
    // Mode 2 goes to -1 because the "Light" button adds one afterwards, which gives 0. Starting
    // from mode 1, three presses set 2, 0 and 1, and the mode is 1 again.
    switch (LightMode) {
        case 0:
            setIntensity(1);
            break;
        case 1:
            setIntensity(2);
            break;
        case 2:
            setIntensity(0);
            LightMode = -1;
            break;
        default:
            break;
    }
}

void DashboardInput::HighBeemSwitch() {
    setIntensity(HighBeemLight == 1 ? 0.0f : 2.0f);
    // Each call flips the switch, so a dashboard button turns the full beam on and off.
    HighBeemLight = HighBeemLight == 1 ? 0 : 1;
}

// The switch state flips at once, while the running sound and EngineOnOff follow when the
// sequence's wait is over.
void DashboardInput::EngineSwitch() {
    if (Engine == 1) {
        sound("EngineStartUp", true);
        startSequence(EngineStartUp());
        Engine = 0;
    } else if (Engine == 0) {
        sound("EngineStop", true);
        startSequence(EngineShutDown());
        Engine = 1;
    }
}

eng::Sequence DashboardInput::EngineStartUp() {
    co_await eng::waitRealSeconds(kStartUpSeconds);
    if (EngineSound) EngineSound->play();
    EngineOnOff = true;
}

eng::Sequence DashboardInput::EngineShutDown() {
    co_await eng::waitRealSeconds(kShutDownSeconds);
    if (EngineSound) EngineSound->stop();
    EngineOnOff = false;
}

}  // namespace game
