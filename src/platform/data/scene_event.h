#pragma once
// A scene event: the list of bound calls behind a button's click, a slider's value change
// or an event trigger's entry. Each call names a target object, a component type and a
// registered operation, with an optional fixed argument; a call marked "dynamic" gets the
// value the event is invoked with instead (a slider's value). Code may add listeners too.
//
// Scene files: [{"target": "#Canvas", "component": "GameManager", "method": "Next",
//                "arg": 3}, ...]
#include <functional>
#include <string>
#include <vector>

#include "platform/data/reflect.h"

namespace eng {

struct BoundCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    CallArg arg;
    bool dynamic = false;
};

class SceneEvent {
  public:
    /// Runs the bound calls in order, then the code listeners. A call whose target is gone
    /// or has no such component or operation logs a warning and is skipped.
    void invoke(const CallArg& dynamicArg = {}) const;
    void addListener(std::function<void(const CallArg&)> fn) {
        listeners_.push_back(std::move(fn));
    }
    void removeAllListeners() { listeners_.clear(); }
    std::vector<BoundCall>& calls() { return calls_; }
    const std::vector<BoundCall>& calls() const { return calls_; }
    size_t listenerCount() const { return listeners_.size(); }

  private:
    std::vector<BoundCall> calls_;
    std::vector<std::function<void(const CallArg&)>> listeners_;
};

/// Calls `method` of the first component named `type` on `target`; false (with a
/// warning) when there is none.
bool invokeMethod(GameObject& target, std::string_view type, std::string_view method,
                  const CallArg& arg);

template <>
struct Codec<SceneEvent> {
    static bool read(const Json& v, SceneEvent& out, ReadContext& ctx);
    static Json write(const SceneEvent& v);
    static void copy(const SceneEvent& from, SceneEvent& to, const CloneMap& map);
};

/// Reads a call argument: an int, float, string, bool or "#object" reference.
bool readCallArg(const Json& v, CallArg& out, ReadContext& ctx);
Json writeCallArg(const CallArg& a);

}  // namespace eng
