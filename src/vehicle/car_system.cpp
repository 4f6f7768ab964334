#include "vehicle/car_system.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "audiofx/audio_manager.h"
#include "audiofx/particle_manager.h"
#include "audiofx/vibration.h"
#include "persistence/save_files.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "vehicle/car_input.h"
#include "vehicle/health.h"
#include "vehicle/object_follower.h"

namespace game {

REFLECT_FIELDS(CarSystem, maxTorque, brakeTorque, driveType, Wheels, health, DamagePopUp, Crashes,
               Gears, Audio, CenterOfMass, DriftPower, DriftFriction, MinimumFriction,
               lowSpeedAngle, highSpeedAngle, Senstivity, Magnitude, kph, CurrentGear, angle,
               torque, MaxSpeed, GearChangeSpeed, Health, DamageDefender, Vertical, Horizontal,
               EngineState, Handbraking, RealHandbrake, Forward, InputAllowed, MovementAllowed,
               GearChanged, HaveNitrous, InputFromTouch, NitrousAllowed, MainMenu, Brake,
               Accelerate, GameOver, handBrake, BodyPosition, BodyRotation, BrakeMaterial,
               ReverseMaterial, Brakelight, Brakelightnormal, Brakelightnormalnight, Reverselight,
               Reverselightnormal, Backfire, BackFireParticles, TiresSmokeParticles, Skidmarks,
               CarNumber, carInput)
REFLECT_METHODS(CarSystem, TireSmoke, Skidmark)

// DoBackFire is overloaded; scene events and animation events call the one-pop form.
[[maybe_unused]] static const bool kDoBackFireBound = [] {
    auto& info = eng::TypeRegistry::instance().entry(typeid(CarSystem));
    info.methods.push_back(eng::makeMethod<CarSystem>(
        "DoBackFire", static_cast<void (CarSystem::*)()>(&CarSystem::DoBackFire)));
    return true;
}();

namespace {

// Pause between two pops of one backfire burst, seconds of real time.
constexpr double kBackfireGap = 0.115;
// Half a period of the signal cycle, seconds of real time.
constexpr double kSignalHalf = 0.5;

// Named sounds of the sound registry; a scene without one plays nothing.
void playSound(const char* name) {
    if (auto* sounds = AudioManager::audioManager.get()) sounds->PlaySound(name);
}
void stopSound(const char* name) {
    if (auto* sounds = AudioManager::audioManager.get()) sounds->StopSound(name);
}

void playEffect(const char* name, const eng::Vec3& at) {
    if (auto* fx = ParticleManager::particleManager.get()) fx->Play(name, at);
}
void stopEffect(const char* name) {
    if (auto* fx = ParticleManager::particleManager.get()) fx->Stop(name);
}

// Things the car may touch without harm: the road, props it shoves aside, light clutter.
bool harmless(const eng::GameObject* struck) {
    return struck && (struck->compareTag("VeryLightObjects") || struck->compareTag("Obstacle") ||
                      struck->compareTag("Road"));
}

// What the car strikes: the other side's body, or a static collider on its own.
const eng::Object* struckOf(const eng::Contact& c) {
    if (c.otherRigidbody) return c.otherRigidbody;
    return c.otherCollider;
}

float localZ(const eng::WheelCollider& w) {
    return w.transform().localPosition().z;
}

}  // namespace

bool CarSystem::isSteered(const eng::WheelCollider& w) {
    return localZ(w) > 0;
}
bool CarSystem::isFront(const eng::WheelCollider& w) {
    return localZ(w) >= 0;
}
bool CarSystem::isRear(const eng::WheelCollider& w) {
    return localZ(w) < 0;
}

bool CarSystem::touchInput() const {
    return carInput && carInput->inputType == CarInput::InputType::Touch;
}

// ---- set-up ----------------------------------------------------------------------------

void CarSystem::onCreate() {
    Forward = true;
    GearChanged = true;
    HealthCheck();
}

void CarSystem::HealthCheck() {
    const int difficulty = SaveFiles::load(keys::save::Difficulty, 1);
    switch (difficulty) {
        case 0:
            Health = 200;
            break;
        case 1:
            Health = 100;
            break;
        case 2:
            Health = 50;
            break;
        case 3:
            Health = 10;
            break;
        default:
            break;  // an unknown difficulty keeps the designer's hit points
    }
    if (health && health->HealthSlider) health->HealthSlider->setValue(Health);
}

void CarSystem::onStart() {
    body_ = gameObject().getComponent<eng::Rigidbody>();
    if (body_)
        body_->centerOfMass = CenterOfMass;
    else
        eng::log::warn("{}: CarSystem has no Rigidbody on its object; the car cannot move",
                       gameObject().path());
    if (auto* h = gameObject().getComponent<game::Health>())
        DamageDefender = h->Armor;
    else
        eng::log::warn("{}: CarSystem has no Health on its object", gameObject().path());
    EngineState = true;
    if (Wheels.empty())
        eng::log::warn("{}: CarSystem has no wheels; the engine pitch stays put",
                       gameObject().path());
    if (!carInput)
        eng::log::warn("{}: CarSystem has no carInput; the car takes no driver input",
                       gameObject().path());
}

// ---- physics step ----------------------------------------------------------------------

void CarSystem::onPhysicsStep() {
    previousMagnitude_ = Magnitude;
    Magnitude = body_ ? glm::length(body_->velocity()) : 0.0f;
    kph = Magnitude * 3.6f;

    if (RealHandbrake && SignalFinished) startSequence(CarSignalStart());

    Drift(false);

    const bool touch = touchInput();
    for (auto& ref : Wheels) {
        eng::WheelCollider* w = ref.get();
        if (!w) continue;

        // The drift model runs again for every wheel; its last call decides what the rear
        // wheels keep, so this repetition is part of how the car feels.
        const bool sliding = DriftFriction < DriftPower / 1.654f;
        TireSmoke(sliding);
        Skidmark(sliding);
        Drift(false);

        // Foot brake. With Brake clear every wheel is released here, which is why the last
        // rear wheel of the list ends the step without the handbrake torque Drift gave it.
        if (Brake) {
            if (isFront(*w)) w->brakeTorque = touch ? 2 * brakeTorque : 2 * brakeTorque * Vertical;
        } else {
            w->brakeTorque = 0;
        }

        if (Magnitude < 0.4f) startingGear();

        gearPass();
        lights();
    }
}

void CarSystem::startingGear() {
    if (touchInput()) {
        if (Accelerate)
            CurrentGear = Forward ? 1 : -1;
        else
            CurrentGear = 0;
        return;
    }
    // Pushing forward while the touch toggle says reverse leaves the gear alone.
    if ((Vertical > 0 && Forward) || Vertical <= 0) {
        if (Vertical > 0)
            CurrentGear = 1;
        else if (Vertical < 0)
            CurrentGear = -1;
        else
            CurrentGear = 0;
    }
}

void CarSystem::gearPass() {
    const int top = int(Gears.size());
    for (const Gear& g : Gears) {
        // Entries are matched against the gear of the moment, so gears listed in rising
        // order let one pass climb several gears at once.
        if (g.GearNumber != CurrentGear) continue;
        if (kph >= float(g.MaximumSpeed) && g.GearNumber != top) {
            CurrentGear = g.GearNumber + 1;
            if (GearIsChanged) {
                ChangeGear();
                GearIsChanged = false;
            }
        }
        if (kph <= float(g.MinimumSpeed) && CurrentGear != 1) {
            CurrentGear = g.GearNumber - 1;
            if (GearIsChanged) {
                ChangeGear();
                GearIsChanged = false;
            }
        }
    }
}

void CarSystem::lights() {
    auto setColor = [](const std::shared_ptr<eng::Material>& m, const eng::Color& c) {
        if (m) m->color = c;
    };
    if (CurrentGear >= 1) setColor(BrakeMaterial, Vertical < 0 ? Brakelight : Brakelightnormal);
    if (CurrentGear <= 0) {
        if (Vertical < 0) {
            setColor(ReverseMaterial, Reverselight);
            setColor(BrakeMaterial, Brakelightnormal);
        } else {
            setColor(ReverseMaterial, Reverselightnormal);
            setColor(BrakeMaterial, Vertical > 0 ? Brakelight : Brakelightnormal);
        }
    }
}

// ---- gearbox -----------------------------------------------------------------------------

void CarSystem::CheckGear() {
    if (GearIsChanged) {
        ChangeGear();
        GearIsChanged = false;
    }
}

void CarSystem::ChangeGear() {
    torque = 0;
    GearChanged = false;
    if (kph > 10) DoBackFire(1);
    startSequence(ChangingGear());
}

eng::Sequence CarSystem::ChangingGear() {
    co_await eng::waitRealSeconds(GearChangeSpeed);
    GearChanged = true;
    if (Forward && MovementAllowed) torque = maxTorque;
    GearIsChanged = true;
}

// ---- backfire ----------------------------------------------------------------------------

void CarSystem::DoBackFire(int Times) {
    BackFireTimes = Times;
    if (Times <= 0) return;
    ++pops_;
    playSound("Backfire");
    for (auto& ps : Backfire)
        if (ps) ps->play();
    if (BackFireTimes - 1 > 0) {
        startSequence(BackFireWait());
        BackFireTimes -= 1;
    }
}

void CarSystem::DoBackFire() {
    DoBackFire(1);
}

eng::Sequence CarSystem::BackFireWait() {
    co_await eng::waitRealSeconds(kBackfireGap);
    // Every pending wait reads the one shared counter as it is now, not the count it was
    // started with: overlapping bursts merge into a ragged tail of pops.
    DoBackFire(BackFireTimes);
}

void CarSystem::backFireBurst() {
    const int n = eng::Random::range(1, 10);
    for (int i = 0; i < n; ++i)
        DoBackFire(n);
}

// ---- signal cycle ------------------------------------------------------------------------

eng::Sequence CarSystem::CarSignalStart() {
    co_await eng::waitRealSeconds(kSignalHalf);
    startSequence(CarSignalStop());
    SignalFinished = false;
}

eng::Sequence CarSystem::CarSignalStop() {
    co_await eng::waitRealSeconds(kSignalHalf);
    SignalFinished = true;
}

// ---- drift -------------------------------------------------------------------------------

void CarSystem::Drift(bool /*slide*/) {
    for (auto& ref : Wheels) {
        eng::WheelCollider* w = ref.get();
        if (!w || !isRear(*w)) continue;
        eng::WheelHit hit;  // airborne: no sideways slide
        w->getGroundHit(hit);
        w->brakeTorque = handBrake;
        if (handBrake == 0)
            DriftFriction =
                std::max(DriftPower * (1 - 3 * std::abs(hit.sidewaysSlip)), MinimumFriction);
        else
            DriftFriction = MinimumFriction;
        w->sidewaysFriction.stiffness = DriftFriction;
    }
}

void CarSystem::TireSmoke(bool Play) {
    for (auto& ps : TiresSmokeParticles) {
        if (!ps) continue;
        if (Play)
            ps->play();
        else
            ps->stop();
    }
}

void CarSystem::Skidmark(bool Play) {
    for (auto& t : Skidmarks)
        if (t) t->emitting = Play;
}

// ---- frame -------------------------------------------------------------------------------

void CarSystem::onFrame() {
    if (carInput) carInput->GetInput();

    if (kph < 1) stopSound("Scrape");

    for (auto& ref : Wheels) {
        eng::WheelCollider* w = ref.get();
        if (!w) continue;
        eng::WheelHit hit;
        if (w->getGroundHit(hit) && hit.collider &&
            hit.collider->gameObject().compareTag("Obstacle") && kph > 7)
            playSound("TireHit");
    }

    const float v = Vertical;
    BodyPosition = transform().position();
    BodyRotation = transform().rotation();
    MovementAllowed = kph < MaxSpeed;

    if (!GameOver) driveTorque(v);

    // Engine pitch, from the first wheel's spin while the gas is on: the touch pedal or,
    // with keyboard or pad, the throttle axis (only the touch pedal sets Accelerate, and a
    // note that never changed with speed was no engine at all).
    eng::AudioSource* audio = Audio.get();
    const bool gas = Accelerate || Vertical > 0;
    if (audio && !Wheels.empty() && Wheels.front() && (gas || audio->pitch > 1)) {
        audio->pitch = enginePitch(CurrentGear, Wheels.front()->rpm());
        if (!gas && audio->pitch < 1) audio->pitch = 1;
    }

    for (auto& ref : Wheels) {
        eng::WheelCollider* w = ref.get();
        if (!w) continue;
        if (isSteered(*w)) w->steerAngle = angle;
        if (isRear(*w)) {
            w->brakeTorque = handBrake;
            if (handBrake > 0) w->transform().setRotation(eng::identityQuat());
            if (driveType != DriveType::FrontWheelDrive && EngineState) w->motorTorque = torque;
        }
        if (isFront(*w) && driveType != DriveType::RearWheelDrive && EngineState)
            w->motorTorque = torque;
        eng::Transform& mount = w->transform();
        if (mount.childCount() > 0) {
            eng::Vec3 pos;
            eng::Quat rot;
            w->getWorldPose(pos, rot);
            mount.child(0)->setPositionAndRotation(pos, rot);
        }
    }
}

void CarSystem::driveTorque(float v) {
    if (HaveNitrous && NitrousAllowed) torque = 600 + maxTorque * Vertical;

    if (MovementAllowed && GearChanged && !NitrousAllowed) {
        if (touchInput()) {
            if (Accelerate)
                torque = Forward ? maxTorque : -maxTorque;
            else
                torque = 0;
            return;
        }
        const float V = Vertical;
        if (V == 0) {
            torque = 0;
        } else if (CurrentGear >= 1) {
            torque = V > 0 ? V * maxTorque : V * brakeTorque;
        } else if (CurrentGear <= -1) {
            torque = V > 0 ? V * brakeTorque : V * maxTorque;
        }
        // Neutral with the stick pushed keeps the torque it had.
    } else if (!MovementAllowed || !GearChanged) {
        // At the speed limit or during a gear change's torque cut: no forward drive, but
        // braking and reversing input still act.
        torque = v > 0 ? 0 : maxTorque * Vertical;
    }
}

float CarSystem::enginePitch(int gear, float r) {
    float p;
    if (gear == -1)
        p = r / -1000 + 1;
    else if (gear <= 1)
        p = r / 1000 + 1;
    else if (gear == 2)
        p = r / 1000 + 2.5f - 2;
    else
        p = r / 1000 + 3.5f - float(gear);
    return std::clamp(p, 0.0f, 3.0f);
}

// ---- collisions --------------------------------------------------------------------------

float CarSystem::armor() {
    if (Health::validArmor(DamageDefender)) return DamageDefender;
    if (!armorReported_) {
        eng::log::error("{}: CarSystem.DamageDefender is {}; it must be a positive number, 1 is used",
                        gameObject().path(), DamageDefender);
        armorReported_ = true;
    }
    return 1;
}

void CarSystem::onContactBegin(const eng::Contact& contact) {
    const eng::Object* struck = struckOf(contact);
    for (Touch& t : touching_)
        if (t.struck == struck) {
            ++t.pairs;
            return;
        }
    touching_.push_back({struck, contact.thisCollider, 1});
    damagingContact(contact);
}

void CarSystem::damagingContact(const eng::Contact& contact) {
    // A fast body is stopped at the surface by the physics' swept test one step before the
    // contact is reported, so a hit counts the larger of this step's and the last step's
    // speed: the speed the car came in with.
    const float speed = std::max(Magnitude, previousMagnitude_);
    const float hitKph = speed * 3.6f;
    if (harmless(contact.otherObject) || hitKph <= 2) return;
    if (!std::isfinite(speed)) {
        eng::log::error("{}: car speed is not a number at a contact; no damage taken",
                        gameObject().path());
        return;
    }
    const float damage = speed / armor();
    Health -= damage;
    if (health && health->HealthSlider) health->HealthSlider->setValue(Health);

    SaveFiles::save(keys::save::StatsCrashes, SaveFiles::load(keys::save::StatsCrashes, 0) + 1);
    Crashes += 1;

    const eng::Vec3 point = contact.points.empty() ? transform().position() : contact.points[0].point;
    if (hitKph > 5 && hitKph < 20) {
        playSound("LightCrash");
        playEffect("LightCrash", point);
    } else if (hitKph > 20) {
        playSound("HardCrash");
        playEffect("HardCrash", point);
        Vibration::rumble(Vibration::kHardCrash, 0.35f);
    }

    if (eng::GameObject* label = DamagePopUp.get()) {
        if (auto* text = label->getComponentInChildren<eng::Text>(true))
            text->text = fmt::format("-{:.1f}%", damage);
        if (auto* follower = label->getComponent<ObjectFollower>()) follower->Follow(point);
        label->setActive(true);
        startSequence(DisableDamagePopUp());
    }
}

eng::Sequence CarSystem::DisableDamagePopUp() {
    co_await eng::waitRealSeconds(1);
    if (DamagePopUp) DamagePopUp->setActive(false);
}

void CarSystem::onContactStay(const eng::Contact& contact) {
    const eng::Object* struck = struckOf(contact);
    for (Touch& t : touching_) {
        if (t.struck != struck) continue;
        if (!t.ours) t.ours = contact.thisCollider;
        if (t.ours != contact.thisCollider) return;  // another of the car's colliders acts
    }
    if (harmless(contact.otherObject) || kph <= 2 || contact.points.empty()) return;
    playSound("Scrape");
    playEffect("Scrape", contact.points[0].point);
}

void CarSystem::onContactEnd(const eng::Contact& contact) {
    const eng::Object* struck = struckOf(contact);
    for (size_t i = 0; i < touching_.size(); ++i) {
        Touch& t = touching_[i];
        if (t.struck != struck) continue;
        if (--t.pairs > 0) {
            // Another of the car's colliders still touches: it acts from now on.
            if (t.ours == contact.thisCollider) t.ours = nullptr;
            return;
        }
        touching_.erase(touching_.begin() + long(i));
        break;
    }
    stopSound("Scrape");
    stopEffect("Scrape");
}

}  // namespace game
