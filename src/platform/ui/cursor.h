#pragma once
// The mouse cursor's visibility, for components ("show the cursor" on a failed screen).
// Kept by the current engine's UiSystem; shown or hidden through SDL in a window.
namespace eng {

class Cursor {
  public:
    static void setVisible(bool visible);
    static bool visible();
};

}  // namespace eng
