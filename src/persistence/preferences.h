#pragma once
// Typed access to the current engine's preference store through the key table: the key's
// type picks the entry type, so pref::Coins can only be read and written as an int.
//
//   int car = Preferences::get(keys::pref::Car, ChoosedVehicleNumber);
//   Preferences::set(keys::pref::Car, 2);
//
// Keys made from parts (keys::lockFlagKey) go through eng::Prefs by text. Main thread only;
// the store's contract is in platform/storage/preference_store.h.
#include <string>
#include <string_view>
#include <type_traits>

#include "persistence/keys.h"
#include "platform/storage/preference_store.h"

namespace game {

class Preferences {
  public:
    template <class T>
    static T get(keys::PreferenceKey<T> key, const std::type_identity_t<T>& defaultValue = T{}) {
        if constexpr (std::is_same_v<T, int>)
            return eng::Prefs::getInt(key.text, defaultValue);
        else if constexpr (std::is_same_v<T, float>)
            return eng::Prefs::getFloat(key.text, defaultValue);
        else
            return eng::Prefs::getString(key.text, defaultValue);
    }
    template <class T>
    static void set(keys::PreferenceKey<T> key, const std::type_identity_t<T>& value) {
        if constexpr (std::is_same_v<T, int>)
            eng::Prefs::setInt(key.text, value);
        else if constexpr (std::is_same_v<T, float>)
            eng::Prefs::setFloat(key.text, value);
        else
            eng::Prefs::setString(key.text, value);
    }
    template <class T>
    static bool has(keys::PreferenceKey<T> key) {
        return eng::Prefs::hasKey(key.text);
    }
};

}  // namespace game
