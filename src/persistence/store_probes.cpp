// Scripts read the two stores through "pref:Key" and "save:Key" probes: the value as
// stored (the preference with its own type; the save file's JSON), or null when absent.
#include "persistence/save_files.h"
#include "platform/app/script_runner.h"
#include "platform/data/resources.h"
#include "platform/storage/preference_store.h"

namespace {

const bool kRegistered = [] {
    eng::registerStoreProbe(
        "pref", [](const std::string& key, std::string& error) -> std::optional<eng::Json> {
            eng::PreferenceStore* store = eng::PreferenceStore::current();
            if (!store) return error = "no preference store", std::nullopt;
            auto type = store->typeOf(key);
            if (!type) return eng::Json();
            switch (*type) {
                case eng::PreferenceStore::Type::Int:
                    return eng::Json(store->getInt(key));
                case eng::PreferenceStore::Type::Float:
                    return eng::Json(store->getFloat(key));
                case eng::PreferenceStore::Type::String:
                    return eng::Json(store->getString(key));
            }
            return eng::Json();
        });
    eng::registerStoreProbe(
        "save", [](const std::string& key, std::string& error) -> std::optional<eng::Json> {
            if (!game::SaveFiles::validKey(key))
                return error = "not a save-file key: " + key, std::nullopt;
            // Read as the game reads it: a pipe or an oversized file is an error line, not a
            // hang or a stall; a missing file is null.
            std::string text, why;
            if (!game::SaveFiles::readText(key, text, why)) {
                if (why == "no such file") return eng::Json();
                return error = "save file " + key + ": " + why, std::nullopt;
            }
            auto parsed = eng::Resources::parse(text, key);
            // A file that is not JSON (or nested past what we read) is shown as its text, as
            // the game would read it: a default.
            return parsed ? parsed.value() : eng::Json(text);
        });
    return true;
}();

}  // namespace
