#pragma once
// Number texts of the wallet and experience labels: the general format (as many decimals
// as the value needs, up to seven significant digits: "220", "12.5", "1E+20") and the
// fixed format without decimals, rounded half away from zero ("F0": 39.5 → "40").
#include <string>

namespace game {

std::string generalNumberText(double value);
std::string fixedNoDecimalsText(double value);

}  // namespace game
