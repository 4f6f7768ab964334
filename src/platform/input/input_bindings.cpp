/*
 * Turns JSON bindings documents into lists of AxisBinding and combines the shipped list with the
 * user's. Loading hands each document to the parser, which walks its "axes" list and converts one
 * entry at a time through a small field reader. The first problem found stops the work, and its
 * message travels back up as text, gaining the source, the entry index and the field on the way. A
 * document therefore yields either its whole list or an error, and only the loading step writes to
 * the log.
 */
#include "platform/input/input_bindings.h"

#include <filesystem>

#include "platform/app/paths.h"
#include "platform/core/log.h"
#include "platform/data/resources.h"

namespace eng {
namespace {

// Checks and converts the optional fields of one entry. A field that is absent counts as success
// and leaves `out` at the default it already had. The entry is held by reference, so a Reader must
// not outlive the JSON it reads.
struct Reader {
    const Json& entry;
    std::string where;
    std::string error;

    // The result is false in every case, so a check can store its message and report failure in a
    // single return statement.
    bool fail(const std::string& field, const std::string& what) {
        error = where + ": \"" + field + "\" " + what;
        return false;
    }
    // `convert` appends to `out` itself and calls fail() before returning false. Items converted
    // before a bad one stay in `out`, which does no harm because readEntry drops the whole binding
    // on failure.
    template <class T, class F>
    bool list(const char* field, std::vector<T>& out, F&& convert) {
        if (!entry.contains(field)) return true;
        const Json& v = entry[field];
        if (!v.is_array()) return fail(field, "must be a list");
        for (const Json& item : v)
            if (!convert(item, out)) return false;
        return true;
    }
    bool number(const char* field, float& out, float min) {
        if (!entry.contains(field)) return true;
        const Json& v = entry[field];
        // The type test has to come first, since get<double>() throws on a string. The message
        // prints `min` cut to an integer, so pass whole numbers as minimum.
        if (!v.is_number() || v.get<double>() < min) return fail(field, "must be a number of at least " + std::to_string(int(min)));
        out = v.get<float>();
        return true;
    }
    bool flag(const char* field, bool& out) {
        if (!entry.contains(field)) return true;
        if (!entry[field].is_boolean()) return fail(field, "must be true or false");
        out = entry[field].get<bool>();
        return true;
    }
};

// The complete set of names an entry may contain. A new field has to be added here as well as read
// in readEntry, or entries that use it are refused as unknown.
const char* const kFields[] = {"name",    "positive",    "negative",    "padPositive", "padNegative",
                               "padAxes", "mouseButtons", "mouse",      "sensitivity", "gravity",
                               "dead",    "snap",        "invert"};

std::optional<AxisBinding> readEntry(const Json& e, const std::string& where, std::string& error) {
    if (!e.is_object()) {
        error = where + ": an entry must be an object";
        return std::nullopt;
    }
    AxisBinding b;
    Reader r{e, where, {}};
    // Refusing unknown names turns a misspelt field such as "gravty" into an error, where it would
    // otherwise quietly leave gravity at its default.
    for (auto it = e.begin(); it != e.end(); ++it) {
        bool known = false;
        for (const char* f : kFields) known = known || it.key() == f;
        if (!known) {
            error = where + ": unknown field \"" + it.key() + "\"";
            return std::nullopt;
        }
    }
    if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty()) {
        error = where + ": \"name\" must be a non-empty string";
        return std::nullopt;
    }
    b.name = e["name"].get<std::string>();
    // From here on errors cite the name as well as the index, for example: assets/input.json:
    // axes[0] ("Vertical"): "dead" must be below 1.
    r.where = where + " (\"" + b.name + "\")";
    // Builds the converter for one key list. The inner lambda copies the `field` pointer, as the
    // parameter is gone by the time list() runs it, and refers to `r`, which lives until readEntry
    // returns.
    auto keys = [&](const char* field) {
        return [&r, field](const Json& item, std::vector<Key>& out) {
            if (!item.is_string()) return r.fail(field, "must list key names");
            auto k = keyFromName(item.get<std::string>());
            if (!k) return r.fail(field, "names an unknown key \"" + item.get<std::string>() + "\"");
            out.push_back(*k);
            return true;
        };
    };
    auto buttons = [&](const char* field) {
        return [&r, field](const Json& item, std::vector<PadButton>& out) {
            if (!item.is_string()) return r.fail(field, "must list game-pad button names");
            auto k = padButtonFromName(item.get<std::string>());
            if (!k) return r.fail(field, "names an unknown game-pad button \"" + item.get<std::string>() + "\"");
            out.push_back(*k);
            return true;
        };
    };
    // The && chain stops at the first failure, so r.error keeps that message. Fields are checked
    // in the order written here, whatever their order in the file.
    bool ok = r.list("positive", b.positive, keys("positive")) && r.list("negative", b.negative, keys("negative")) &&
              r.list("padPositive", b.padPositive, buttons("padPositive")) &&
              r.list("padNegative", b.padNegative, buttons("padNegative")) &&
              r.list("padAxes", b.padAxes,
                     [&r](const Json& item, std::vector<PadAxisBinding>& out) {
                         if (!item.is_object() || !item.contains("axis") || !item["axis"].is_string())
                             return r.fail("padAxes", "entries need \"axis\" with an axis name");
                         auto a = padAxisFromName(item["axis"].get<std::string>());
                         if (!a) return r.fail("padAxes", "names an unknown axis \"" + item["axis"].get<std::string>() + "\"");
                         // The scale is 1 unless given. Negative numbers are accepted, as that is
                         // how a trigger serves as the negative side.
                         PadAxisBinding p{*a, 1};
                         if (item.contains("scale")) {
                             if (!item["scale"].is_number()) return r.fail("padAxes", "\"scale\" must be a number");
                             p.scale = item["scale"].get<float>();
                         }
                         out.push_back(p);
                         return true;
                     }) &&
              r.list("mouseButtons", b.mouseButtons,
                     [&r](const Json& item, std::vector<int>& out) {
                         // Input keeps its mouse button state in arrays of five, so this limit and
                         // those sizes have to change together.
                         if (!item.is_number_integer() || item.get<int>() < 0 || item.get<int>() > 4)
                             return r.fail("mouseButtons", "must list button numbers 0 to 4");
                         out.push_back(item.get<int>());
                         return true;
                     }) &&
              r.number("sensitivity", b.sensitivity, 0) && r.number("gravity", b.gravity, 0) &&
              r.number("dead", b.dead, 0) && r.flag("snap", b.snap) && r.flag("invert", b.invert);
    // number() checks only a lower bound, so the upper one is tested here: 0.19 passes, 1 fails.
    // Testing `ok` first keeps an earlier error from being overwritten.
    if (ok && b.dead >= 1) ok = r.fail("dead", "must be below 1");
    if (ok && e.contains("mouse")) {
        const Json& m = e["mouse"];
        const std::string s = m.is_string() ? m.get<std::string>() : "";
        // Matched with exact case, unlike the game-pad names: "x" is accepted and "X" is refused.
        if (s == "x") b.mouse = MouseAxis::X;
        else if (s == "y") b.mouse = MouseAxis::Y;
        else if (s == "wheel") b.mouse = MouseAxis::Wheel;
        else ok = r.fail("mouse", "must be \"x\", \"y\" or \"wheel\"");
    }
    if (!ok) {
        error = r.error;
        return std::nullopt;
    }
    return b;
}

}  // namespace

// An empty "axes" list is valid and gives an empty result. Two entries with the same name are not
// an error here, and both end up in the list.
Result<std::vector<AxisBinding>> InputBindings::parse(const Json& doc, const std::string& source) {
    using R = Result<std::vector<AxisBinding>>;
    if (!doc.is_object() || !doc.contains("axes") || !doc["axes"].is_array())
        return R::failure(source + ": expected {\"axes\": [...]}");
    std::vector<AxisBinding> out;
    const Json& axes = doc["axes"];
    for (size_t i = 0; i < axes.size(); ++i) {
        std::string error;
        auto b = readEntry(axes[i], source + ": axes[" + std::to_string(i) + "]", error);
        if (!b) return R::failure(error);
        out.push_back(std::move(*b));
    }
    return out;
}

// An override replaces the whole entry, not single fields. One that gives only "name" and
// "gravity" drops the shipped keys and takes AxisBinding's defaults for the rest. Names are
// compared with exact case. A new name that appears twice in `overrides` ends up once in `base`,
// with the later entry winning, because the first was appended before the second is looked up.
void InputBindings::merge(std::vector<AxisBinding>& base, const std::vector<AxisBinding>& overrides) {
    for (const AxisBinding& o : overrides) {
        bool replaced = false;
        for (AxisBinding& b : base)
            if (b.name == o.name) {
                b = o;
                replaced = true;
            }
        if (!replaced) base.push_back(o);
    }
}

std::vector<AxisBinding> InputBindings::loadDefaultAndUser() {
    std::vector<AxisBinding> bindings;
    // A bad shipped file is logged and leaves the list empty, but loading goes on, so the user's
    // entries can still take effect.
    auto doc = Resources::json("input.json");
    if (!doc.ok()) {
        log::error("input bindings: {}", doc.error());
    } else if (auto parsed = parse(*doc.value(), "assets/input.json"); !parsed.ok()) {
        log::error("input bindings: {}", parsed.error());
    } else {
        bindings = std::move(parsed.value());
    }

    // The user's file only ever adds to the shipped bindings: when any part of it is bad
    // the whole file is set aside, so a typo cannot leave half the controls unbound.
    const std::filesystem::path user = Paths::configDir() / "input.json";
    std::error_code ec;
    // Having no user file is the normal case and is not logged. The error_code overload returns
    // false instead of throwing when the path cannot be examined, which then counts as no file.
    if (!std::filesystem::exists(user, ec)) return bindings;
    auto text = readTextFile(user);
    if (!text.ok()) {
        log::error("input bindings: {} is ignored: {}", user.string(), text.error());
        return bindings;
    }
    auto json = Resources::parse(text.value(), user.string());
    if (!json.ok()) {
        log::error("input bindings: {} is ignored: {}", user.string(), json.error());
        return bindings;
    }
    auto parsed = parse(json.value(), user.string());
    if (!parsed.ok()) {
        log::error("input bindings: {} is ignored: {}", user.string(), parsed.error());
        return bindings;
    }
    merge(bindings, parsed.value());
    // Counts the entries in the user's file, those that replaced a shipped one and those that
    // added a name alike.
    log::info("input bindings: {} override(s) from {}", parsed.value().size(), user.string());
    return bindings;
}

}  // namespace eng
