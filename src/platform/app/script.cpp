#include "platform/app/script.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/data/resources.h"

namespace eng {
namespace {

// The line on which each element of the "steps" list starts. nlohmann keeps no positions,
// so a small scanner walks the text: strings, nesting and the key of each top-level value.
std::vector<int> stepLines(std::string_view text) {
    std::vector<int> lines;
    int line = 1;
    int depth = 0;
    bool inString = false, escape = false;
    std::string lastKey, current;
    bool keyPending = false;
    int stepsDepth = -1;  // depth of the "steps" array when inside it
    bool rootIsArray = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (inString) {
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"') {
                inString = false;
                if (depth == 1) keyPending = true, lastKey = current;
            } else if (depth == 1)
                current += c;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                current.clear();
                break;
            case '{':
            case '[':
                if (depth == 0 && c == '[') rootIsArray = true;
                if ((rootIsArray && depth == 1) || (stepsDepth >= 0 && depth == stepsDepth))
                    lines.push_back(line);
                ++depth;
                if (depth == 2 && c == '[' && lastKey == "steps") stepsDepth = 2;
                if (rootIsArray && depth == 1) stepsDepth = -1;
                break;
            case '}':
            case ']':
                --depth;
                if (stepsDepth >= 0 && depth < stepsDepth) stepsDepth = -1;
                break;
            case ':':
                break;
            case ',':
                if (depth == 1) keyPending = false;
                break;
            default:
                break;
        }
    }
    (void)keyPending;
    return lines;
}

const char* const kKinds[] = {"axis", "button", "key",        "touch", "tilt", "mouse",
                              "text", "event",  "call",       "set",   "load", "screenshot",
                              "probe", "quit"};

bool readFrameNumber(const Json& v, uint64_t& out) {
    if (!v.is_number_integer() || v.get<int64_t>() < 0) return false;
    out = uint64_t(v.get<int64_t>());
    return true;
}

}  // namespace

uint64_t Script::lastFrame() const {
    uint64_t last = 0;
    for (auto& s : steps) {
        if (s.frame) last = std::max(last, *s.frame);
        if (s.every) last = std::max(last, s.to);
    }
    return last;
}

Result<Script> parseScript(std::string_view text, const std::string& fileName) {
    auto parsed = Resources::parse(text, fileName);
    if (!parsed) return Result<Script>::failure(parsed.error());
    const Json& doc = parsed.value();
    const Json* list = nullptr;
    Script script;
    script.file = fileName;
    if (doc.is_array()) {
        list = &doc;
    } else if (doc.is_object() && doc.contains("steps") && doc["steps"].is_array()) {
        list = &doc["steps"];
        auto bad = [&](const char* key, const char* want) {
            return Result<Script>::failure(fileName + ": \"" + key + "\" must be " + want);
        };
        if (doc.contains("scene")) {
            if (!doc["scene"].is_string()) return bad("scene", "a scene name");
            script.scene = doc["scene"].get<std::string>();
        }
        if (doc.contains("seed")) {
            uint64_t s;
            if (!readFrameNumber(doc["seed"], s)) return bad("seed", "a non-negative integer");
            script.seed = s;
        }
        if (doc.contains("dt")) {
            if (!doc["dt"].is_number() || doc["dt"].get<double>() <= 0)
                return bad("dt", "a positive number");
            script.dt = doc["dt"].get<double>();
        }
        if (doc.contains("frames")) {
            uint64_t f;
            if (!readFrameNumber(doc["frames"], f)) return bad("frames", "a non-negative integer");
            script.frames = f;
        }
        if (doc.contains("frameTimes")) {
            if (!doc["frameTimes"].is_array()) return bad("frameTimes", "a list of seconds");
            for (auto& t : doc["frameTimes"]) {
                if (!t.is_number() || t.get<double>() < 0)
                    return bad("frameTimes", "a list of seconds");
                script.frameTimes.push_back(t.get<double>());
            }
        }
    } else {
        return Result<Script>::failure(fileName +
                                       ": a script is a list of steps or an object with \"steps\"");
    }

    const std::vector<int> lines = stepLines(text);
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& s = (*list)[i];
        ScriptStep step;
        step.index = int(i);
        step.line = i < lines.size() ? lines[i] : 0;
        const std::string where =
            fileName + ":" + std::to_string(step.line) + ": step " + std::to_string(i);
        if (!s.is_object()) {
            log::error("{}: a step must be an object", where);
            continue;
        }
        for (const char* k : kKinds)
            // Inside a mouse step "button" is the mouse button, not a named button.
            if (s.contains(k) && !(s.contains("mouse") && std::string_view(k) == "button")) {
                if (!step.kind.empty()) {
                    log::error("{}: a step does one thing, found both \"{}\" and \"{}\"", where,
                               step.kind, k);
                    step.kind = "!";
                    break;
                }
                step.kind = k;
            }
        if (step.kind == "!") continue;
        if (step.kind.empty()) {
            log::error(
                "{}: unknown step (no axis, button, key, touch, tilt, mouse, event, call, set, "
                "load, screenshot, probe or quit)",
                where);
            continue;
        }
        bool timed = true;
        if (s.contains("frame")) {
            uint64_t f;
            if (!readFrameNumber(s["frame"], f)) {
                log::error("{}: \"frame\" must be a non-negative integer", where);
                continue;
            }
            step.frame = f;
        } else if (s.contains("time")) {
            if (!s["time"].is_number() || s["time"].get<double>() < 0) {
                log::error("{}: \"time\" must be non-negative seconds", where);
                continue;
            }
            step.time = s["time"].get<double>();
        } else if (s.contains("every") && step.kind == "probe") {
            if (!readFrameNumber(s["every"], step.every) || step.every == 0 ||
                !readFrameNumber(s.value("from", Json(0)), step.from) || !s.contains("to") ||
                !readFrameNumber(s["to"], step.to) || step.to < step.from) {
                log::error("{}: a repeating probe needs \"every\" > 0, \"from\" and \"to\" ≥ from",
                           where);
                continue;
            }
        } else {
            timed = false;
        }
        if (!timed) {
            log::error("{}: a step needs \"frame\" or \"time\"", where);
            continue;
        }
        if (s.contains("until")) {
            if (!s["until"].is_string() || !s.contains("equals") || step.every) {
                log::error("{}: \"until\" takes a probe path and needs \"equals\": value", where);
                continue;
            }
            step.until = s["until"].get<std::string>();
            step.equals = s["equals"];
        }
        step.body = s;
        script.steps.push_back(std::move(step));
    }
    return script;
}

Result<Script> loadScript(const std::string& path) {
    auto text = readTextFile(path);
    if (!text) return Result<Script>::failure(text.error());
    return parseScript(text.value(), path);
}

}  // namespace eng
