/*
 * Plays a card, a rumble and a sound when a player's body enters the trigger. inside_ counts the
 * colliders of each body now in the volume, which lets onTriggerEnter react once per visit and
 * onTriggerExit tell when the visit is over. The card's return and the rumble run as sequences.
 * For both stored options 0 means on.
 */
#include "audiofx/achievements.h"

#include "audiofx/vibration.h"
#include "persistence/keys.h"
#include "persistence/preferences.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/animator.h"
#include "platform/render/texture.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

REFLECT_FIELDS(Achievements, Vibration, NameText, Text, Anim, SFX, NotificationText, NameNotifText,
               NotificationIcon, NotificationImage)

namespace {
// Gives the colliders of one rigidbody a common key; a collider without a body is its own key. The
// pointer is only compared, not followed.
const eng::Object* bodyOf(eng::Collider& c) {
    if (eng::Rigidbody* rb = c.attachedRigidbody()) return rb;
    return &c;
}
}  // namespace

void Achievements::onStart() {
    if (NameNotifText) NameNotifText->text = NameText;
    // Both options are read once here, unlike the player's name, which onFrame refreshes.
    Notifications = Preferences::get(keys::pref::NotificationsOptions, Notifications);
    Vibration = Preferences::get(keys::pref::GamePadVibration, Vibration);
}

void Achievements::onFrame() {
    NameText = Preferences::get(keys::pref::PlayerName, NameText);
}

void Achievements::onTriggerEnter(eng::Collider& other) {
    const eng::Object* body = bodyOf(other);
    for (Inside& in : inside_)
        if (in.body == body) {
            ++in.colliders;
            return;
        }
    // The body is recorded before the tag is tested, so other bodies are counted too. A car with
    // three colliders reaches the code below with its first one; the other two only raise the
    // count to 3.
    inside_.push_back({body, 1});
    if (!other.gameObject().compareTag("Player")) return;
    if (Notifications == 0) {
        if (Anim) Anim->play("AchievementAppear");
        if (NotificationIcon) NotificationIcon->sprite = NotificationImage;
        if (NameNotifText) NameNotifText->text = NameText;
        if (NotificationText) NotificationText->text = Text;
        startSequence(ReturnToRest());
    }
    // The rumble and the sound lie outside the notification test, so switching the card off leaves
    // both.
    if (Vibration == 0) startSequence(VibrationWait());
    if (SFX) SFX->play();
}

void Achievements::onTriggerExit(eng::Collider& other) {
    const eng::Object* body = bodyOf(other);
    // The count drops only for the matching body. A car that came in with three colliders is
    // forgotten at the third exit, after which it can set off the card again.
    for (size_t i = 0; i < inside_.size(); ++i)
        if (inside_[i].body == body && --inside_[i].colliders <= 0) {
            inside_.erase(inside_.begin() + long(i));
            return;
        }
}

eng::Sequence Achievements::ReturnToRest() {
    co_await eng::waitRealSeconds(kShowSeconds);
    if (Anim) Anim->play("RestState");
}

eng::Sequence Achievements::VibrationWait() {
    game::Vibration::rumbleNow(game::Vibration::kAchievement, kRumbleSeconds);
    co_await eng::waitRealSeconds(kRumbleSeconds);
}

}  // namespace game
