/*
 * Runs the calls bound to an event and converts them to and from JSON. Reading checks the names of
 * each call against the type registry but stores them as text, and invoking looks up component and
 * method again each time. Arguments have their own pair of converters, which the list reader and
 * writer use. Copying points targets inside a cloned tree at their copies through the clone map.
 */
#include "platform/data/scene_event.h"

#include "platform/core/log.h"

namespace eng {

// The base-type chain of each component is searched too, so a call naming a base type reaches a
// component of a derived type. The first match decides: if it lacks the method, later components
// are not tried.
bool invokeMethod(GameObject& target, std::string_view type, std::string_view method,
                  const CallArg& arg) {
    for (auto& c : target.components()) {
        const TypeInfo* info = TypeRegistry::instance().of(*c);
        if (!info) continue;
        bool matches = false;
        for (const TypeInfo* t = info; t && !matches; t = t->base())
            matches = t->name == type;
        if (!matches) continue;
        const MethodInfo* m = info->method(method);
        if (!m) {
            log::warn("{}: {} has no operation {}", target.path(), type, method);
            return false;
        }
        // The call may change the component list, so the loop must not go on after it.
        m->call(*c, arg);
        return true;
    }
    log::warn("{}: no component {} for the call {}", target.path(), type, method);
    return false;
}

void SceneEvent::invoke(const CallArg& dynamicArg) const {
    // Copies: a call may change this event (a button rebinding itself).
    const auto calls = calls_;
    for (auto& call : calls) {
        // Fetched call by call, because an earlier call in the list may have destroyed this
        // target.
        GameObject* t = call.target.get();
        if (!t) {
            log::warn("scene event: the target of {}.{} is gone", call.component, call.method);
            continue;
        }
        invokeMethod(*t, call.component, call.method, call.dynamic ? dynamicArg : call.arg);
    }
    // Copied only after the bound calls ran: a listener they add still runs this time, while one
    // added by a listener waits for the next invoke.
    const auto listeners = listeners_;
    for (auto& l : listeners)
        l(dynamicArg);
}

bool readCallArg(const Json& v, CallArg& out, ReadContext& ctx) {
    if (v.is_boolean())
        out = CallArg::ofBool(v.get<bool>());
    else if (v.is_number_integer())
        out = CallArg::ofInt(v.get<int>());
    else if (v.is_number())
        out = CallArg::ofFloat(v.get<float>());
    else if (v.is_string() && !v.get<std::string>().empty() && v.get<std::string>()[0] == '#') {
        // The leading # alone decides, so plain text that starts with one is taken as a reference
        // too.
        Ref<GameObject> g;
        if (!Codec<Ref<GameObject>>::read(v, g, ctx)) return false;
        out = CallArg::ofObject(g.get());
    } else if (v.is_string())
        out = CallArg::ofString(v.get<std::string>());
    else if (v.is_null())
        out = CallArg{};
    else
        return readFailed(ctx, "an int, float, string, bool or #object argument", v);
    return true;
}

Json writeCallArg(const CallArg& a) {
    switch (a.kind) {
        case CallArg::Kind::Int:
            return a.i;
        case CallArg::Kind::Float:
            return a.f;
        case CallArg::Kind::String:
            return a.s;
        case CallArg::Kind::Bool:
            return a.b;
        case CallArg::Kind::Object:
            return referencePath(a.object.get());
        default:
            // An empty argument becomes null, which readCallArg() turns back into an empty one.
            return nullptr;
    }
}

// A bad entry is reported and left out while the others are still read, so one pass shows the
// problems of the whole list. `out` then holds the good calls although the result is false; it
// stays untouched if the value is not a list.
bool Codec<SceneEvent>::read(const Json& v, SceneEvent& out, ReadContext& ctx) {
    if (!v.is_array()) return readFailed(ctx, "a list of calls", v);
    std::vector<BoundCall> calls;
    bool ok = true;
    for (auto& c : v) {
        if (!c.is_object() || !c.contains("target") || !c.contains("method") ||
            !c["method"].is_string() || !c.contains("component") || !c["component"].is_string()) {
            readFailed(ctx, "a call {target, component, method}", c);
            ok = false;
            continue;
        }
        BoundCall call;
        if (!Codec<Ref<GameObject>>::read(c["target"], call.target, ctx)) {
            ok = false;
            continue;
        }
        call.component = c["component"].get<std::string>();
        call.method = c["method"].get<std::string>();
        const TypeInfo* t = TypeRegistry::instance().find(call.component);
        if (!t) {
            ctx.error("call to unknown component type " + call.component);
            ok = false;
            continue;
        }
        // Catches a misspelt name at load instead of at the first click. Whether the target really
        // has the component is found out only by invokeMethod().
        if (!t->method(call.method)) {
            ctx.error("call to unknown operation " + call.component + "." + call.method);
            ok = false;
            continue;
        }
        if (c.contains("arg") && !readCallArg(c["arg"], call.arg, ctx)) {
            ok = false;
            continue;
        }
        if (c.contains("dynamic") && c["dynamic"].is_boolean())
            call.dynamic = c["dynamic"].get<bool>();
        calls.push_back(std::move(call));
    }
    out.calls() = std::move(calls);
    return ok;
}

Json Codec<SceneEvent>::write(const SceneEvent& v) {
    Json j = Json::array();
    for (auto& c : v.calls()) {
        Json e = {{"target", referencePath(c.target.get())},
                  {"component", c.component},
                  {"method", c.method}};
        // Defaults are left out of the file, and read() starts from a BoundCall with the same
        // ones.
        if (c.arg.kind != CallArg::Kind::None) e["arg"] = writeCallArg(c.arg);
        if (c.dynamic) e["dynamic"] = true;
        j.push_back(std::move(e));
    }
    return j;
}

void Codec<SceneEvent>::copy(const SceneEvent& from, SceneEvent& to, const CloneMap& map) {
    to.calls() = from.calls();
    for (auto& c : to.calls()) {
        // A target outside the cloned tree is not in the map and stays as it was: a cloned button
        // keeps calling the same distant manager, but calls its own copy of a child. Code
        // listeners are not copied.
        auto it = map.find(c.target.get());
        if (it != map.end()) c.target = static_cast<GameObject*>(it->second);
    }
}

}  // namespace eng
