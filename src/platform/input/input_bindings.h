#pragma once
// The named axes and buttons: read from assets/input.json, then the user's override file
// ($XDG_CONFIG_HOME/flipdrive/input.json), whose entries replace the defaults of the same
// name and add new names. The file format (every field but "name" optional):
//
//   {"axes": [
//     {"name": "Vertical",
//      "positive": ["w", "up"], "negative": ["s", "down"],          key names
//      "padPositive": ["a"], "padNegative": ["b"],                  game-pad buttons
//      "padAxes": [{"axis": "righttrigger"}, {"axis": "lefttrigger", "scale": -1}],
//      "mouseButtons": [0], "mouse": "x" | "y" | "wheel",
//      "sensitivity": 3, "gravity": 3, "dead": 0.19, "snap": true, "invert": false}]}
//
// Main thread only.
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/data/json.h"
#include "platform/input/input_event.h"

namespace eng {

struct PadAxisBinding {
    PadAxis axis = PadAxis::LeftX;
    float scale = 1;  ///< −1 turns the axis round (a trigger as the negative side)
};

enum class MouseAxis { None, X, Y, Wheel };

struct AxisBinding {
    std::string name;
    std::vector<Key> positive, negative;  ///< keys and their alternatives
    std::vector<PadButton> padPositive, padNegative;
    std::vector<PadAxisBinding> padAxes;
    std::vector<int> mouseButtons;  ///< positive side
    MouseAxis mouse = MouseAxis::None;
    /// Units per second the key value moves towards its target; for mouse axes the factor
    /// on pixels (and on wheel notches).
    float sensitivity = 3;
    float gravity = 3;   ///< units per second back to 0 when nothing is held
    float dead = 0.001f; ///< analog values below this magnitude read 0
    bool snap = false;   ///< pressing the opposite side jumps to 0 first
    bool invert = false;
};

class InputBindings {
public:
    /// Reads a bindings document; the error names `source`, the entry and the field.
    static Result<std::vector<AxisBinding>> parse(const Json& document, const std::string& source);
    /// Overrides replace entries of the same name and append new names.
    static void merge(std::vector<AxisBinding>& base, const std::vector<AxisBinding>& overrides);
    /// assets/input.json and the user's override file, each reported and skipped when bad.
    static std::vector<AxisBinding> loadDefaultAndUser();
};

}  // namespace eng
