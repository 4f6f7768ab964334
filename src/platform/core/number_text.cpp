/*
 * Converts a complete text to an integer or finite double, or gives nullopt.
 */
#include "platform/core/number_text.h"

#include <cmath>
#include <limits>

#include "platform/core/numbers.h"

namespace eng {

std::optional<int64_t> parseWholeNumber(std::string_view text) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    if (i >= text.size()) return std::nullopt;
    uint64_t v = 0;
    // The negative range reaches one further: 2^63 against 2^63 - 1.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        const uint64_t d = uint64_t(c - '0');
        // Tests v * 10 + d > limit without overflowing. For positives, 922337203685477580 may be
        // followed by 7 but not by 8.
        if (v > (limit - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    // The minimum is returned directly, as its magnitude does not fit in int64_t to be negated.
    if (negative) return v == limit ? std::numeric_limits<int64_t>::min() : -int64_t(v);
    return int64_t(v);
}

std::optional<double> parseDecimal(std::string_view text) {
    double v = 0;
    if (!parseDouble(text, v) || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace eng
