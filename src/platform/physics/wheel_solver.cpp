#include "platform/physics/wheel_solver.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/physics/bullet_math.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace eng {
namespace {

// Gauss-Seidel passes over all wheels of a body: the wheels share the body, so each pass
// lets the others' impulses settle in. Eight keep a parked car's residual speed far below
// a millimetre per minute.
constexpr int kIterations = 8;
// Ground steeper than this (from the body's up) is a wall, not road.
constexpr float kMinGroundUpDot = 0.5f;  // 60 degrees
// The bump stop: a progressive spring over the last 30 % of the travel whose rate rises
// from nothing to 20 × the suspension spring's at full compression (its force grows with
// the square of the press), damped at half of critical. It takes a hard landing or the
// crest of a ramp before the travel runs out, so the body never has to.
constexpr float kBumpStart = 0.7f;
constexpr float kBumpRate = 20.0f;
constexpr float kBumpDamping = 0.5f;
// The hard stop past full compression removes penetration over a few steps, at most this fast.
constexpr float kBumpStopBias = 0.3f;
constexpr float kMaxBumpSpeed = 3.0f;
// Slip ratios measure against at least this speed so that a standing wheel has slip 0..1.
constexpr float kSlipMinSpeed = 1.0f;

float gripFactor(const WheelFrictionCurve& c, float slip) {
    // Below the extremum the tyre holds whatever it needs up to the extremum force (the
    // velocity constraint plays the steep linear part of the curve); past it, it slides.
    const float s = std::abs(slip);
    const float v = s <= c.extremumSlip ? c.extremumValue : c.evaluate(s);
    return std::max(0.0f, v * std::max(c.stiffness, 0.0f));
}

float invMassAt(const btRigidBody& b, const btVector3& r, const btVector3& dir) {
    if (b.getInvMass() <= 0) return 0;
    const btVector3 a = r.cross(dir);
    const btVector3 w = (b.getInvInertiaTensorWorld() * a) * b.getAngularFactor();
    return b.getInvMass() + a.dot(w);
}

struct Row {
    WheelCollider* w = nullptr;
    bool grounded = false;
    float r = 0.5f, inertia = 1, travel = 0, x = 0;
    btVector3 up, fwd, side, normal, point, rApp, rGround;
    btRigidBody* ground = nullptr;  // dynamic ground that takes the opposite impulse
    btVector3 groundVelocity{0, 0, 0};
    float invS = 0, invX = 0, invY = 0;
    float preload = 0, kc = 0, gamma = 0;
    float lambdaS = 0, lambdaBump = 0, lambdaX = 0, lambdaY = 0;
    float omega0 = 0, brake = 0;  // spin before the tyre acts; brake limit, N·m·s
    float invBodyX = 0;
    float muX = 0, muY = 0;
};

// The wheel's spin after the tyre's impulse `lambdaX` and the brake: stopped when the brake
// can hold it, else slowed by the full brake torque.
float spinFor(const Row& row, float lambdaX) {
    const float free = row.omega0 - lambdaX * row.r / row.inertia;
    const float stop = row.brake / row.inertia;
    if (std::abs(free) <= stop) return 0.0f;
    return free - std::copysign(stop, free);
}

[[gnu::always_inline]] inline btVector3 relativeVelocity(const btRigidBody& body, const Row& row) {
    btVector3 v = body.getVelocityInLocalPoint(row.rApp);
    if (row.ground)
        v -= row.ground->getVelocityInLocalPoint(row.rGround);
    else
        v -= row.groundVelocity;
    return v;
}

[[gnu::always_inline]] inline void applyPair(btRigidBody& body, Row& row, const btVector3& impulse) {
    body.applyImpulse(impulse, row.rApp);
    if (row.ground) row.ground->applyImpulse(-impulse, row.rGround);
}

// Masses on each wheel that sum to the body's mass and balance at its centre of mass in
// the body's horizontal plane, spread as evenly as that allows (the least-squares
// solution around an even split).
void computeSprungMasses(Rigidbody& rb, float mass) {
    const auto& wheels = rb.wheels();
    const size_t n = wheels.size();
    if (n == 0) return;
    // Kept from step to step, so a step allocates nothing (one body's solve at a time).
    thread_local std::vector<double> xs, zs, m;
    xs.assign(n, 0.0);
    zs.assign(n, 0.0);
    m.assign(n, double(mass) / double(n));
    for (size_t i = 0; i < n; ++i) {
        const Vec3 local = rb.transform().inverseTransformDirection(
            wheels[i]->transform().position() - rb.worldCenterOfMass());
        xs[i] = local.x;
        zs[i] = local.z;
    }
    if (n > 1) {
        // A = [1; x; z], solve (A Aᵀ + εI) μ = b − A m0, m = m0 + Aᵀ μ.
        double sx = 0, sz = 0, sxx = 0, szz = 0, sxz = 0, ax = 0, az = 0;
        for (size_t i = 0; i < n; ++i) {
            sx += xs[i], sz += zs[i], sxx += xs[i] * xs[i], szz += zs[i] * zs[i],
                sxz += xs[i] * zs[i];
            ax += m[i] * xs[i], az += m[i] * zs[i];
        }
        double M[3][3] = {{double(n), sx, sz}, {sx, sxx, sxz}, {sz, sxz, szz}};
        const double eps = 1e-9 * (double(n) + sxx + szz);
        for (int k = 0; k < 3; ++k)
            M[k][k] += eps;
        double e[3] = {0, -ax, -az};
        // Solve by Cramer's rule (3×3, well conditioned after the ε).
        auto det3 = [](double a[3][3]) {
            return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                   a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                   a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        };
        const double d = det3(M);
        if (std::abs(d) > 1e-18) {
            double mu[3];
            for (int c = 0; c < 3; ++c) {
                double t[3][3];
                for (int r = 0; r < 3; ++r)
                    for (int k = 0; k < 3; ++k)
                        t[r][k] = k == c ? e[r] : M[r][k];
                mu[c] = det3(t) / d;
            }
            for (size_t i = 0; i < n; ++i)
                m[i] += mu[0] + mu[1] * xs[i] + mu[2] * zs[i];
        }
        // A centre of mass outside the wheels cannot balance: no wheel pulls down.
        double sum = 0;
        for (double& v : m)
            sum += (v = std::max(v, 0.0));
        if (sum > 0)
            for (double& v : m)
                v *= double(mass) / sum;
    }
    for (size_t i = 0; i < n; ++i)
        wheels[i]->sprungMass = float(m[i]);
}

}  // namespace

void WheelSolver::step(btScalar dtS) {
    const float h = float(dtS);
    btRigidBody* bodyPtr = body_.body_.get();
    if (!(h > 0) || !bodyPtr) return;
    btRigidBody& body = *bodyPtr;
    auto& wheels = body_.wheels_;
    const bool dynamic = !body_.isKinematic;
    const float mass = body_.mass > 0 ? body_.mass : 1;
    const Vec3 g = world_.gravity();
    const float gLen = glm::length(g);

    bool driven = false;
    for (WheelCollider* w : wheels)
        if (w->motorTorque != 0 || std::abs(w->omega_) > 0.5f) driven = true;
    if (dynamic && driven) body.activate();
    const bool solving = dynamic && body.isActive();

    computeSprungMasses(body_, mass);

    const btTransform& T = body.getWorldTransform();
    const Quat bodyRot = toQuat(T.getRotation());
    const btVector3 com = T.getOrigin();
    const Vec3 upV = bodyRot * kUp;
    const btVector3 up = toBt(upV);

    QueryFilter filter;
    filter.hitTriggers = false;
    filter.ignoreRoot = body_.root_;

    // Kept from step to step, so a step allocates nothing; each row starts afresh.
    thread_local std::vector<Row> rows;
    rows.assign(wheels.size(), Row{});
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelCollider& w = *wheels[i];
        Row& row = rows[i];
        row.w = &w;
        row.r = std::max(std::isfinite(w.radius) ? w.radius : 0.0f, 0.01f);
        row.travel =
            std::max(std::isfinite(w.suspensionDistance) ? w.suspensionDistance : 0.0f, 0.0f);
        row.inertia = std::max(0.5f * std::max(w.mass, 0.1f) * row.r * row.r, 1e-4f);
        row.up = up;
        const Vec3 mount = toVec(com) + bodyRot * (w.localMount_ - body_.centerOfMass);
        const Quat wheelRot =
            bodyRot * angleAxis(std::isfinite(w.steerAngle) ? w.steerAngle : 0.0f, kUp);
        const Vec3 wheelFwd = wheelRot * kForward;

        // Cast from one radius above the mount (a fully compressed wheel still finds the
        // ground) to the tyre's lowest point at full extension. A ray, not a swept shape:
        // Bullet's convex casts against large boxes and long meshes miss now and then,
        // and a missed step drops the car.
        const Vec3 from = mount + upV * row.r;
        const Vec3 to = mount - upV * (row.travel + row.r);
        const float castLength = row.travel + 2 * row.r;
        SweepHit hit;
        const bool found = world_.groundRay(from, to, filter, upV, kMinGroundUpDot, hit);
        w.castFrom_ = from;
        w.castTo_ = to;
        row.grounded = found;
        if (found) {
            // Wheel centre below the mount when the tyre touches the hit point.
            const float below = hit.fraction * castLength - 2 * row.r;
            row.x = row.travel - below;
            row.normal = toBt(hit.normal);
            row.point = toBt(hit.point);
            // The tyre pushes off the ground along its normal: on a ramp's face the push
            // is the ramp's, not the body's up (which would shove the car along the slope).
            row.up = row.normal;
            btVector3 f = toBt(wheelFwd);
            f -= row.normal * f.dot(row.normal);
            if (f.length2() < 1e-8f)
                f = toBt(bodyRot * kForward) -
                    row.normal * toBt(bodyRot * kForward).dot(row.normal);
            row.fwd = f.normalized();
            row.side = row.normal.cross(row.fwd);
            const Vec3 app =
                mount +
                upV * ((std::isfinite(w.forceAppPointDistance) ? w.forceAppPointDistance : 0.0f) -
                       row.r);
            row.rApp = toBt(app) - com;
            w.forcePoint_ = app;
            if (const btRigidBody* gb = btRigidBody::upcast(hit.object)) {
                if (gb->getInvMass() > 0 && !gb->isStaticOrKinematicObject()) {
                    row.ground = const_cast<btRigidBody*>(gb);
                    row.rGround = row.point - gb->getCenterOfMassPosition();
                    row.ground->activate();
                } else {
                    row.groundVelocity =
                        gb->getVelocityInLocalPoint(row.point - gb->getCenterOfMassPosition());
                }
            }
            w.hitCollider_ = hit.collider;
            w.hit_.point = hit.point;
            w.hit_.normal = hit.normal;
            w.hit_.forwardDir = toVec(row.fwd);
            w.hit_.sidewaysDir = toVec(row.side);
        } else {
            row.x = 0;
            w.hitCollider_ = nullptr;
        }
        w.grounded_ = found;
        w.compression_ = row.x;
        // Drive torque spins the wheel; the tyre passes it on below.
        if (std::isfinite(w.motorTorque)) w.omega_ += h * w.motorTorque / row.inertia;
    }

    if (solving) {
        // Gravity of this step goes into the solve (Bullet adds it right after us), so a
        // parked car's tyres hold against it rather than a step late, which is what makes
        // cars creep down slopes. Running before the step, not as an action after it, keeps
        // the velocity the game reads free of that step's gravity.
        const btVector3 gStep = body.getGravity() * h;
        body.setLinearVelocity(body.getLinearVelocity() + gStep);

        for (Row& row : rows) {
            if (!row.grounded) continue;
            WheelCollider& w = *row.w;
            const float k = std::max(
                std::isfinite(w.suspensionSpring.spring) ? w.suspensionSpring.spring : 0.0f, 0.0f);
            const float c = std::max(
                std::isfinite(w.suspensionSpring.damper) ? w.suspensionSpring.damper : 0.0f, 0.0f);
            const float target = clamp01(w.suspensionSpring.targetPosition);
            row.preload =
                w.sprungMass * gLen + k * (std::min(row.x, row.travel) - target * row.travel);
            // The bump stop, linearised about this step's compression and solved with the
            // spring (implicitly, so a stiff stop stays stable at any step length).
            const float bumpLength = (1 - kBumpStart) * row.travel;
            const float press =
                bumpLength > 0 ? std::max(row.x - kBumpStart * row.travel, 0.0f) / bumpLength : 0;
            const float kBump = kBumpRate * k * press;
            const float cBump = kBump > 0 ? 2 * kBumpDamping * std::sqrt(kBump * w.sprungMass) : 0;
            row.preload += 0.5f * kBumpRate * k * bumpLength * press * press;
            row.kc = (k + kBump) * h + c + cBump;
            row.gamma = row.kc > 1e-6f ? 1.0f / (h * row.kc) : 0.0f;
            row.invS = invMassAt(body, row.rApp, row.up);
            row.invX = invMassAt(body, row.rApp, row.fwd) + row.r * row.r / row.inertia;
            row.invY = invMassAt(body, row.rApp, row.side);
            row.invBodyX = row.invX - row.r * row.r / row.inertia;
            row.omega0 = w.omega_;
            row.brake = std::max(std::isfinite(w.brakeTorque) ? w.brakeTorque : 0.0f, 0.0f) * h;
            if (row.ground) {
                row.invS += invMassAt(*row.ground, row.rGround, row.up);
                row.invX += invMassAt(*row.ground, row.rGround, row.fwd);
                row.invBodyX += invMassAt(*row.ground, row.rGround, row.fwd);
                row.invY += invMassAt(*row.ground, row.rGround, row.side);
            }
            row.muX = gripFactor(w.forwardFriction, w.hit_.forwardSlip);
            row.muY = gripFactor(w.sidewaysFriction, w.hit_.sidewaysSlip);
        }

        for (int it = 0; it < kIterations; ++it) {
            for (Row& row : rows) {
                if (!row.grounded) continue;
                // Suspension: implicit spring-damper as a soft constraint; it only pushes.
                {
                    const float vSep = float(relativeVelocity(body, row).dot(row.up));
                    float d;
                    if (row.kc > 1e-6f)
                        d = -(vSep + row.gamma * row.lambdaS - row.preload / row.kc) /
                            (row.invS + row.gamma);
                    else
                        d = h * row.preload - row.lambdaS;
                    const float next = std::max(row.lambdaS + d, 0.0f);
                    d = next - row.lambdaS;
                    row.lambdaS = next;
                    if (d != 0) applyPair(body, row, row.up * d);
                }
                // Hard stop past full compression.
                if (row.x > row.travel && row.invS > 0) {
                    const float vSep = float(relativeVelocity(body, row).dot(row.up));
                    const float want =
                        std::min((row.x - row.travel) * kBumpStopBias / h, kMaxBumpSpeed);
                    float d = (want - vSep) / row.invS;
                    const float next = std::max(row.lambdaBump + d, 0.0f);
                    d = next - row.lambdaBump;
                    row.lambdaBump = next;
                    if (d != 0) applyPair(body, row, row.up * d);
                }
                const float load = (row.lambdaS + row.lambdaBump);  // N·s this step
                // Tyre: drive the slip velocities to zero, bounded by the friction ellipse.
                // The wheel's spin follows from the tyre's impulse and the brake: a brake
                // that can hold the wheel locks it to the body (then the tyre pushes the
                // whole car, not just the light wheel), otherwise it slips at its torque.
                // Solving the pair together is what lets brakes stop a heavy car at once.
                const btVector3 v = relativeVelocity(body, row);
                const float vx = float(v.dot(row.fwd));
                const float vy = float(v.dot(row.side));
                const bool locked = row.brake > 0 && std::abs(row.omega0 * row.inertia -
                                                              row.lambdaX * row.r) <= row.brake;
                const float spin = spinFor(row, row.lambdaX);
                const float slipVel = spin * row.r - vx;
                const float invX = locked ? row.invBodyX : row.invX;
                float nx = row.lambdaX + (invX > 0 ? slipVel / invX : 0.0f);
                float ny = row.lambdaY + (row.invY > 0 ? -vy / row.invY : 0.0f);
                const float limX = row.muX * load, limY = row.muY * load;
                if (limX <= 0) nx = 0;
                if (limY <= 0) ny = 0;
                if (limX > 0 && limY > 0) {
                    const float e = (nx / limX) * (nx / limX) + (ny / limY) * (ny / limY);
                    if (e > 1) {
                        const float s = 1.0f / std::sqrt(e);
                        nx *= s;
                        ny *= s;
                    }
                } else {
                    nx = std::clamp(nx, -limX, limX);
                    ny = std::clamp(ny, -limY, limY);
                }
                const float dx = nx - row.lambdaX, dy = ny - row.lambdaY;
                row.lambdaX = nx;
                row.lambdaY = ny;
                if (dx != 0 || dy != 0) applyPair(body, row, row.fwd * dx + row.side * dy);
            }
        }
        for (Row& row : rows)
            if (row.grounded) row.w->omega_ = spinFor(row, row.lambdaX);

        // Slips and load as the tyre leaves the step (they decide grip or slide next step).
        for (Row& row : rows) {
            WheelCollider& w = *row.w;
            if (!row.grounded) {
                w.hit_.force = 0;
                continue;
            }
            const btVector3 v = relativeVelocity(body, row);
            const float vx = float(v.dot(row.fwd));
            const float vy = float(v.dot(row.side));
            const float wr = w.omega_ * row.r;
            w.hit_.forwardSlip = (wr - vx) / std::max({std::abs(vx), std::abs(wr), kSlipMinSpeed});
            w.hit_.sidewaysSlip = std::atan(vy / (std::abs(vx) + kSlipMinSpeed));
            w.hit_.force = (row.lambdaS + row.lambdaBump) / h;
        }
        body.setLinearVelocity(body.getLinearVelocity() - gStep);
    } else {
        // Parked (asleep) or kinematic: the wheels roll with the ground, nothing is pushed.
        for (Row& row : rows) {
            WheelCollider& w = *row.w;
            if (row.grounded) {
                const btVector3 v = relativeVelocity(body, row);
                if (!dynamic) w.omega_ = float(v.dot(row.fwd)) / row.r;
                w.hit_.forwardSlip = 0;
                w.hit_.sidewaysSlip = 0;
                w.hit_.force = w.sprungMass * gLen;
            } else {
                w.hit_.force = 0;
            }
        }
    }

    // Spin: brakes of airborne wheels, damping (implicit), the visible angle.
    for (Row& row : rows) {
        WheelCollider& w = *row.w;
        const float brakeLimit =
            std::max(std::isfinite(w.brakeTorque) ? w.brakeTorque : 0.0f, 0.0f) * h;
        if ((!row.grounded || !solving) && brakeLimit > 0) {
            const float stop = brakeLimit / row.inertia;
            w.omega_ = std::abs(w.omega_) <= stop ? 0.0f : w.omega_ - std::copysign(stop, w.omega_);
        }
        const float damping =
            std::max(std::isfinite(w.wheelDampingRate) ? w.wheelDampingRate : 0.0f, 0.0f);
        w.omega_ /= 1.0f + damping * h / row.inertia;
        if (!std::isfinite(w.omega_)) w.omega_ = 0;
        w.spinAngle_ = std::fmod(w.spinAngle_ + glm::degrees(w.omega_ * h), 360.0f);
        if (w.spinAngle_ < 0) w.spinAngle_ += 360.0f;
    }
}

}  // namespace eng
