/*
 * Recognises stunts along two paths that share Coins and Experience. onFrame starts the timed
 * wheelie, stoppie and air time counts and notes each take-off, while onPhysicsStep compares the z
 * angle with OldRotation to find flips. Each count is a sequence that waits, then updates the
 * counters and writes them to the preferences. Flags set by onFrame and by the ending counts
 * decide when the next wheelie or air time count may start.
 */
#include "progression/stunts_manager.h"

#include "persistence/keys.h"
#include "persistence/preferences.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"

namespace game {

REFLECT_FIELDS(StuntsManager, CarRotation, WheelieScoreFloat, StoppieScoreFloat, OldRotation,
               NewRotation, BackWheel, FrontWheel, AirCarRotation, Grounded, BackFlipScore,
               FrontFlipScore, AirTimeNumber, LastGroundTouch, TotalBackFlipScore,
               NewBackFlipScore, TotalFrontFlipScore, NewFrontFlipScore, TotalAirTimeScore,
               NewAirTimeScore, TotalWheelieScore, NewWheelieScore, WheelieScore,
               TotalStoppieScore, NewStoppieScore, AccelerateTouchButton, DecelerateTouchButton,
               StoppieScore, Coins, Experience, InAir, AirTimeCheck, WheelieCheck, AirCheck,
               isGrounded, Accelerate, Decelerate)

namespace {
constexpr float kWindowFrom = 300;  // degrees above the reference
constexpr float kWindowTo = 302;
}  // namespace

float StuntsManager::zAngle() const {
    return transform().eulerAngles().z;
}

void StuntsManager::onStart() {
    // The flag starts out false, and without this no wheelie count would ever start.
    WheelieCheck = true;
}

// ---- frame check ---------------------------------------------------------------------------

void StuntsManager::Wheelie() {
    if (BackWheel == 1 && FrontWheel == 0 && WheelieCheck) {
        startSequence(WheelieCount());
        // Stays false until WheelieCount ends, so a long wheelie runs one count after another
        // instead of one per frame.
        WheelieCheck = false;
    }
}

void StuntsManager::Stoppie() {
    if (BackWheel == 0 && FrontWheel == 1) {
        // No flag holds this back: a stoppie that lasts 30 frames and is over before its first
        // count ends starts 30 counts, 120 coins in all.
        startSequence(StoppieCount());
        eng::log::info("Stoppie");
    }
}

void StuntsManager::AirTime() {
    if (AirTimeCheck) {
        startSequence(AirCounter());
        AirTimeCheck = false;
    }
}

void StuntsManager::onFrame() {
    Wheelie();
    Stoppie();
    AirTime();
    // AirCheck is set further down, so the reference angle is taken on the frame after the one
    // that notices the take-off.
    if (!isGrounded && AirCheck) {
        AirCheck = false;
        OldRotation = zAngle();
    }
    if (BackWheel == 0 && FrontWheel == 0) {
        // True only on the first airborne frame after ground contact. Without this test
        // AirTimeCheck would be set again on every frame in the air and each would start a count.
        if (LastGroundTouch == 1) {
            LastGroundTouch = 0;
            AirTimeCheck = true;
            AirCheck = true;
        }
        if (Grounded == 1) {
            Grounded = 0;
            InAir = true;
        }
    } else if (BackWheel == 1 || FrontWheel == 1) {
        LastGroundTouch = 1;
        // Landing cancels an air count that has not started; one already waiting still pays.
        AirTimeCheck = false;
    }
}

// ---- flip check ----------------------------------------------------------------------------

void StuntsManager::onPhysicsStep() {
    NewRotation = zAngle();
    // A take-off at 350 degrees is thus treated as 0. At the low end, a reference under -302 would
    // put the whole window below 0 degrees, where NewRotation never is.
    if (OldRotation <= -300 || OldRotation >= 100) OldRotation = 0;
    // Example: a take-off at 10 degrees gives a window from 310 to 312.
    const bool inWindow =
        OldRotation + kWindowFrom <= NewRotation && NewRotation <= OldRotation + kWindowTo;
    if (DecelerateTouchButton == 0 && AccelerateTouchButton == 1 && inWindow) {
        eng::log::info("New Back Flip System Worked Successfuly!");
        BackFlipScore += 1;
        Coins += 10;
        Experience += 5;
        // BackFlipScore is 1 here and cleared below, so the total rises by one per flip;
        // StuntCaption multiplies that rise by the flip's reward.
        TotalBackFlipScore += BackFlipScore;
        NewBackFlipScore = TotalBackFlipScore;
        // Example: a flip found at 301 leaves -59, which moves the next window to 241 to 243, so
        // staying at 301 does not pay again.
        OldRotation = NewRotation - 360;
        Preferences::set(keys::pref::TotalBackFlipScore, TotalBackFlipScore);
        Preferences::set(keys::pref::Coins, Coins);
        Preferences::set(keys::pref::Experience, Experience);
        BackFlipScore = 0;
    }
    // Tested with what the back flip left: its new reference puts the window out of reach.
    if (DecelerateTouchButton == 1 && AccelerateTouchButton == 0 &&
        OldRotation + kWindowFrom <= NewRotation && NewRotation <= OldRotation + kWindowTo) {
        eng::log::info("Front Flip System Worked Successfuly!");
        OldRotation = NewRotation;
        FrontFlipScore += 1;
        Coins += 10;
        Experience += 5;
        TotalFrontFlipScore += FrontFlipScore;
        NewFrontFlipScore = TotalFrontFlipScore;
        Preferences::set(keys::pref::Coins, Coins);
        Preferences::set(keys::pref::Experience, Experience);
        FrontFlipScore = 0;
    }
}

// ---- timed counts --------------------------------------------------------------------------

eng::Sequence StuntsManager::WheelieCount() {
    co_await eng::waitRealSeconds(kCountSeconds);
    WheelieScore = 0;
    WheelieScoreFloat = 0.25f;
    // WheelieCheck is still false, so this call starts nothing; the next line lets onFrame start
    // another count.
    Wheelie();
    WheelieCheck = true;
    TotalWheelieScore += WheelieScore;
    NewWheelieScore = TotalWheelieScore;
    Preferences::set(keys::pref::TotalWheelieScore, TotalWheelieScore);
    Preferences::set(keys::pref::Coins, Coins);
    Preferences::set(keys::pref::Experience, Experience);
    if (WheelieScoreFloat == 1) WheelieScoreFloat = 0;
}

eng::Sequence StuntsManager::StoppieCount() {
    co_await eng::waitRealSeconds(kCountSeconds);
    StoppieScore = 0;
    Coins += 4;
    Experience += 4;
    StoppieScoreFloat = 0.25f;
    // If the car is still on its front wheels, this starts one more count besides those from
    // onFrame.
    Stoppie();
    TotalStoppieScore += StoppieScore;
    NewStoppieScore = TotalStoppieScore;
    Preferences::set(keys::pref::TotalStoppieScore, TotalStoppieScore);
    Preferences::set(keys::pref::Coins, Coins);
    Preferences::set(keys::pref::Experience, Experience);
    if (StoppieScoreFloat == 1) StoppieScoreFloat = 0;
}

eng::Sequence StuntsManager::AirCounter() {
    co_await eng::waitRealSeconds(kCountSeconds);
    AirTimeNumber += 1;
    Coins += 1;
    Experience += 1;
    AirTime();
    TotalAirTimeScore += AirTimeNumber;
    NewAirTimeScore = TotalAirTimeScore;
    Preferences::set(keys::pref::TotalAirTimeScore, TotalAirTimeScore);
    Preferences::set(keys::pref::Coins, Coins);
    Preferences::set(keys::pref::Experience, Experience);
    // No wait lies between the increment and this reset, so overlapping counts add one each to the
    // total.
    AirTimeNumber = 0;
    // Still airborne, so onFrame starts the next count. A 2 s jump pays at about 0.75, 1.5 and
    // 2.25 s, the last after the landing.
    if (LastGroundTouch == 0) AirTimeCheck = true;
}

}  // namespace game
