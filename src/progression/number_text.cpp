#include "progression/number_text.h"

#include <cmath>
#include <cstdio>

namespace game {

std::string generalNumberText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.7G", value);
    std::string s = buf;
    // printf writes two exponent digits at least ("1E+07"); the label shows "1E+07" too,
    // so only a negative zero needs mending.
    if (s == "-0") s = "0";
    return s;
}

std::string fixedNoDecimalsText(double value) {
    if (!std::isfinite(value)) return generalNumberText(value);
    const double r = std::round(value);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.0f", r == 0 ? 0.0 : r);
    return buf;
}

}  // namespace game
