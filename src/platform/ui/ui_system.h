#pragma once
// UiSystem: the user-interface facility of an engine. It knows the screen (size and safe
// area, px, bottom-left origin), lays out every root Canvas, keeps the drawing order of
// the graphics (which is also the hit-test order, topmost last), builds the frame's draw
// list and owns the EventSystem and the cursor's visibility.
//
// Pointers come from the input facility (eng::Input: the mouse and every finger, from SDL
// in a window or from ScriptedInput), text and editing keys from SDL. Frame phases: phase 1
// turns the frame's pointer states into events and delivers them (event_system.h); phase 6
// (render) lays out and, when a drawer is attached (the window's overlay pass), builds the
// draw list. Headless engines lay out and take pointer events the same way.
//
// The screen: 1920×1080 headless unless set; in a window the drawable size, read each
// frame. The safe area is the whole screen unless `--safe-area x,y,w,h` (px) emulates a
// phone's notch or setSafeArea sets one. Main thread only.
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_draw_list.h"

namespace eng {

class Canvas;
class Graphic;
class Selectable;
class UiRenderer;

class UiSystem final : public EngineSystem {
  public:
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    static UiSystem* of(Engine& e) { return e.system<UiSystem>(); }
    /// The one of the current engine, or null.
    static UiSystem* current();

    Vec2 screenSize() const { return screen_; }
    void setScreenSize(Vec2 px);
    /// x, y, width, height of the safe area in px.
    Rect safeArea() const;
    void setSafeArea(std::optional<Rect> area) { safeArea_ = area; }

    EventSystem& events() { return events_; }

    /// Lays out every active root canvas now (rectangles, layout groups, tints, order).
    void layout();
    struct DrawItem {
        Graphic* graphic;
        float alpha;        ///< combined CanvasGroup alpha
        float canvasScale;  ///< px per canvas unit
    };
    /// Graphics in drawing order as of the last layout (valid until objects are freed).
    const std::vector<DrawItem>& drawOrder() const { return drawOrder_; }
    /// Lays out and builds the draw list of the current state.
    const UiDrawList& buildDrawList();
    const UiDrawList& drawList() const { return drawList_; }
    /// Set when the window's overlay pass draws the interface: it lays out then, so
    /// phase 6 need not.
    void setDrawnByOverlay(bool on) { drawnByOverlay_ = on; }

    bool cursorVisible() const { return cursorVisible_; }
    void setCursorVisible(bool visible);

    void addCanvas(Canvas& c);
    void removeCanvas(Canvas& c);
    void addSelectable(Selectable& s);
    void removeSelectable(Selectable& s);

    int order() const override { return 100; }
    void beginFrame(Engine&) override;
    void render(Engine&) override;
    void sceneUnloading(Engine&) override;
    /// Draws through the renderer's overlay pass from now on (windowed engines).
    void attachRenderer();

  private:
    void visit(RectTransform& element, float alpha, float scale);
    /// Turns this frame's pointer states of the input facility into pointer events.
    void feedFromInput();
    static void refreshParts(RectTransform& element);

    Engine& engine_;
    EventSystem events_;
    Vec2 screen_{1920, 1080};
    std::optional<Rect> safeArea_;
    std::vector<Canvas*> canvases_;  // in enabling order
    std::vector<Selectable*> selectables_;
    std::vector<DrawItem> drawOrder_;
    UiDrawList drawList_;
    std::unique_ptr<UiRenderer> renderer_;
    bool drawnByOverlay_ = false;
    bool cursorVisible_ = true;
    bool mouseSeen_ = false;
    Vec2 lastMouse_{0};
};

/// Parses "x,y,w,h" (px, w and h above 0); nullopt when malformed.
std::optional<Rect> parseSafeArea(std::string_view text);

}  // namespace eng
