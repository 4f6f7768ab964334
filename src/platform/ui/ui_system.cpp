/*
 * Runs the interface through a frame: pointer states become events at the start, a walk over the
 * root canvases computes rectangles and records the drawing order, and the draw list is filled
 * from that order. The walk happens in render(), or inside buildDrawList() once the overlay pass
 * draws the interface. Canvases and selectables are held as raw pointers, so they must be removed
 * before they are freed. Each element caches its sorted components and children, checked again
 * only when the scene's shape version moves. SDL events bring text and editing keys, and also
 * pointers when the engine has no input facility.
 */
#include "platform/ui/ui_system.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <charconv>

#include "platform/app/facility.h"
#include "platform/app/sdl_events.h"
#include "platform/core/log.h"
#include "platform/core/number_text.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_renderer.h"

FD_OPTION("--safe-area", "X,Y,W,H",
          "emulate a phone's safe area: x, y, width, height in pixels from the bottom left")

namespace eng {

UiSystem::UiSystem(Engine& engine) : engine_(engine), events_(*this) {}
// Defined here because deleting the unique_ptr member needs the complete UiRenderer, which the
// header only forward-declares.
UiSystem::~UiSystem() = default;

// Does nothing without a windowed renderer or when already attached, so a repeated call adds no
// second pass. The pass captures this, which must stay valid for as long as the renderer runs its
// passes.
void UiSystem::attachRenderer() {
    Renderer* r = Renderer::of(engine_);
    if (!r || !r->windowed() || renderer_) return;
    renderer_ = std::make_unique<UiRenderer>(*this);
    r->addOverlayPass([this](int w, int h) { renderer_->draw(w, h); });
    drawnByOverlay_ = true;
}

UiSystem* UiSystem::current() {
    Engine* e = Engine::current();
    return e ? of(*e) : nullptr;
}

// A size below one pixel on either axis is ignored and the previous one kept, so code that divides
// by the screen size never meets a zero from here.
void UiSystem::setScreenSize(Vec2 px) {
    if (px.x >= 1 && px.y >= 1) screen_ = px;
}

// Without an explicit area the result follows every change of screen size; an explicit one stays
// fixed in pixels.
Rect UiSystem::safeArea() const {
    if (safeArea_) return *safeArea_;
    return {{0, 0}, screen_};
}

void UiSystem::setCursorVisible(bool visible) {
    cursorVisible_ = visible;
    // Without SDL video there is no cursor to switch, so only the flag changes.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// Adding twice has no effect; a second entry would lay out and draw the canvas twice. Appending
// keeps the enabling order, which decides between canvases of equal sortingOrder.
void UiSystem::addCanvas(Canvas& c) {
    if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end())
        canvases_.push_back(&c);
}
void UiSystem::removeCanvas(Canvas& c) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &c), canvases_.end());
}
// A duplicate entry would run the layout hook and the tint refresh twice per layout.
void UiSystem::addSelectable(Selectable& s) {
    if (std::find(selectables_.begin(), selectables_.end(), &s) == selectables_.end())
        selectables_.push_back(&s);
}
void UiSystem::removeSelectable(Selectable& s) {
    selectables_.erase(std::remove(selectables_.begin(), selectables_.end(), &s),
                       selectables_.end());
}

namespace {
// True for an empty list, so an element without graphics or groups passes on its component count
// alone.
template <class T>
bool allAlive(const std::vector<Ref<T>>& refs) {
    for (auto& r : refs)
        if (!r) return false;
    return true;
}
}  // namespace

// Brings the element's cached lists up to date so that visit() needs no casts in a steady scene.
// An unchanged shape version ends it at once; otherwise components and children are compared
// separately and only the half that differs is rebuilt. The raw pointer lists are then refilled
// from the Refs in either case.
void UiSystem::refreshParts(RectTransform& element) {
    auto& p = element.parts_;
    if (p.shape == SceneShape::version()) return;
    GameObject& object = element.gameObject();
    // The count alone would miss a swap: with one graphic removed and another component added, 4
    // stays 4, but the dead Ref gives it away.
    const bool same = p.componentCount == object.components().size() && allAlive(p.graphics) &&
                      allAlive(p.layoutGroups) && allAlive(p.canvasGroups);
    if (!same) {
        p.componentCount = object.components().size();
        p.graphics.clear();
        p.layoutGroups.clear();
        p.canvasGroups.clear();
        for (auto& c : object.components()) {
            Component* comp = c.get();
            if (comp == &object.transform() || comp == &element) continue;
            // The first cast that matches wins, so a component lands in at most one list.
            if (dynamic_cast<Graphic*>(comp))
                p.graphics.emplace_back(comp);
            else if (dynamic_cast<LayoutGroup*>(comp))
                p.layoutGroups.emplace_back(comp);
            else if (dynamic_cast<CanvasGroup*>(comp))
                p.canvasGroups.emplace_back(comp);
        }
    }
    const auto& kids = object.transform().children();
    bool childrenSame = kids.size() == p.children.size();
    for (size_t i = 0; childrenSame && i < kids.size(); ++i) {
        const auto& k = p.children[i];
        const auto& comps = kids[i]->gameObject().components();
        // Components are appended, so a child without a rectangle is unchanged while its
        // count and its last component are; one with a rectangle while that is alive.
        childrenSame = k.transform == kids[i] && k.componentCount == comps.size() &&
                       (k.hasRect ? bool(k.rect) : (k.last && k.last.get() == comps.back().get()));
    }
    if (!childrenSame) {
        p.children.clear();
        for (Transform* t : kids) {
            RectTransform* rt = nullptr;
            for (auto& c : t->gameObject().components())
                if (c.get() != t && (rt = dynamic_cast<RectTransform*>(c.get()))) break;
            const auto& comps = t->gameObject().components();
            // hasRect is stored beside the Ref so that a rectangle destroyed later reads as a
            // change and not as a child that never had one.
            p.children.push_back({t, comps.size(), rt != nullptr, rt, comps.back().get()});
        }
    }
    // The Refs stay for the liveness checks, while the walk uses plain typed pointers. The
    // static_cast holds because a dynamic_cast to the same type sorted each entry.
    auto pointers = [](const auto& refs, auto& out) {
        using T = std::remove_pointer_t<typename std::decay_t<decltype(out)>::value_type>;
        out.clear();
        for (auto& r : refs)
            out.push_back(static_cast<T*>(r.get()));
    };
    pointers(p.graphics, p.graphicPtrs);
    pointers(p.layoutGroups, p.layoutGroupPtrs);
    pointers(p.canvasGroups, p.canvasGroupPtrs);
    // Runs parallel to children, with null for a child without a rectangle; visit() skips those.
    p.childRects.clear();
    for (const auto& k : p.children)
        p.childRects.push_back(k.hasRect ? k.rect.get() : nullptr);
    // Recorded last, once all the lists match the scene.
    p.shape = SceneShape::version();
}

// Walks depth first and appends an element's graphics before descending, so children are drawn
// over their parent and later siblings over earlier ones. The alpha passed in is the product so
// far; scale is the root canvas's and stays the same throughout.
void UiSystem::visit(RectTransform& element, float alpha, float scale) {
    // This element's rectangle is set; its layout group places the children before their
    // rectangles are computed from it.
    refreshParts(element);
    const auto& p = element.parts_;
    bool ignoreParents = false;
    float own = 1;
    for (CanvasGroup* g : p.canvasGroupPtrs) {
        if (!g->enabled()) continue;
        own *= clamp01(g->alpha);
        ignoreParents = ignoreParents || g->ignoreParentGroups;
    }
    // With 0.5 from above and 0.5 here the result is 0.25; if an enabled group here ignores its
    // parents, it is 0.5. A disabled group counts for neither its alpha nor its flag.
    alpha = ignoreParents ? own : alpha * own;
    for (LayoutGroup* lg : p.layoutGroupPtrs) {
        if (!lg->enabled()) continue;
        lg->calculateLayoutInputHorizontal();
        lg->calculateLayoutInputVertical();
        lg->setLayoutHorizontal();
        lg->setLayoutVertical();
    }
    // A graphic whose alpha is 0 still enters the order, because hit testing uses it too.
    for (Graphic* g : p.graphicPtrs)
        if (g->enabled()) drawOrder_.push_back({g, alpha, scale});
    const Rect& r = element.rect();
    // Index loop: the children's parts may be rebuilt during the walk (a layout group's
    // code may change the scene's shape), but this list is not.
    for (size_t i = 0; i < p.childRects.size(); ++i) {
        RectTransform* rt = p.childRects[i];
        if (!rt) continue;  // not part of the interface
        GameObject& child = rt->gameObject();
        // Skipping an inactive child skips its whole subtree, and none of those rectangles are
        // recomputed.
        if (!child.activeSelf() || child.isBeingDestroyed()) continue;
        // This must precede the recursion, which derives the grandchildren's rectangles from this
        // one.
        rt->computeFrom(r);
        visit(*rt, alpha, scale);
    }
}

// Rebuilds the drawing order from nothing, so it can run more than once in a frame. The
// beforeLayout() hooks come first so that what they change is part of this walk; tints are
// refreshed after it.
void UiSystem::layout() {
    drawOrder_.clear();
    for (Selectable* s : selectables_)
        s->beforeLayout();
    std::vector<Canvas*> order;
    // Nested canvases are left out here because their elements belong to a root canvas's tree;
    // starting from them as well would record their graphics twice.
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && !c->isBeingDestroyed() && c->isRootCanvas())
            order.push_back(c);
    // Stable, so equal orders keep the enabling order: A, B and C with orders 1, 0 and 1 come out
    // as B, A, C, with C on top.
    std::stable_sort(order.begin(), order.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : order) {
        // Must come before the walk, which starts from the canvas's own rectangle and passes its
        // scale factor down.
        c->fitScreen(screen_);
        visit(c->rectTransform(), 1, c->scaleFactor());
    }
    // Interactable flags may have changed in code this frame.
    for (Selectable* s : selectables_)
        s->refreshTint();
}

// The returned reference is to a member that the next call overwrites. Graphics are added back to
// front, since blending depends on that order.
const UiDrawList& UiSystem::buildDrawList() {
    layout();
    drawList_.clear();
    for (const DrawItem& d : drawOrder_)
        d.graphic->populate(drawList_, {d.canvasScale, d.alpha});
    return drawList_;
}

// The window size is read first so that this frame's events and layout see a resize at once.
// Feeding comes before process() so that input is delivered in the frame it arrived.
void UiSystem::beginFrame(Engine&) {
    if (Renderer* r = Renderer::of(engine_); r && r->windowed()) {
        const glm::ivec2 size = r->drawableSize();
        setScreenSize({float(size.x), float(size.y)});
    }
    feedFromInput();
    events_.process();
}

// Each mouse button acts as a pointer with its own id, while a finger keeps the id the input
// facility gave it. Without that facility nothing happens here and feedSdl() supplies the
// pointers.
void UiSystem::feedFromInput() {
    Input* in = Input::of(engine_);
    if (!in) return;
    for (const PointerState& p : in->pointerStates()) {
        if (p.isMouse) {
            // The first sighting sends a move even from (0, 0), which equals the initial
            // lastMouse_; later only a change does. The move goes before the presses so that they
            // act at the current position.
            if (!mouseSeen_ || p.position != lastMouse_) events_.mouseMove(p.position);
            mouseSeen_ = true;
            lastMouse_ = p.position;
            // Press goes before release, so a click that fits within one frame arrives as a
            // complete pair.
            if (p.wentDown) events_.pointerDown(kMouseLeft, p.position);
            if (p.wentUp) events_.pointerUp(kMouseLeft, p.position);
            // Pairs the input facility's button number with the pointer id used by the event
            // system.
            const int others[][2] = {{1, kMouseRight}, {2, kMouseMiddle}};
            for (auto [button, id] : others) {
                if (in->mouseButtonDown(button)) events_.pointerDown(id, p.position);
                if (in->mouseButtonUp(button)) events_.pointerUp(id, p.position);
            }
            continue;
        }
        // Asked before anything is fed for this finger. A known finger that moved and lifted in
        // one frame gets its move first, then the release at the same position.
        const bool known = events_.pointer(p.id) != nullptr;
        // A tap that began and ended within one frame still presses and releases.
        if (p.wentDown || (p.wentUp && !known))
            events_.pointerDown(p.id, p.position);
        else if (p.delta != Vec2(0))
            events_.pointerMove(p.id, p.position);
        if (p.wentUp) events_.pointerUp(p.id, p.position);
    }
}

// Without the overlay pass only the layout is needed, for rectangles and hit testing; no draw list
// is built here.
void UiSystem::render(Engine&) {
    if (!drawnByOverlay_) layout();
}

// The canvas and selectable lists are not cleared here; they shrink through removeCanvas() and
// removeSelectable().
void UiSystem::sceneUnloading(Engine&) {
    // The scene's objects go now; keep nothing that points at them.
    drawOrder_.clear();
    drawList_.clear();
    events_.setFocused(nullptr);
}

std::optional<Rect> parseSafeArea(std::string_view text) {
    float v[4];
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        // The first three numbers end at a comma and the last takes the rest: "0,40,1080,1840" is
        // cut at 1, 4, 9 and 14. A missing comma gives npos and refuses the text; a surplus one
        // stays in the last part for parseDecimal to judge.
        const size_t end = i < 3 ? text.find(',', pos) : text.size();
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view part = text.substr(pos, end - pos);
        // Finite pixels on a screen of at most 16384 (no nan, inf or 1e300).
        auto d = parseDecimal(part);
        if (!d || *d < 0 || *d > 16384) return std::nullopt;
        v[i] = float(*d);
        pos = end + 1;
    }
    // The origin may be 0 but the extent may not, since an empty area leaves nothing to place
    // content in.
    if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return Rect::fromPositionSize({v[0], v[1]}, {v[2], v[3]});
}

namespace {

// Window coordinates (points, y down) to drawable pixels (y up).
// Without a window (events delivered by hand) the UI's screen stands in for it.
Vec2 toPixels(const UiSystem& ui, uint32_t windowId, float x, float y, bool normalised) {
    SDL_Window* w = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetWindowFromID(windowId) : nullptr;
    // An event whose id matches no window is measured against the window of the current GL
    // context.
    if (!w && SDL_WasInit(SDL_INIT_VIDEO)) w = SDL_GL_GetCurrentWindow();
    int ww = int(ui.screenSize().x), wh = int(ui.screenSize().y), dw = ww, dh = wh;
    if (w) {
        SDL_GetWindowSize(w, &ww, &wh);
        SDL_GL_GetDrawableSize(w, &dw, &dh);
    }
    // SDL gives finger positions as fractions of the window from the top: y = 0.25 on a drawable
    // 1000 high becomes 750.
    if (normalised) return {x * float(dw), (1 - y) * float(dh)};
    // A window of 800×600 points with a drawable of 1600×1200 has scale 2, so the point (100, 100)
    // becomes (200, 1000). A side of zero length falls back to scale 1 instead of dividing by
    // zero.
    const float sx = ww > 0 ? float(dw) / float(ww) : 1, sy = wh > 0 ? float(dh) / float(wh) : 1;
    return {x * sx, float(dh) - y * sy};
}

int mousePointer(uint8_t button) {
    return button == SDL_BUTTON_RIGHT    ? kMouseRight
           : button == SDL_BUTTON_MIDDLE ? kMouseMiddle
                                         : kMouseLeft;
}

// Text and editing keys always come from here; pointers only in an engine without the
// input facility (which otherwise turns them into pointer states for feedFromInput).
void feedSdl(UiSystem& ui, const SDL_Event& e, bool pointers) {
    EventSystem& ev = ui.events();
    // With the input facility present these events also reach feedFromInput(), so passing them on
    // here would deliver each press twice.
    if (!pointers && (e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN ||
                      e.type == SDL_MOUSEBUTTONUP || e.type == SDL_FINGERDOWN ||
                      e.type == SDL_FINGERMOTION || e.type == SDL_FINGERUP))
        return;
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // SDL can report a touch as a mouse event and the reverse under these reserved ids;
            // handling both forms would give two pointers for one contact.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // fingers come as fingers
            ev.mouseMove(
                toPixels(ui, e.motion.windowID, float(e.motion.x), float(e.motion.y), false));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            const Vec2 p =
                toPixels(ui, e.button.windowID, float(e.button.x), float(e.button.y), false);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                ev.pointerDown(mousePointer(e.button.button), p);
            else
                ev.pointerUp(mousePointer(e.button.button), p);
            break;
        }
        // The id is computed the same way for all three events, so motion and release find the
        // pointer that the press created.
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse comes as the mouse
            // Finger ids are only unique per device and may be large: fold them into
            // non-negative pointer ids.
            const int id = int(
                (uint64_t(e.tfinger.fingerId) ^ (uint64_t(e.tfinger.touchId) << 16)) & 0x3fffffff);
            const Vec2 p = toPixels(ui, e.tfinger.windowID, e.tfinger.x, e.tfinger.y, true);
            if (e.type == SDL_FINGERDOWN)
                ev.pointerDown(id, p);
            else if (e.type == SDL_FINGERMOTION)
                ev.pointerMove(id, p);
            else
                ev.pointerUp(id, p);
            break;
        }
        // Typed characters arrive here as UTF-8 with the keyboard layout already applied, apart
        // from the key codes below.
        case SDL_TEXTINPUT:
            ev.textInput(e.text.text);
            break;
        // SDL repeats this event while a key is held, so holding an editing key repeats its
        // action.
        case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
                case SDLK_BACKSPACE:
                    ev.editKey(EditKey::Backspace);
                    break;
                case SDLK_DELETE:
                    ev.editKey(EditKey::Delete);
                    break;
                case SDLK_LEFT:
                    ev.editKey(EditKey::Left);
                    break;
                case SDLK_RIGHT:
                    ev.editKey(EditKey::Right);
                    break;
                case SDLK_HOME:
                    ev.editKey(EditKey::Home);
                    break;
                case SDLK_END:
                    ev.editKey(EditKey::End);
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    ev.editKey(EditKey::Return);
                    break;
                case SDLK_ESCAPE:
                    ev.editKey(EditKey::Escape);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

}  // namespace

}  // namespace eng

FD_FACILITY("ui", 200, [](eng::Engine& e, const eng::Options& opt) {
    // The engine owns the system; the reference is used for the rest of the set-up and captured by
    // the event subscription below.
    auto& ui = e.addSystem(std::make_unique<eng::UiSystem>(e));
    if (opt.has("--safe-area")) {
        auto area = eng::parseSafeArea(opt.get("--safe-area"));
        if (!area) {
            opt.refuse(fmt::format(
                "--safe-area takes x,y,width,height in pixels (width and height above 0), not "
                "\"{}\"",
                opt.get("--safe-area")));
            // Leaves before the renderer and the SDL events are connected, so a malformed value is
            // never replaced by a default area.
            return false;
        }
        ui.setSafeArea(area);
    }
    ui.attachRenderer();
    // The screen is known from the start, so what a scene's first components compute from
    // it (the safe-area anchors) is right: the window's drawable size, or headless the
    // --width / --height asked for (without them the 1920×1080 reference stays).
    if (eng::Renderer* r = eng::Renderer::of(e);
        r && (r->windowed() || opt.has("--width") || opt.has("--height"))) {
        const glm::ivec2 size = r->drawableSize();
        ui.setScreenSize({float(size.x), float(size.y)});
    }
    // The pointers flag is settled once, at this moment: an input facility added later would leave
    // both routes delivering pointers. Without a hub, no text or editing keys arrive from SDL.
    if (auto* hub = eng::SdlEventHub::of(e))
        hub->subscribe([&ui, pointers = eng::Input::of(e) == nullptr](const SDL_Event& ev) {
            eng::feedSdl(ui, ev, pointers);
        });
    return true;
})
