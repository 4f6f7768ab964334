#pragma once
// CarSystem: the controller of the player's car. It sits on the car's root object beside
// the Rigidbody, the Health and the CarInput components and drives a list of wheel
// colliders.
//
// Every physics step it measures the speed, picks the starting gear at a standstill,
// applies the foot brake, runs the automatic gearbox and the drift model (both once per
// wheel: the per-wheel loop repeats them on purpose) and sets the light colours. Every
// frame it reads the driver's input, decides the drive torque, sets the engine pitch,
// hands torque, brake and steering to the wheels and poses the visible wheel models.
//
// Units: metres, m/s, N·m, degrees; `kph` and every speed limit and gear band in km/h.
// Gear changes, backfire pops and the signal cycle wait in real time (they run at the
// same pace in slow motion and while paused). Wheel roles come from the sign of each
// wheel object's local z: > 0 steered, >= 0 front, < 0 rear. Each wheel object's first
// child is its visible model.
//
// Lifetime: lives as long as the car object; its timed sequences end with it. The one
// CarSystem of a scene is found with Engine::findFirst<CarSystem>(). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/reflect.h"

namespace eng {
class AudioSource;
class Collider;
struct Contact;
class Material;
class ParticleSystem;
class Rigidbody;
class TrailRenderer;
class WheelCollider;
}  // namespace eng

namespace game {

class CarInput;
class Health;

/// Which wheels receive the drive torque.
enum class DriveType : int32_t { RearWheelDrive = 0, FrontWheelDrive = 1, AllWheelDrive = 2 };
REFLECT_ENUM(DriveType, RearWheelDrive, FrontWheelDrive, AllWheelDrive)

/// One forward gear and its speed band (km/h).
struct Gear {
    int GearNumber = 1;    ///< 1 … n; the top gear's number is the number of gears
    int MinimumSpeed = 0;  ///< at or below it the gearbox changes down from this gear
    int MaximumSpeed = 0;  ///< at or above it the gearbox changes up from this gear
};
REFLECT_RECORD(Gear, GearNumber, MinimumSpeed, MaximumSpeed)

/// A designer's description of one wheel; kept with the car's data, read by nothing.
struct Wheels {
    std::string Name;
    eng::Ref<eng::GameObject> Wheel;
    eng::Ref<eng::WheelCollider> WheelCol;
    float MainSuspensionHeight = 0;
};
REFLECT_RECORD(Wheels, Name, Wheel, WheelCol, MainSuspensionHeight)

class CarSystem : public eng::Component {
  public:
    float maxTorque = 300;      ///< N·m at full throttle
    float brakeTorque = 30000;  ///< N·m: keyboard handbrake, half the touch foot brake
    DriveType driveType = DriveType::RearWheelDrive;
    /// The wheels in designer order; the first one drives the engine pitch.
    std::vector<eng::Ref<eng::WheelCollider>> Wheels;
    eng::Ref<game::Health> health;          ///< the car's health (its health bar)
    eng::Ref<eng::GameObject> DamagePopUp;  ///< floating damage label
    int Crashes = 0;                        ///< damaging collisions this run
    std::vector<Gear> Gears;                ///< forward gears, in rising order
    eng::Ref<eng::AudioSource> Audio;       ///< engine sound; only its pitch is driven
    eng::Vec3 CenterOfMass{0};              ///< given to the rigid body before the first frame
    float DriftPower = 0;                   ///< full sideways stiffness of the rear tyres
    float DriftFriction = 16;               ///< rear sideways stiffness, recomputed every step
    float MinimumFriction = 3;              ///< lowest rear stiffness; the handbrake value
    float lowSpeedAngle = 0;                ///< degrees of steer at full input, standing still
    float highSpeedAngle = 0;   ///< degrees of steer at full input at MaxSpeed and above
    float Senstivity = 0;       ///< factor on the touch steering input only
    float Magnitude = 0;        ///< body speed, m/s (every physics step)
    float kph = 0;              ///< Magnitude × 3.6
    int CurrentGear = 0;        ///< −1 reverse, 0 neutral, 1 … n forward
    float angle = 0;            ///< steer angle of the steered wheels, degrees
    float torque = 0;           ///< motor torque of every driven wheel, N·m
    float MaxSpeed = 0;         ///< speed limit, km/h
    float GearChangeSpeed = 0;  ///< torque cut of a gear change, seconds of real time
    float Health = 0;           ///< hit points, set from the difficulty at creation
    float DamageDefender = 0;   ///< armour, from Health.Armor before the first frame
    float Vertical = 0;         ///< throttle/brake axis −1 … 1 (keyboard-style input)
    float Horizontal = 0;       ///< steering input, nominally −1 … 1
    bool EngineState = true;    ///< drive torque reaches the wheels only while set
    bool Handbraking = false;
    bool RealHandbrake = false;    ///< touch handbrake held or run failed: signal cycle
    bool Forward = true;           ///< touch gear toggle: drive (true) or reverse
    bool InputAllowed = true;      ///< while false the per-frame input read does nothing
    bool MovementAllowed = false;  ///< kph below MaxSpeed (every frame)
    bool GearChanged = true;       ///< false during a gear change's torque cut
    bool HaveNitrous = false;
    bool InputFromTouch = false;
    bool NitrousAllowed = false;  ///< nitrous held
    bool MainMenu = false;
    bool Brake = false;       ///< touch foot brake held
    bool Accelerate = false;  ///< touch gas pedal held
    bool GameOver = false;    ///< the run failed: no more drive-torque updates
    float handBrake = 0;      ///< handbrake torque on the rear wheels, N·m
    /// The touch HAND control is held: the input read keeps the handbrake on, as for the
    /// held "Handbrake" button, until it is let go.
    bool touchHandbrake = false;
    eng::Vec3 BodyPosition{0};
    eng::Quat BodyRotation{1, 0, 0, 0};
    std::shared_ptr<eng::Material> BrakeMaterial;
    std::shared_ptr<eng::Material> ReverseMaterial;
    eng::Color Brakelight{1, 0, 0, 1};
    eng::Color Brakelightnormal{0.3f, 0, 0, 1};
    eng::Color Brakelightnormalnight{0.5f, 0, 0, 1};
    eng::Color Reverselight{1, 1, 1, 1};
    eng::Color Reverselightnormal{0.3f, 0.3f, 0.3f, 1};
    std::vector<eng::Ref<eng::ParticleSystem>> Backfire;  ///< exhaust flames
    std::vector<eng::Ref<eng::ParticleSystem>> BackFireParticles;
    std::vector<eng::Ref<eng::ParticleSystem>> TiresSmokeParticles;
    std::vector<eng::Ref<eng::TrailRenderer>> Skidmarks;
    int CarNumber = 0;
    eng::Ref<CarInput> carInput;

    /// Pops the exhaust `Times` times, 0.115 s of real time apart, through one counter
    /// shared by every pending wait. Times <= 0 only stores the count.
    void DoBackFire(int Times);
    /// One pop; for scene events and animation events.
    void DoBackFire();
    /// Tyre smoke on (true) or off (false).
    void TireSmoke(bool Play);
    /// Skid-mark trails emitting on or off.
    void Skidmark(bool Play);

    /// The throttle-release burst: n drawn from 1 … 9, then DoBackFire(n) n times in a row.
    void backFireBurst();

    void onCreate() override;
    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;
    /// Collisions: a contact beginning with a body that is not "Road", "Obstacle" or
    /// "VeryLightObjects" tagged, above 2 km/h, costs its speed / DamageDefender hit points,
    /// counts a crash, plays "LightCrash" (5 to 20 km/h) or "HardCrash" (above 20) at the
    /// first contact point and shows the damage label there for 1 s of real time. A
    /// continuing contact scrapes every physics step; the scrape stops when it ends.
    /// The engine reports contacts per collider pair; the car acts once per body it
    /// strikes, on the first of its colliders to touch it.
    void onContactBegin(const eng::Contact& contact) override;
    void onContactStay(const eng::Contact& contact) override;
    void onContactEnd(const eng::Contact& contact) override;

    // Run-time state, read by tests and the developer overlay.
    int backFireTimes() const { return BackFireTimes; }
    bool gearIsChanged() const { return GearIsChanged; }
    bool signalFinished() const { return SignalFinished; }
    /// Pops fired since creation.
    int backfirePops() const { return pops_; }
    /// The pitch formula of the engine sound for a gear and a wheel rpm, clamped to [0, 3].
    static float enginePitch(int gear, float rpm);
    /// Wheel roles by the sign of the wheel object's local z.
    static bool isSteered(const eng::WheelCollider& w);
    static bool isFront(const eng::WheelCollider& w);
    static bool isRear(const eng::WheelCollider& w);

  private:
    void HealthCheck();
    void CheckGear();
    void ChangeGear();
    void Drift(bool slide);
    void gearPass();
    void startingGear();
    void lights();
    void driveTorque(float v);
    bool touchInput() const;
    eng::Sequence ChangingGear();
    eng::Sequence BackFireWait();
    eng::Sequence CarSignalStart();
    eng::Sequence CarSignalStop();
    eng::Sequence DisableDamagePopUp();
    void damagingContact(const eng::Contact& contact);
    float armor();

    bool GearIsChanged = true;   // gear-change latch
    bool SignalFinished = true;  // signal-cycle latch
    int BackFireTimes = 0;       // shared backfire counter
    int pops_ = 0;
    eng::Ref<eng::Rigidbody> body_;
    // Bodies (or static colliders) the car touches: how many of its collider pairs touch
    // each, and the pair of the car's collider that acts for it.
    struct Touch {
        const eng::Object* struck;
        const eng::Collider* ours;
        int pairs;
    };
    std::vector<Touch> touching_;
    bool armorReported_ = false;
    float previousMagnitude_ = 0;  // Magnitude of the step before
};

}  // namespace game
