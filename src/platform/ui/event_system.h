#pragma once
// EventSystem: routes pointer and keyboard input to the user interface. The mouse and
// every touch finger are separate pointers (pointer_event.h), each with its own press,
// drag and release. For each pointer:
//  - the element under it is the topmost raycast-target Graphic (drawing order) whose
//    rectangle holds the point and whose CanvasGroups block raycasts;
//  - enter / exit go to the objects from that element up to the root that the pointer
//    newly covers or leaves (the mouse hovers all the time; a finger from its press to
//    its release);
//  - a press goes to the first object from the element upwards with a PointerDown
//    handler (else one with a PointerClick handler); that object gets the release, wherever
//    it happens, and the click when the release is over the same object;
//  - drags go to the first object upwards with a Drag handler, once the pointer has moved
//    dragThreshold pixels from the press.
// Input arrives through the calls below (from SDL in a window, from tests directly); it
// is queued and delivered in phase 1 of the next frame (or by process()). A press outside
// the focused InputField ends its edit. Main thread only.
#include <map>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/ui/input_field.h"
#include "platform/ui/pointer_event.h"

namespace eng {

class UiSystem;

class EventSystem {
  public:
    explicit EventSystem(UiSystem& ui) : ui_(ui) {}

    // ---- input (screen px, bottom-left origin) --------------------------------------------
    void pointerDown(int pointerId, Vec2 position);
    void pointerMove(int pointerId, Vec2 position);
    void pointerUp(int pointerId, Vec2 position);
    /// The mouse moved: every mouse pointer follows (held buttons drag).
    void mouseMove(Vec2 position);
    void textInput(std::string utf8);
    void editKey(EditKey key);
    /// Delivers the queued input now (the UI system calls it in phase 1).
    void process();
    bool hasQueuedInput() const { return !queue_.empty(); }

    // ---- state ---------------------------------------------------------------------------
    /// The topmost element under a point, laying the interface out first; null when none.
    GameObject* raycast(Vec2 position);
    /// The pointer's last event data, or null when the pointer is unknown (a finger is
    /// known from its press to its release, the mouse once it has moved or pressed).
    const PointerEventData* pointer(int pointerId) const;
    bool isPointerOverElement(int pointerId) const;
    /// Pointers held down now (mouse buttons and fingers).
    int heldPointerCount() const;
    InputField* focused() const { return focused_.get(); }
    void setFocused(InputField* field) { focused_ = field; }

    float dragThreshold = 5;  ///< px

  private:
    struct Pointer {
        PointerEventData data;
        bool held = false;
        std::vector<Ref<GameObject>> hoverChain;  // element under it, then its ancestors
        Ref<GameObject> press, drag;
    };
    struct Queued {
        enum class Kind { Down, Move, Up, MouseMove, Text, Key } kind;
        int id = 0;
        Vec2 position{0};
        std::string text;
        EditKey key = EditKey::Return;
    };

    void down(int id, Vec2 p);
    void move(int id, Vec2 p);
    void up(int id, Vec2 p);
    GameObject* hitTest(Vec2 p);
    void updateHover(Pointer& ptr, GameObject* hit);
    /// Sends to the handlers on `object` only; false when it has none for the type.
    bool sendTo(GameObject* object, PointerEventType type, PointerEventData& data);
    /// The first object from `start` upwards with a handler for `type`.
    GameObject* handlerFor(GameObject* start, PointerEventType type) const;
    Pointer& pointerState(int id, Vec2 p);

    UiSystem& ui_;
    std::map<int, Pointer> pointers_;
    std::vector<Queued> queue_;
    Ref<InputField> focused_;
    bool needLayout_ = true;
};

}  // namespace eng
