#pragma once
// Text to numbers and back, exactly and without the locale, in one form for every standard
// library the game builds with (the web build's has no floating-point from_chars/to_chars).
#include <string>
#include <string_view>

namespace eng {

/// Reads all of `text` as a decimal number ("12", "-0.5", "1e-3"): no spaces, no sign "+",
/// no hexadecimal, no "inf" or "nan". False, and `out` untouched, for anything else.
bool parseDouble(std::string_view text, double& out);
bool parseFloat(std::string_view text, float& out);

/// The shortest decimal that reads back as `value`, as mantissa digits and a power of ten:
/// 0.1 is {"1", -1}, 1250 is {"125", 3}. `value` is finite.
struct ShortestDecimal {
    bool negative = false;
    std::string digits;  ///< no leading or trailing zeros ("0" for zero)
    int exponent = 0;    ///< of the first digit: value = d.ddd × 10^exponent
};
ShortestDecimal shortestDecimal(double value);

}  // namespace eng
