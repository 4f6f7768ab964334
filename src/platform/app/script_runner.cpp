/*
 * Plays a parsed script against a running engine. At the start of a frame the runner picks the
 * steps that are due, applies inputs, calls, field sets and loads at once, and puts probes aside;
 * at the end of the frame it reads those probes and writes one JSON line for each. Paths are
 * resolved by the same helpers for calls, sets, probes and "until" conditions. A failing step adds
 * to an error count and is dropped, and the run goes on.
 */
#include "platform/app/script_runner.h"

#include <cstring>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/scene_event.h"
#include "platform/data/scene_loader.h"
#include "platform/data/scene_manager.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/render/quality.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace eng {
namespace {

// Gives the prefix of the runner's messages, for example "run.json:12: step 3 (key)".
std::string stepName(const Script& sc, const ScriptStep& s) {
    return sc.file + ":" + std::to_string(s.line) + ": step " + std::to_string(s.index) + " (" +
           s.kind + ")";
}

// Finds an object by path among all roots, inactive ones included (a script may reach
// what the game's name lookups would not see).
GameObject* findObject(Engine& e, std::string_view path) {
    // Several roots may share a name: for "Car/Wheel" a first root "Car" without a "Wheel" is
    // passed over and the next "Car" is tried. Without a slash the first root of that name is the
    // answer.
    const size_t slash = path.find('/');
    const std::string_view top = path.substr(0, slash);
    for (GameObject* root : e.rootObjects()) {
        if (root->name() != top) continue;
        if (slash == std::string_view::npos) return root;
        if (Transform* t = root->transform().find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

// Every object, root by root, each subtree breadth-first (inactive ones included).
std::vector<GameObject*> everyObject(Engine& e) {
    std::vector<GameObject*> out;
    for (GameObject* root : e.rootObjects()) {
        const size_t first = out.size();
        out.push_back(root);
        // The list is its own queue: children go on the end and are visited in turn, so A with
        // children B and C, and D under B, gives A, B, C, D. The loop uses an index because
        // push_back may move the storage, and starts at first so that earlier roots are not
        // expanded again.
        for (size_t i = first; i < out.size(); ++i)
            for (Transform* ch : out[i]->transform().children())
                out.push_back(&ch->gameObject());
    }
    return out;
}

// An empty type means that the member belongs to the object itself. Calls and sets refuse such a
// path; probe answers it from a fixed list of members.
struct MemberPath {
    GameObject* object = nullptr;
    Component* component = nullptr;  // set for "Type.member" forms
    std::string type, member;
};

// "Obj/Path/Type.member", "@Type.member" or "Obj/Path.member" (member of the object).
bool resolveMember(Engine& e, const std::string& path, MemberPath& out, std::string& error) {
    if (path.size() > 1 && path[0] == '@') {
        const size_t dot = path.find('.', 1);
        // The comma operator sets the message and returns false in one statement; the same form is
        // used for the other errors here.
        if (dot == std::string::npos) return error = "expected @Type.member", false;
        out.type = path.substr(1, dot - 1);
        out.member = path.substr(dot + 1);
        if (!TypeRegistry::instance().find(out.type))
            return error = "unknown component type " + out.type, false;
        for (GameObject* g : everyObject(e)) {
            for (auto& c : g->components()) {
                const TypeInfo* t = TypeRegistry::instance().of(*c);
                // Walks up the base types, so "@Base.field" also finds a component of a type
                // derived from Base. The break leaves t set; running off the end leaves it null.
                for (; t; t = t->base())
                    if (t->name == out.type) break;
                if (t && !c->isBeingDestroyed()) {
                    out.component = c.get();
                    out.object = g;
                    return true;
                }
            }
        }
        return error = "no " + out.type + " in the scene", false;
    }
    const size_t slash = path.rfind('/');
    // The dot is looked for only after the last slash, so dots in parent names do no harm:
    // "Level.1/Car/CarSystem.kph" splits into the object "Level.1/Car", the type CarSystem and the
    // member kph, if CarSystem is registered.
    const size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot == std::string::npos)
        return error = "expected Object/Path/Type.member or Object.member", false;
    const std::string head = path.substr(0, dot);
    out.member = path.substr(dot + 1);
    // "A/B/Type.member" when the last segment is a registered type, else "A/B.member".
    if (slash != std::string::npos) {
        const std::string last = path.substr(slash + 1, dot - slash - 1);
        // A registered type wins over an object of the same name. Without a slash this test is not
        // made, so "Car.position" always means the object Car. Whether the object carries such a
        // component is not checked here.
        if (TypeRegistry::instance().find(last)) {
            out.type = last;
            out.object = findObject(e, path.substr(0, slash));
            if (!out.object) return error = "no object " + path.substr(0, slash), false;
            return true;
        }
    }
    out.object = findObject(e, head);
    if (!out.object) return error = "no object " + head, false;
    return true;
}

Json vec(const Vec3& v) {
    return Json::array({v.x, v.y, v.z});
}

// Built on first use, because the stores register from static initialisers in other source files,
// and these may run before a plain global here would exist.
std::unordered_map<std::string, StoreProbe>& storeProbes() {
    static std::unordered_map<std::string, StoreProbe> m;
    return m;
}

}  // namespace

void registerStoreProbe(const std::string& prefix, StoreProbe probe) {
    // Registering a prefix again replaces its earlier probe.
    storeProbes()[prefix] = std::move(probe);
}

// An unknown prefix gives an empty probe, which the caller must test before calling it.
StoreProbe storeProbe(const std::string& prefix) {
    auto it = storeProbes().find(prefix);
    return it == storeProbes().end() ? StoreProbe() : it->second;
}

ScriptRunner::ScriptRunner(Script script, const std::string& probeOut)
    : script_(std::move(script)) {
    // One flag for each step, under the same index as script_.steps.
    done_.assign(script_.steps.size(), false);
    if (probeOut.empty()) {
        out_ = stdout;
    } else {
        out_ = std::fopen(probeOut.c_str(), "w");
        // Set only for a file opened here, so the destructor does not close stdout. If the open
        // fails, out_ stays null and writeProbe still collects its lines in probes_.
        ownsOut_ = true;
        if (!out_) {
            log::error("cannot write the probe file {}: {}", probeOut, std::strerror(errno));
            ok_ = false;
        }
    }
}

ScriptRunner::~ScriptRunner() {
    if (out_ && ownsOut_) std::fclose(out_);
}

// Returns nothing, which lets the void functions below write "return fail(...)" to report and
// leave at once.
void ScriptRunner::fail(const ScriptStep& s, const std::string& message) {
    ++errors_;
    log::error("{}: {}", stepName(script_, s), message);
}

bool ScriptRunner::due(const ScriptStep& s, uint64_t frame, double startTime) const {
    // A plain step matches its one frame exactly. A step with "until" stays due from that frame
    // on, so its condition is tried again in each later frame until it holds.
    if (s.frame) return s.until.empty() ? *s.frame == frame : frame >= *s.frame;
    // The small margin absorbs rounding in summed frame lengths: ten times 0.1 adds up to
    // 0.9999999999999999 in double, and a step at time 1 must still run in the frame that starts
    // there. The step remains due afterwards, so it is done_ that keeps it from running twice.
    if (s.time) return startTime + 1e-9 >= *s.time;
    return false;
}

bool ScriptRunner::holds(Engine& e, const ScriptStep& s) {
    if (s.until.empty()) return true;
    std::string err;
    auto value = probe(e, s.until, err);
    if (!value) {
        fail(s, "\"until\": " + err);
        return true;  // reported once; the step is dropped
    }
    // Compares JSON values: 1 and 1.0 are equal, 1 and "1" are not, and floating-point numbers
    // must match exactly.
    return *value == s.equals;
}

// Repeating probes do not count here, since they have no time of their own.
bool ScriptRunner::timedPending() const {
    for (size_t i = 0; i < script_.steps.size(); ++i)
        if (!done_[i] && script_.steps[i].time) return true;
    return false;
}

// Also counts steps whose frame or time has not come yet.
int ScriptRunner::waiting() const {
    int n = 0;
    for (size_t i = 0; i < script_.steps.size(); ++i)
        if (!done_[i] && !script_.steps[i].until.empty()) ++n;
    return n;
}

void ScriptRunner::beginFrame(Engine& e) {
    // The engine counts its first frame as 1, a script as 0.
    frame_ = e.time().frameCount - 1;
    // unscaledTime already includes the length of this frame, so taking that off gives the moment
    // the frame began.
    frameStart_ = e.time().unscaledTime - e.time().unscaledDeltaTime;
    dueProbes_.clear();
    for (size_t i = 0; i < script_.steps.size(); ++i) {
        const ScriptStep& s = script_.steps[i];
        // Counted from s.from, not from 0: from 10 to 130 every 60 reads frames 10, 70 and 130.
        // These steps never use done_.
        if (s.every) {
            if (frame_ >= s.from && frame_ <= s.to && (frame_ - s.from) % s.every == 0)
                dueProbes_.push_back(i);
            continue;
        }
        if (done_[i] || !due(s, frame_, frameStart_)) continue;
        // holds returns true both when the condition is met and when its probe failed; only a
        // changed error count tells the two apart. The step is marked done before that check, so a
        // broken "until" is reported once and not in every frame.
        const int before = errors_;
        if (!holds(e, s)) continue;
        done_[i] = true;
        if (errors_ != before) continue;
        // Steps run in list order, so the "until" of a later step is read after the earlier steps
        // of this frame were applied. Probes are held back so that they see what the frame made of
        // them.
        if (s.kind == "probe")
            dueProbes_.push_back(i);
        else
            apply(e, s);
    }
}

void ScriptRunner::endFrame(Engine& e) {
    for (size_t i : dueProbes_)
        writeProbe(e, script_.steps[i], frame_);
    dueProbes_.clear();
    // Flushed every frame, so lines already written survive if the process dies later and can be
    // followed while it runs.
    if (out_) std::fflush(out_);
}

void ScriptRunner::apply(Engine& e, const ScriptStep& s) {
    const Json& b = s.body;
    Input* input = Input::of(e);
    // These helpers report their own error, so a caller that gets false has only to return.
    auto needInput = [&]() {
        if (!input) fail(s, "this engine has no input system");
        return input != nullptr;
    };
    auto down = [&](bool& out) {
        if (!b.contains("down") || !b["down"].is_boolean()) {
            fail(s, "needs \"down\": true or false");
            return false;
        }
        out = b["down"].get<bool>();
        return true;
    };
    auto vec2 = [&](const char* key, Vec2& out) {
        // "on": an element's path instead of a position: the centre of its rectangle.
        if (std::string_view(key) == "position" && !b.contains(key) && b.contains("on")) {
            UiSystem* ui = UiSystem::of(e);
            // Uses the engine's own lookup and not findObject, which would also match inactive
            // objects.
            GameObject* g = b["on"].is_string() ? e.find(b["on"].get<std::string>()) : nullptr;
            RectTransform* rt = g ? g->getComponent<RectTransform>() : nullptr;
            if (!ui || !rt) {
                fail(s, "\"on\" must name a shown interface element");
                return false;
            }
            // Layout has to run before the rectangle is read, or the centre could come from where
            // the element was before a change.
            ui->layout();
            out = rt->screenRect().center();
            return true;
        }
        if (!b.contains(key) || !b[key].is_array() || b[key].size() != 2 ||
            !b[key][0].is_number() || !b[key][1].is_number()) {
            fail(s, std::string("needs \"") + key + "\": [x, y] in pixels");
            return false;
        }
        out = {b[key][0].get<float>(), b[key][1].get<float>()};
        return true;
    };

    if (s.kind == "axis") {
        if (!needInput()) return;
        if (!b["axis"].is_string() || !b.contains("value") || !b["value"].is_number())
            return fail(s, "needs \"axis\": name and \"value\": number");
        const std::string name = b["axis"].get<std::string>();
        if (!input->hasAxis(name)) return fail(s, "unknown axis \"" + name + "\"");
        input->push(InputEvent::axisRaw(name, b["value"].get<float>()));
    } else if (s.kind == "button") {
        if (!needInput()) return;
        bool d;
        if (!b["button"].is_string()) return fail(s, "needs \"button\": name");
        if (!down(d)) return;
        const std::string name = b["button"].get<std::string>();
        // Named buttons are looked up in the same table as axes.
        if (!input->hasAxis(name)) return fail(s, "unknown button \"" + name + "\"");
        input->push(InputEvent::button(name, d));
    } else if (s.kind == "key") {
        if (!needInput()) return;
        bool d;
        if (!b["key"].is_string()) return fail(s, "needs \"key\": name");
        auto k = keyFromName(b["key"].get<std::string>());
        if (!k) return fail(s, "unknown key \"" + b["key"].get<std::string>() + "\"");
        if (!down(d)) return;
        input->push(InputEvent::key(*k, d));
    } else if (s.kind == "touch") {
        if (!needInput()) return;
        if (!b["touch"].is_number_integer() || b["touch"].get<int>() < 0)
            return fail(s, "needs \"touch\": finger id");
        const int finger = b["touch"].get<int>();
        const std::string phase = b.value("phase", std::string());
        Vec2 p{0, 0};
        if (phase == "ended") {
            // The end of a touch may leave out its place and is then sent with (0, 0); a place
            // that is given must still be valid.
            if ((b.contains("position") || b.contains("on")) && !vec2("position", p)) return;
            input->push(InputEvent::touch(InputEvent::Type::TouchEnd, finger, p));
        } else if (phase == "began" || phase == "moved") {
            if (!vec2("position", p)) return;
            input->push(InputEvent::touch(
                phase == "began" ? InputEvent::Type::TouchBegin : InputEvent::Type::TouchMove,
                finger, p));
        } else {
            return fail(s, "\"phase\" must be began, moved or ended");
        }
    } else if (s.kind == "mouse") {
        if (!needInput()) return;
        Vec2 p;
        if (b.contains("position") || b.contains("on")) {
            if (!vec2("position", p)) return;
            // The movement is the way from the current mouse position, so a move from (100, 50) to
            // (130, 40) carries (30, -10). The move is pushed before the button, so that the click
            // follows it.
            input->push(InputEvent::mouseMove(p, p - input->mouse()));
        }
        if (b.contains("button")) {
            bool d;
            if (!b["button"].is_number_integer()) return fail(s, "\"button\" is 0, 1 or 2");
            if (!down(d)) return;
            input->push(InputEvent::mouseButton(b["button"].get<int>(), d));
        }
    } else if (s.kind == "text") {
        UiSystem* ui = UiSystem::of(e);
        if (!ui || !b["text"].is_string()) return fail(s, "needs \"text\": the typed text");
        // Typed text goes straight to the interface's events and not through Input, so this kind
        // does not ask for an input system.
        ui->events().textInput(b["text"].get<std::string>());
    } else if (s.kind == "tilt") {
        if (!needInput()) return;
        const Json& t = b["tilt"];
        if (!t.is_array() || t.size() != 3 || !t[0].is_number() || !t[1].is_number() ||
            !t[2].is_number())
            return fail(s, "needs \"tilt\": [x, y, z] in g");
        input->push(InputEvent::tilt({t[0].get<float>(), t[1].get<float>(), t[2].get<float>()}));
    } else if (s.kind == "event") {
        if (!needInput()) return;
        std::string err;
        // Takes the JSON form of an input event, the one RunRecorder stores in its steps, so a
        // recording is replayed through this branch.
        auto ev = InputEvent::fromJson(b["event"], err);
        if (!ev) return fail(s, "bad input event: " + err);
        input->push(*ev);
    } else if (s.kind == "call") {
        if (!b["call"].is_string())
            return fail(s, "needs \"call\": \"Object/Path/Type.Operation\"");
        MemberPath m;
        std::string err;
        if (!resolveMember(e, b["call"].get<std::string>(), m, err)) return fail(s, err);
        if (m.type.empty()) return fail(s, "a call names a component type: Object/Type.Operation");
        CallArg arg;
        if (b.contains("arg")) {
            // Lets an argument name an object by path, found the same way as in the step itself,
            // and keeps the last error text for the step's message. Warnings are dropped.
            struct Ctx final : ReadContext {
                Engine& e;
                std::string w, msg;
                explicit Ctx(Engine& en) : e(en) {}
                GameObject* resolvePath(std::string_view p) override { return findObject(e, p); }
                void error(const std::string& m) override { msg = m; }
                void warning(const std::string&) override {}
                std::string where() const override { return w; }
            } ctx(e);
            if (!readCallArg(b["arg"], arg, ctx)) return fail(s, "bad argument: " + ctx.msg);
        }
        const TypeInfo* t = TypeRegistry::instance().find(m.type);
        const MethodInfo* mi = t ? t->method(m.member) : nullptr;
        if (!mi) return fail(s, m.type + " has no operation " + m.member);
        // Only a missing argument is an error here; one given to an operation that takes none is
        // passed along.
        if (mi->arg != CallArg::Kind::None && arg.kind == CallArg::Kind::None)
            return fail(s, m.type + "." + m.member + " needs an argument");
        if (!invokeMethod(*m.object, m.type, m.member, arg))
            return fail(s, "the call could not be made");
    } else if (s.kind == "set") {
        if (!b["set"].is_string() || !b.contains("value"))
            return fail(s, "needs \"set\": path and \"value\"");
        MemberPath m;
        std::string err;
        if (!resolveMember(e, b["set"].get<std::string>(), m, err)) return fail(s, err);
        if (m.type.empty()) return fail(s, "a set names a component field: Object/Type.field");
        // setFieldByPath gets the step's name for its messages, so a failure only raises the count
        // here; fail would add a line.
        if (!setFieldByPath(*m.object, m.type + "." + m.member, b["value"], stepName(script_, s)))
            ++errors_;
    } else if (s.kind == "load") {
        if (!b["load"].is_string() && !b["load"].is_number_integer())
            return fail(s, "needs \"load\": scene name or build index");
        auto* sm = SceneManager::of(e);
        if (!sm) return fail(s, "no scene manager");
        const bool async = b.value("async", false);
        if (b["load"].is_string()) {
            const std::string name = b["load"].get<std::string>();
            // Checked before the load so that a wrong name is reported with the step and its line;
            // the index below is held against the build list for the same reason.
            if (!sm->sceneExists(name)) return fail(s, "no scene named \"" + name + "\"");
            async ? sm->loadSceneAsync(name) : sm->loadScene(name);
        } else {
            const int index = b["load"].get<int>();
            if (index < 0 || index >= int(sm->buildList().size()))
                return fail(s, "no scene at that build index");
            async ? sm->loadSceneAsync(index) : sm->loadScene(index);
        }
    } else if (s.kind == "screenshot") {
        if (!b["screenshot"].is_string() || b["screenshot"].get<std::string>().empty())
            return fail(s, "needs \"screenshot\": file name of a PNG");
        auto* r = e.system<Renderer>();
        if (!r || !r->windowed()) return fail(s, "a screenshot needs a window (not --headless)");
        r->requestScreenshot(b["screenshot"].get<std::string>());
    } else if (s.kind == "quit") {
        // The key alone makes a quit step; its value is not read.
        e.quit();
    }
}

void ScriptRunner::writeProbe(Engine& e, const ScriptStep& s, uint64_t frame) {
    if (!s.body["probe"].is_string()) return fail(s, "needs \"probe\": path");
    const std::string path = s.body["probe"].get<std::string>();
    std::string err;
    auto value = probe(e, path, err);
    if (!value) return fail(s, err);
    Json line = {
        {"frame", frame}, {"time", e.time().unscaledTime}, {"path", path}, {"value", *value}};
    // Kept in memory whether or not there is an output file. The time in the line is the clock at
    // the end of the frame, not the frame's start that due compares with.
    probes_.push_back(line);
    if (out_) {
        // Bytes that are not UTF-8 (a damaged save file's text) are written replaced.
        const std::string text =
            line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
        std::fwrite(text.data(), 1, text.size(), out_);
    }
}

// Fixed names are tried first, then the stores, then object paths, so an object named "time"
// cannot be reached through the names listed here. An empty result means an error with its text in
// error; a null value is a valid answer.
std::optional<Json> ScriptRunner::probe(Engine& e, const std::string& path, std::string& error) {
    const Time& t = e.time();
    if (path == "time.timeScale") return Json(t.timeScale);
    if (path == "time.fixedDeltaTime") return Json(t.fixedDeltaTime);
    if (path == "time.frameCount") return Json(t.frameCount);
    if (path == "time.time") return Json(t.time);
    if (path == "state.hash") return Json(stateHash(e));
    if (path == "tweens.ending") {
        auto* tweens = TweenSystem::of(e);
        return Json(tweens ? tweens->endingCount() : 0);
    }
    if (path == "quality.level") return Json(Quality::current());
    if (path == "scene.name") {
        auto* sm = SceneManager::of(e);
        return Json(sm ? sm->activeSceneName() : std::string());
    }
    if (path.rfind("pref:", 0) == 0 || path.rfind("save:", 0) == 0) {
        // Reading the stores goes through their probe hooks (storage registers them).
        auto hook = storeProbe(path.substr(0, 4));
        // Both prefixes are four letters and a colon: "save:slot1" asks the probe "save" for the
        // key "slot1".
        if (!hook) return error = "no store for " + path, std::nullopt;
        return hook(path.substr(5), error);
    }
    MemberPath m;
    if (!resolveMember(e, path, m, error)) return std::nullopt;
    if (!m.type.empty()) {
        auto v = getFieldByPath(*m.object, m.type + "." + m.member);
        if (!v)
            return error = "no field " + m.type + "." + m.member + " on " + m.object->path(),
                   std::nullopt;
        return v;
    }
    Transform& tr = m.object->transform();
    if (m.member == "position") return vec(tr.position());
    // Rotations are given as three Euler angles, not as the four numbers of a quaternion.
    if (m.member == "rotation" || m.member == "eulerAngles") return vec(tr.eulerAngles());
    if (m.member == "localPosition") return vec(tr.localPosition());
    if (m.member == "localRotation") return vec(tr.localEulerAngles());
    // False as well when a parent is inactive, unlike stateHash, which mixes in the object's own
    // flag.
    if (m.member == "active") return Json(m.object->activeInHierarchy());
    if (m.member == "forward") return vec(tr.forward());
    error = "unknown member \"" + m.member +
            "\" of an object (position, rotation, localPosition, active, forward)";
    return std::nullopt;
}

uint64_t stateHash(Engine& e) {
    // FNV-1a over a canonical text of the state.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    // The order of the walk is part of the result: the same objects in another order give another
    // hash.
    for (GameObject* g : everyObject(e)) {
        mix(g->name().data(), g->name().size());
        const bool active = g->activeSelf();
        mix(&active, 1);
        const Vec3 p = g->transform().position();
        const Quat q = g->transform().rotation();
        // Positions and rotations go in as raw bytes, so the smallest difference changes the hash,
        // even 0.0 against -0.0.
        mix(&p, sizeof p);
        mix(&q, sizeof q);
        for (auto& c : g->components()) {
            const TypeInfo* t = TypeRegistry::instance().of(*c);
            // Components of unregistered types have no field list and leave the hash as it is, so
            // a change in one goes unnoticed here.
            if (!t) continue;
            std::string fields;
            for (const FieldInfo* f : t->allFields())
                fields += f->write(*c).dump();
            mix(t->name.data(), t->name.size());
            mix(fields.data(), fields.size());
        }
    }
    return h;
}

}  // namespace eng
