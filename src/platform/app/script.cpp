/*
 * Turns the text of a script into a Script in two passes: the JSON parser gives the values, and a
 * small scanner over the same text gives the line of each step for messages. Faults in the run's
 * settings end the parse with a failure, while faults in a step are logged and the loop moves on.
 * Only the kind and timing of a step are checked here; its other fields stay in the body for the
 * runner to judge.
 */
#include "platform/app/script.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/data/resources.h"

namespace eng {
namespace {

// The line on which each element of the "steps" list starts (objects or not, so a stray
// number does not shift the lines of the steps after it). nlohmann keeps no positions, so
// a small scanner walks the text: strings, nesting and the key of each top-level value.
std::vector<int> stepLines(std::string_view text) {
    std::vector<int> lines;
    int line = 1;
    int depth = 0;
    bool inString = false, escape = false;
    std::string lastKey, current;
    int stepsDepth = -1;       // depth inside the list of steps, while in it
    bool expectStep = false;   // the next value at stepsDepth starts a step
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (inString) {
            // An escaped quote must not end the string, or brackets in the rest of it would be
            // counted as nesting.
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"') {
                inString = false;
                // String values at depth 1 land here as well as keys, but the key is the last
                // string read when its list opens.
                if (depth == 1) lastKey = current;
            } else if (depth == 1)
                current += c;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        // This runs before the switch changes depth, so an opening brace is still seen at the
        // list's own depth. The test for ']' keeps an empty list from recording a step.
        if (expectStep && depth == stepsDepth && c != ']') {
            lines.push_back(line);
            expectStep = false;
        }
        switch (c) {
            case '"':
                inString = true;
                current.clear();
                break;
            case '[':
                ++depth;
                // A bare list at the top, or the list under the top-level key "steps".
                if ((depth == 1 && i == text.find_first_not_of(" \t\r\n")) ||
                    (depth == 2 && lastKey == "steps" && stepsDepth < 0 && lines.empty()))
                    stepsDepth = depth, expectStep = true;
                break;
            case '{':
                ++depth;
                break;
            case '}':
            case ']':
                --depth;
                // Leaving the list ends the search, so later lists at the same depth add no lines.
                if (stepsDepth >= 0 && depth < stepsDepth) stepsDepth = -1, expectStep = false;
                break;
            case ',':
                if (depth == stepsDepth) expectStep = true;
                if (depth == 1) lastKey.clear();
                break;
            default:
                break;
        }
    }
    return lines;
}

const char* const kKinds[] = {"axis", "button", "key",        "touch", "tilt", "mouse",
                              "text", "event",  "call",       "set",   "load", "screenshot",
                              "probe", "quit"};

// Takes 0 to kMaxRunFrames, both included. A number written 60.0 is refused, since the parser
// stores it as a float. An unsigned value beyond int64_t turns negative in the conversion and
// fails the first test. On failure out is left as it was.
bool readFrameNumber(const Json& v, uint64_t& out) {
    if (!v.is_number_integer() || v.get<int64_t>() < 0 ||
        uint64_t(v.get<int64_t>()) > kMaxRunFrames)
        return false;
    out = uint64_t(v.get<int64_t>());
    return true;
}

}  // namespace

double Script::lastTime() const {
    double last = -1;
    for (auto& s : steps)
        if (s.time) last = std::max(last, *s.time);
    return last;
}

uint64_t Script::lastFrame() const {
    uint64_t last = 0;
    for (auto& s : steps) {
        if (s.frame) last = std::max(last, *s.frame);
        // A repeating probe has no frame of its own, so its last frame counts instead; every is 0
        // for all other steps.
        if (s.every) last = std::max(last, s.to);
    }
    return last;
}

Result<Script> parseScript(std::string_view text, const std::string& fileName) {
    auto parsed = Resources::parse(text, fileName);
    if (!parsed) return Result<Script>::failure(parsed.error());
    const Json& doc = parsed.value();
    // Points into doc, which lives until the function returns. Looking up an absent key in a const
    // nlohmann object is undefined, hence the contains tests ahead of the lookups.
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
            // A seed of 2^63 or more comes out negative as int64_t and is refused, which gives the
            // upper bound in the message.
            if (!doc["seed"].is_number_integer() || doc["seed"].get<int64_t>() < 0)
                return bad("seed", "a whole number from 0 to 9223372036854775807");
            s = uint64_t(doc["seed"].get<int64_t>());
            script.seed = s;
        }
        if (doc.contains("dt")) {
            // Written as a negated >= so that a NaN fails too; it would slip through a plain <
            // test.
            if (!doc["dt"].is_number() || !(doc["dt"].get<double>() >= 0.0001) ||
                doc["dt"].get<double>() > 10)
                return bad("dt", "seconds from 0.0001 to 10");
            script.dt = doc["dt"].get<double>();
        }
        if (doc.contains("frames")) {
            uint64_t f;
            if (!readFrameNumber(doc["frames"], f)) return bad("frames", "a whole number from 0 to 10000000000");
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
        // The place in the file's list, not in script.steps: when step 0 is skipped, step 1 keeps
        // index 1 but is stored first.
        step.index = int(i);
        step.line = i < lines.size() ? lines[i] : 0;
        const std::string where =
            fileName + ":" + std::to_string(step.line) + ": step " + std::to_string(i);
        if (!s.is_object()) {
            log::error("{}: a step must be an object", where);
            continue;
        }
        // "button" comes before "mouse" in kKinds, so the loop has to look ahead for "mouse"
        // instead of relying on a kind already found: {"mouse": 0, "button": 1} becomes a mouse
        // step.
        for (const char* k : kKinds)
            // Inside a mouse step "button" is the mouse button, not a named button.
            if (s.contains(k) && !(s.contains("mouse") && std::string_view(k) == "button")) {
                if (!step.kind.empty()) {
                    log::error("{}: a step does one thing, found both \"{}\" and \"{}\"", where,
                               step.kind, k);
                    // The break leaves only the loop over kinds; this mark makes the test after it
                    // skip the whole step.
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
        // The first key found decides: "frame" wins over "time", and both win over "every". On
        // anything but a probe "every" is no timing, so such a step is reported as untimed.
        bool timed = true;
        if (s.contains("frame")) {
            uint64_t f;
            if (!readFrameNumber(s["frame"], f)) {
                log::error("{}: \"frame\" must be a whole number from 0 to {}", where, kMaxRunFrames);
                continue;
            }
            step.frame = f;
        } else if (s.contains("time")) {
            if (!s["time"].is_number() || !(s["time"].get<double>() >= 0) ||
                s["time"].get<double>() > kMaxStepSeconds) {
                log::error("{}: \"time\" must be seconds from 0 to {:g}", where, kMaxStepSeconds);
                continue;
            }
            step.time = s["time"].get<double>();
        } else if (s.contains("every") && step.kind == "probe") {
            // The tests run left to right: "to" is known to exist before it is read, and is
            // compared with from only once both are set. A missing "from" means 0.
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
            // A repeating probe cannot also wait. The value of "equals" may be null, which matches
            // a "pref:" or "save:" probe of an absent key.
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
