#pragma once
// Strict reading of numbers typed by people (command line, small text settings): the whole
// text must be the number. Whole numbers are digits with an optional minus sign; decimals
// are C notation ("0.5", "-3", "1e-3"). No spaces, hex, "inf" or "nan", and nothing that
// does not fit: a value out of range is the caller's error, never a wrapped or cast value.
#include <cstdint>
#include <optional>
#include <string_view>

namespace eng {

/// A whole number in digits, or nullopt (also when it does not fit in 64 bits).
std::optional<int64_t> parseWholeNumber(std::string_view text);
/// A finite decimal number, or nullopt.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace eng
