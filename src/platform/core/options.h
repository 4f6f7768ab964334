#pragma once
// The command line. Each facility registers the options it reads (with their help text)
// next to its code, so `--help` lists them all and unknown options are refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

struct OptionSpec {
    std::string name;       ///< "--width"
    std::string valueName;  ///< "N"; empty for a flag
    std::string help;
};

class OptionRegistry {
  public:
    static bool add(OptionSpec spec);
    static const std::vector<OptionSpec>& all();
    static const OptionSpec* find(std::string_view name);
};

/// Parsed command-line values.
class Options {
  public:
    /// Parses argv; an unknown option or a missing value is an error text.
    static std::optional<Options> parse(int argc, const char* const* argv, std::string& error);
    bool has(std::string_view name) const;
    std::string get(std::string_view name, std::string_view fallback = {}) const;
    /// The value as a number; `fallback` when absent; nullopt when present but malformed.
    std::optional<double> number(std::string_view name, double fallback) const;
    /// Strictly read values within [min, max]: `fallback` when absent; nullopt with a
    /// message naming the option, its range and the text when malformed or out of range.
    std::optional<int64_t> wholeNumber(std::string_view name, int64_t fallback, int64_t min,
                                       int64_t max, std::string& error) const;
    std::optional<double> decimal(std::string_view name, double fallback, double min,
                                  double max, std::string& error) const;
    void set(std::string name, std::string value) { values_[std::move(name)] = std::move(value); }
    static std::string helpText();

    /// A facility that cannot do what an option asks logs why here and fails its install:
    /// the run then ends with the command-line exit code (2), not a start-up failure (1).
    void refuse(const std::string& message) const;
    bool refused() const { return refused_; }

  private:
    std::unordered_map<std::string, std::string> values_;
    mutable bool refused_ = false;
};

}  // namespace eng

#define FD_OPTION(name, valueName, help)                                     \
    [[maybe_unused]] static const bool FD_OPTION_CAT(fd_option_, __LINE__) = \
        ::eng::OptionRegistry::add({name, valueName, help});
#define FD_OPTION_CAT(a, b) FD_OPTION_CAT_(a, b)
#define FD_OPTION_CAT_(a, b) a##b
