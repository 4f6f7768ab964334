/*
 * Holds the registry of known options and checks the command line against it. Registration comes
 * first, since parse refuses names it cannot find. Parsed values stay as text in a map, and the
 * typed getters convert and range-check them only when asked, so a malformed number surfaces at
 * the getter and not in parse.
 */
#include "platform/core/options.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/number_text.h"

namespace eng {
namespace {
std::vector<OptionSpec>& specs() {
    // Created on first use, because FD_OPTION calls add during static initialisation, whose order
    // across source files is not fixed.
    static std::vector<OptionSpec> s;
    return s;
}
}  // namespace

// The first registration of a name wins and later ones are dropped. The result is true either way;
// it gives the FD_OPTION constant something to be initialised from.
bool OptionRegistry::add(OptionSpec spec) {
    for (auto& s : specs())
        if (s.name == spec.name) return true;
    specs().push_back(std::move(spec));
    return true;
}

const std::vector<OptionSpec>& OptionRegistry::all() {
    return specs();
}

// The pointer goes into the registry's vector, so a later add may invalidate it.
const OptionSpec* OptionRegistry::find(std::string_view name) {
    for (auto& s : specs())
        if (s.name == name) return &s;
    return nullptr;
}

std::optional<Options> Options::parse(int argc, const char* const* argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // Splits at the first '=' only: "--name=a=b" gives the value "a=b".
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        const OptionSpec* spec = OptionRegistry::find(arg);
        if (!spec) {
            error = "unknown option " + arg + " (see --help)";
            return std::nullopt;
        }
        if (spec->valueName.empty()) {
            if (inlineValue) {
                error = "option " + arg + " takes no value";
                return std::nullopt;
            }
            // A flag is stored as "1", so has finds it and number reads it as 1.
            o.values_[arg] = "1";
            continue;
        }
        // An inline value skips this check, so "--name=--text" can pass a value with leading
        // dashes. A single dash, as in "-5", is accepted in both forms.
        if (!inlineValue) {
            // A value never is the next option: "--scene --headless" lacks its scene.
            if (i + 1 >= argc || std::string_view(argv[i + 1]).rfind("--", 0) == 0) {
                error = "option " + arg + " needs a value " + spec->valueName;
                if (i + 1 < argc) error += std::string(", not the option ") + argv[i + 1];
                return std::nullopt;
            }
            value = argv[++i];
        }
        // Catches both "--name=" and a separate empty argument.
        if (value.empty()) {
            error = "option " + arg + " needs a value " + spec->valueName + ", not an empty text";
            return std::nullopt;
        }
        // When an option is repeated, the last value wins.
        o.values_[arg] = value;
    }
    return o;
}

bool Options::has(std::string_view name) const {
    return values_.count(std::string(name)) > 0;
}

std::string Options::get(std::string_view name, std::string_view fallback) const {
    auto it = values_.find(std::string(name));
    return it == values_.end() ? std::string(fallback) : it->second;
}

std::optional<double> Options::number(std::string_view name, double fallback) const {
    auto it = values_.find(std::string(name));
    if (it == values_.end()) return fallback;
    return parseDecimal(it->second);
}

std::optional<int64_t> Options::wholeNumber(std::string_view name, int64_t fallback, int64_t min,
                                            int64_t max, std::string& error) const {
    auto it = values_.find(std::string(name));
    // The fallback is not checked against min and max, so a caller may pass one outside the range
    // to recognise an absent option.
    if (it == values_.end()) return fallback;
    auto v = parseWholeNumber(it->second);
    if (!v || *v < min || *v > max) {
        error = std::string(name) + " takes a whole number from " + std::to_string(min) +
                " to " + std::to_string(max) + ", not \"" + it->second + "\"";
        return std::nullopt;
    }
    return v;
}

std::optional<double> Options::decimal(std::string_view name, double fallback, double min,
                                       double max, std::string& error) const {
    auto it = values_.find(std::string(name));
    if (it == values_.end()) return fallback;
    auto v = parseDecimal(it->second);
    if (!v || *v < min || *v > max) {
        error = fmt::format("{} takes a number from {:g} to {:g}, not \"{}\"", name, min, max,
                            it->second);
        return std::nullopt;
    }
    return v;
}

// Callable on a const Options because refused_ is mutable.
void Options::refuse(const std::string& message) const {
    log::error("{}", message);
    refused_ = true;
}

std::string Options::helpText() {
    std::string out = "Usage: flipdrive [options]\n\nOptions:\n";
    // A copy, so sorting leaves the registry in registration order.
    auto list = specs();
    std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.name < b.name; });
    for (auto& s : list) {
        std::string left = "  " + s.name + (s.valueName.empty() ? "" : " " + s.valueName);
        // Aligns the help column: "  --width N" has 11 characters and gets 17 spaces; entries of
        // 28 or more get two.
        if (left.size() < 28)
            left.resize(28, ' ');
        else
            left += "  ";
        out += left + s.help + "\n";
    }
    return out;
}

}  // namespace eng
