#include "platform/core/numbers.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng {

bool parseDouble(std::string_view text, double& out) {
    // Check the shape first, so strtod's extras (spaces, "+", hex, inf, nan) never pass.
    size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    size_t digits = 0;
    while (i < text.size() && std::isdigit((unsigned char)text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit((unsigned char)text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        size_t expDigits = 0;
        while (i < text.size() && std::isdigit((unsigned char)text[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != text.size()) return false;
    const std::string copy(text);
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return false;
    // Out of range: strtod gives ±HUGE_VAL (or 0 for underflow, which we keep as 0).
    if (errno == ERANGE && std::isinf(v)) return false;
    out = v;
    return true;
}

bool parseFloat(std::string_view text, float& out) {
    double d = 0;
    if (!parseDouble(text, d) || std::fabs(d) > 3.4028234663852886e38) return false;
    out = float(d);
    return true;
}

ShortestDecimal shortestDecimal(double value) {
    ShortestDecimal r;
    r.negative = std::signbit(value);
    if (value == 0) {
        r.digits = "0";
        return r;
    }
    // The first precision whose digits read back as the same double is the shortest.
    char buf[40];
    for (int precision = 0; precision <= 16; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision, std::fabs(value));
        if (std::strtod(buf, nullptr) == std::fabs(value)) break;
    }
    const std::string s = buf;  // "d.ddde±xx"
    const size_t e = s.find('e');
    for (char c : s.substr(0, e))
        if (c != '.') r.digits += c;
    while (r.digits.size() > 1 && r.digits.back() == '0') r.digits.pop_back();
    r.exponent = std::atoi(s.c_str() + e + 1);
    return r;
}

}  // namespace eng
