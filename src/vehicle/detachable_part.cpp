/*
 * Copies the car's speed and pose into the part every frame, wears the part down at each contact
 * and swaps it for a free-falling clone once it breaks. A contact only sets a flag, and onFrame
 * acts on it, so cloning and destroying stay out of the contact callback. The clones share one
 * file-wide queue, which breakOff fills and trims and liveCopies prunes before counting.
 */
#include "vehicle/detachable_part.h"

#include <algorithm>
#include <deque>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/contact.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/car_system.h"

namespace game {

REFLECT_FIELDS(DetachablePart, DetachSpeed)

namespace {

constexpr float kCopyMass = 8;
const eng::Vec3 kDropOffset{0.2f, 0.7f, 0.2f};

// Broken-off copies, oldest first.
std::deque<eng::Ref<eng::GameObject>>& copies() {
    static std::deque<eng::Ref<eng::GameObject>> list;
    return list;
}

// Drops entries whose object is gone or being destroyed, so copies that removeLater has taken away
// no longer count towards kMaxCopies.
void forget() {
    auto& list = copies();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const eng::Ref<eng::GameObject>& g) {
                                  return !g || g->isBeingDestroyed();
                              }),
               list.end());
}

}  // namespace

int DetachablePart::liveCopies() {
    forget();
    return int(copies().size());
}

void DetachablePart::onFrame() {
    if (!car_) car_ = engine().findFirst<CarSystem>();
    CarSystem* car = car_.get();
    if (!car) return;
    Magnitude = car->Magnitude;
    rotation = car->BodyRotation;
    position = car->BodyPosition;
    if (car->Health <= 0 || breakDue_) breakOff();
}

void DetachablePart::onContactBegin(const eng::Contact&) {
    // Magnitude is the speed copied by the last onFrame. At 25 a contact costs 10, so a fresh part
    // reaches 0 on the tenth. Slower contacts wear the part too, but cannot set the flag
    // themselves.
    health -= Magnitude / 2.5f;
    if (Magnitude >= DetachSpeed && health <= 0) breakDue_ = true;
}

void DetachablePart::breakOff() {
    if (!enabled() || gameObject().isBeingDestroyed()) return;
    // Comes before the cloning so that the copy starts out disabled as well; it also makes a
    // second call return at the test above.
    setEnabled(false);
    eng::GameObject* copy = eng::cloneObject(engine(), gameObject());
    if (copy) {
        copy->setName(gameObject().name() + " (detached)");
        copy->transform().setPositionAndRotation(position + kDropOffset, rotation);
        auto* body = copy->getComponent<eng::Rigidbody>();
        if (!body) {
            body = &copy->addComponent<eng::Rigidbody>();
            body->mass = kCopyMass;
        }
        body->isKinematic = false;
        body->useGravity = true;
        if (CarSystem* car = car_.get()) {
            if (auto* carBody = car->gameObject().getComponent<eng::Rigidbody>()) {
                body->ignoreCollisionsWith(*carBody);
                body->setVelocity(carBody->velocity());
            }
        }
        // Started on the copy's component, so gameObject() inside removeLater is the copy and not
        // this part.
        if (auto* part = copy->getComponent<DetachablePart>()) part->startSequence(part->removeLater());
        forget();
        copies().emplace_back(copy);
        // The new copy is already in the queue, so a 17th pushes out the one at the front, the
        // oldest.
        while (int(copies().size()) > kMaxCopies) {
            if (copies().front()) engine().destroy(copies().front().get());
            copies().pop_front();
        }
    }
    engine().destroy(&gameObject());
    eng::log::info("Part Detached");
}

eng::Sequence DetachablePart::removeLater() {
    co_await eng::waitSeconds(kCopyLifetime);
    engine().destroy(&gameObject());
}

}  // namespace game
