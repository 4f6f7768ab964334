#pragma once
// Every key the game keeps between runs, with its store and type. Components name keys
// through these constants, never through string literals; the store and the type are part
// of a key's identity, so `save::Coins` (the wallet, a float file) and `pref::Coins` (stunt
// coins of the last level, an int preference) are two unrelated values.
//
//   SaveFiles::saveFloat(keys::save::Coins.text, coins);         // by text
//   SaveFiles::save(keys::save::Coins, coins);                    // typed: float only
//   Preferences::set(keys::pref::Coins, stuntCoins);              // typed: int only
//
// Save-file keys are read with SaveFiles (persistence/save_files.h), preference keys with
// Preferences (persistence/preferences.h) or eng::Prefs. Where the reading component has a
// fixed default it is in `defaults`; other readers pass their scene value.
#include <array>
#include <string>
#include <string_view>
#include <type_traits>

namespace game::keys {

enum class Store { SaveFile, Preference };
enum class ValueType { Int, Float, Bool, String };

/// A save-file key; T is int, float or bool.
template <class T>
struct SaveFileKey {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool>);
    using Value = T;
    static constexpr Store store = Store::SaveFile;
    std::string_view text;
};

/// A preference key; T is int, float or std::string.
template <class T>
struct PreferenceKey {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float> ||
                  std::is_same_v<T, std::string>);
    using Value = T;
    static constexpr Store store = Store::Preference;
    std::string_view text;
};

template <class T>
constexpr ValueType valueTypeOf() {
    if constexpr (std::is_same_v<T, int>)
        return ValueType::Int;
    else if constexpr (std::is_same_v<T, float>)
        return ValueType::Float;
    else if constexpr (std::is_same_v<T, bool>)
        return ValueType::Bool;
    else
        return ValueType::String;
}

/// One row of the key table.
struct KeyInfo {
    Store store;
    ValueType type;
    std::string_view text;

    template <class T>
    constexpr KeyInfo(SaveFileKey<T> k)
        : store(Store::SaveFile), type(valueTypeOf<T>()), text(k.text) {}
    template <class T>
    constexpr KeyInfo(PreferenceKey<T> k)
        : store(Store::Preference), type(valueTypeOf<T>()), text(k.text) {}
};

// ---- save files: one file per key in the data folder ------------------------------------
namespace save {
/// Highest open level of the loaded-level flow, also the next level to play (from 0).
inline constexpr SaveFileKey<int> Level{"Level"};
/// Level index chosen for the next level host scene.
inline constexpr SaveFileKey<int> LoadedLevel{"LoadedLevel"};
/// "LoadedLevel" holds a choice that has not been used yet.
inline constexpr SaveFileKey<bool> LoadedLevelMainMenu{"LoadedLevelMainMenu"};
/// Coins owned (the wallet).
inline constexpr SaveFileKey<float> Coins{"Coins"};
/// Diamonds owned.
inline constexpr SaveFileKey<float> Diamonds{"Diamonds"};
/// Cumulative experience points.
inline constexpr SaveFileKey<float> ExperiencePoints{"ExperiencePoints"};
/// Experience level, a whole number held as a float.
inline constexpr SaveFileKey<float> CurrentLevel{"CurrentLevel"};
/// Cumulative experience at which the next experience level is reached.
inline constexpr SaveFileKey<float> RequiredExperiencePoints{"RequiredExperiencePoints"};
/// Difficulty 0 … 3; sets the car's starting hit points.
inline constexpr SaveFileKey<int> Difficulty{"Difficulty"};
/// Touch layout: 0 tilt steering, 5 on-screen steering wheel, other values steering buttons.
inline constexpr SaveFileKey<int> TouchLayout{"TouchLayout"};
/// The player has changed the touch layout at least once.
inline constexpr SaveFileKey<bool> TouchLayoutChanged{"TouchLayoutChanged"};
/// Touch steering sensitivity (spelled so on purpose: it matches the field name).
inline constexpr SaveFileKey<float> Senstivity{"Senstivity"};
/// Ad checks since the last ad was shown.
inline constexpr SaveFileKey<int> AdTime{"AdTime"};
/// Lifetime counters (read-modify-write, one key at a time).
inline constexpr SaveFileKey<int> StatsLevelsPlayed{"StatsLevelsPlayed"};
inline constexpr SaveFileKey<int> StatsLevelsFinished{"StatsLevelsFinished"};
inline constexpr SaveFileKey<int> StatsLevelsFailed{"StatsLevelsFailed"};
inline constexpr SaveFileKey<int> StatsCrashes{"StatsCrashes"};
}  // namespace save

// ---- preferences: typed entries in the preference store ---------------------------------
namespace pref {
/// Highest scene build index released in the scene-per-level flow (read only when present).
inline constexpr PreferenceKey<int> Level{"Level"};
/// Which level the host scene creates: 1 the stored index, 0 the stored index − 1.
inline constexpr PreferenceKey<int> LevelState{"LevelState"};
/// Level number of the mode-scene flow.
inline constexpr PreferenceKey<int> LevelNumber{"LevelNumber"};
/// Highest level number open on the fixed lock buttons.
inline constexpr PreferenceKey<int> UnlockedLevelNumber{"UnlockedLevelNumber"};
/// Stunt totals of the current or last level scene.
inline constexpr PreferenceKey<int> TotalBackFlipScore{"TotalBackFlipScore"};
inline constexpr PreferenceKey<int> TotalAirTimeScore{"TotalAirTimeScore"};
inline constexpr PreferenceKey<int> TotalWheelieScore{"TotalWheelieScore"};
inline constexpr PreferenceKey<int> TotalStoppieScore{"TotalStoppieScore"};
/// Coins earned by stunts in the current or last level scene; not the wallet.
inline constexpr PreferenceKey<int> Coins{"Coins"};
/// Experience earned by stunts in the current or last level scene.
inline constexpr PreferenceKey<int> Experience{"Experience"};
/// Number of the chosen car, from 0.
inline constexpr PreferenceKey<int> Car{"Car"};
/// Graphics quality level chosen on the settings screen.
inline constexpr PreferenceKey<int> CurrentQualityLevel{"CurrentQualityLevel"};
/// Quality level applied when the start-up quality component is created.
inline constexpr PreferenceKey<int> CurrentGraphicsOptions{"CurrentGraphicsOptions"};
/// Volumes, in the audio mixer's units (decibels).
inline constexpr PreferenceKey<float> SoundVolume{"SoundVolume"};
inline constexpr PreferenceKey<float> MusicVolume{"MusicVolume"};
/// A player name has been applied (1).
inline constexpr PreferenceKey<int> NameChanged{"NameChanged"};
/// The applied name as typed.
inline constexpr PreferenceKey<std::string> PlayerName{"PlayerName"};
/// The applied name as displayed.
inline constexpr PreferenceKey<std::string> PlayerNameString{"PlayerNameString"};
/// A licence-plate text has been applied (1).
inline constexpr PreferenceKey<int> LicensePlateNameChanged{"LicensePlateNameChanged"};
/// The applied plate text as typed.
inline constexpr PreferenceKey<std::string> LicensePlateText{"LicensePlateText"};
/// The applied plate text as displayed.
inline constexpr PreferenceKey<std::string> LicensePlateString{"LicensePlateString"};
/// Number of the plate design.
inline constexpr PreferenceKey<int> LicensePlateDesign{"LicensePlateDesign"};
/// 0 shows achievement cards; any other value suppresses them.
inline constexpr PreferenceKey<int> NotificationsOptions{"NotificationsOptions"};
/// Vibration switch of the achievement card.
inline constexpr PreferenceKey<int> GamePadVibration{"GamePadVibration"};
}  // namespace pref

// ---- keys made from parts ---------------------------------------------------------------
/// Preference lock flag of a level on the level-selection screen: "level1:2" (presence only).
inline std::string lockFlagKey(int world, int level) {
    return "level" + std::to_string(world) + ":" + std::to_string(level);
}
/// Save-file key of a statistics-screen entry: "Stats" + entry ("LevelsPlayed" →
/// "StatsLevelsPlayed"); an int read with default 0.
inline std::string statsKey(std::string_view entry) {
    return "Stats" + std::string(entry);
}

// ---- defaults fixed by their readers ------------------------------------------------------
namespace defaults {
inline constexpr int Level = 1;  ///< save::Level at level selection and the main screen
inline constexpr bool LoadedLevelMainMenu = false;
inline constexpr int Difficulty = 1;
inline constexpr int TouchLayout = 0;
inline constexpr bool TouchLayoutChanged = false;
inline constexpr float Senstivity = 0.75f;
inline constexpr int AdTime = 0;
inline constexpr int Stats = 0;       ///< every "Stats…" counter
inline constexpr int LevelState = 1;  ///< pref::LevelState
inline constexpr int NameChanged = 0;
inline constexpr std::string_view PlayerNameString = "Player";
inline constexpr int LicensePlateNameChanged = 0;
inline constexpr int LicensePlateDesign = 0;
inline constexpr int NotificationsOptions = 0;
}  // namespace defaults

/// Every fixed key, once (the lock flags and "Stats" + entry keys are made from parts).
inline constexpr auto table = std::to_array<KeyInfo>({
    save::Level,
    save::LoadedLevel,
    save::LoadedLevelMainMenu,
    save::Coins,
    save::Diamonds,
    save::ExperiencePoints,
    save::CurrentLevel,
    save::RequiredExperiencePoints,
    save::Difficulty,
    save::TouchLayout,
    save::TouchLayoutChanged,
    save::Senstivity,
    save::AdTime,
    save::StatsLevelsPlayed,
    save::StatsLevelsFinished,
    save::StatsLevelsFailed,
    save::StatsCrashes,
    pref::Level,
    pref::LevelState,
    pref::LevelNumber,
    pref::UnlockedLevelNumber,
    pref::TotalBackFlipScore,
    pref::TotalAirTimeScore,
    pref::TotalWheelieScore,
    pref::TotalStoppieScore,
    pref::Coins,
    pref::Experience,
    pref::Car,
    pref::CurrentQualityLevel,
    pref::CurrentGraphicsOptions,
    pref::SoundVolume,
    pref::MusicVolume,
    pref::NameChanged,
    pref::PlayerName,
    pref::PlayerNameString,
    pref::LicensePlateNameChanged,
    pref::LicensePlateText,
    pref::LicensePlateString,
    pref::LicensePlateDesign,
    pref::NotificationsOptions,
    pref::GamePadVibration,
});

}  // namespace game::keys
