/*
 * Turns a list of JSON pieces into a sampled centre line with parts, props, marks and a target
 * speed per sample. Planner::add reads and checks one piece through PieceReader, then lays it from
 * a cursor (pos_, yaw_, width_) that each road piece moves to its own end. Jumps and loops also
 * note the speed they need. Planner::finish must run after the last piece: it adds the finish, the
 * runout and the end wall, then planSpeeds goes over the complete line. Bad pieces become error
 * texts and are skipped.
 */
#include "content/track_plan.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace content {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kG = 9.81f;
const Vec3 kUp{0, 1, 0};

// Runs from 0 to 1 with zero slope at both ends, so a rise starts and ends level and pieces meet
// without a kink. smoothSlope is its derivative and peaks at 1.5 in the middle: a 10 m rise over
// 100 m is steepest at 15%.
float smooth(float u) { return u * u * (3 - 2 * u); }
float smoothSlope(float u) { return 6 * u * (1 - u); }
// Yaw 0 looks along +z and yaw 90 along +x, so a growing yaw turns right.
Vec3 forwardOf(float yaw) {
    const float r = glm::radians(yaw);
    return {std::sin(r), 0, std::cos(r)};
}
Vec3 rightOf(float yaw) {
    const float r = glm::radians(yaw);
    return {std::cos(r), 0, -std::sin(r)};
}
/// `up` made square to `t`.
Vec3 squareUp(const Vec3& up, const Vec3& t) {
    const Vec3 n = up - t * glm::dot(up, t);
    const float l = glm::length(n);
    // When `up` is parallel to `t` nothing is left to normalise, and world up stands in to avoid a
    // division by zero.
    return l > 1e-6f ? n / l : kUp;
}

// Reads one piece's fields, collecting every problem for one error line.
class PieceReader {
  public:
    // Keeps a reference, so the JSON must outlive the reader.
    PieceReader(const eng::Json& j) : j_(j) {}
    std::optional<float> number(const char* key, std::optional<float> fallback, float lo,
                                float hi) {
        // Noted even when the field is absent or bad; finish() reports the keys that no read asked
        // for.
        asked_.insert(key);
        if (!j_.contains(key)) {
            if (!fallback) problem(fmt::format("missing field \"{}\"", key));
            return fallback;
        }
        const eng::Json& v = j_[key];
        if (!v.is_number()) {
            problem(fmt::format("\"{}\" must be a number", key));
            return fallback;
        }
        const float x = v.get<float>();
        // The limits themselves are allowed. A value outside them is recorded as a problem and not
        // clamped, so the piece is refused.
        if (!std::isfinite(x) || x < lo || x > hi) {
            problem(fmt::format("\"{}\" must be {} to {}", key, lo, hi));
            return fallback;
        }
        return x;
    }
    float num(const char* key, float fallback, float lo, float hi) {
        return number(key, fallback, lo, hi).value_or(fallback);
    }
    float need(const char* key, float lo, float hi) {
        // Returns `lo` after a problem, so the caller can go on computing with a legal number and
        // collect further problems; the piece is dropped later anyway.
        return number(key, std::nullopt, lo, hi).value_or(lo);
    }
    bool flag(const char* key, bool fallback) {
        asked_.insert(key);
        if (!j_.contains(key)) return fallback;
        if (!j_[key].is_boolean()) {
            problem(fmt::format("\"{}\" must be true or false", key));
            return fallback;
        }
        return j_[key].get<bool>();
    }
    std::string text(const char* key, std::optional<std::string> fallback) {
        asked_.insert(key);
        if (!j_.contains(key)) {
            if (!fallback) problem(fmt::format("missing field \"{}\"", key));
            return fallback.value_or("");
        }
        if (!j_[key].is_string()) {
            problem(fmt::format("\"{}\" must be a string", key));
            return fallback.value_or("");
        }
        return j_[key].get<std::string>();
    }
    void problem(std::string p) { problems_.push_back(std::move(p)); }
    /// Every field not asked for is unknown; the problems joined, or empty.
    std::string finish() {
        // Call this after the last read, since a field read later would be listed as unknown.
        for (auto it = j_.begin(); it != j_.end(); ++it)
            if (!asked_.count(it.key())) problem(fmt::format("unknown field \"{}\"", it.key()));
        std::string out;
        for (auto& p : problems_)
            out += (out.empty() ? "" : "; ") + p;
        return out;
    }

  private:
    const eng::Json& j_;
    // Starts with "type" because add() reads that key itself, without going through the reader.
    std::set<std::string> asked_{"type"};
    std::vector<std::string> problems_;
};

// Lays pieces one after another from a cursor that always sits level on the road's end.
class Planner {
  public:
    Planner(TrackPlan& plan, const TrackOptions& o) : plan_(plan), o_(o) {
        pos_ = o.origin;
        yaw_ = o.yaw;
        width_ = o.width;
    }

    // Settings shared by every piece, read before the piece's own fields.
    struct Common {
        float width = 10;
        float speedCap = 1e9f;  // m/s
        float lane = 0;
        TrackPart part;
    };

    void add(const eng::Json& j, size_t index) {
        std::string type = j.is_object() && j.contains("type") && j["type"].is_string()
                               ? j["type"].get<std::string>()
                               : std::string();
        const std::string label = fmt::format("piece {} (\"{}\")", index + 1, type);
        if (!j.is_object()) {
            plan_.errors.push_back(fmt::format("piece {} ({}): a piece must be an object", index + 1,
                                               j.dump().substr(0, 24)));
            return;
        }
        if (type.empty()) {
            plan_.errors.push_back(label + ": missing field \"type\"");
            return;
        }
        PieceReader r(j);
        Common c;
        // A piece takes over the width of the road before it unless it gives its own. A beam sets
        // the cursor's width to its own as well, so the piece after a 3.2 m beam is also 3.2 m
        // wide by default.
        const float defaultWidth = type == "beam" ? 3.2f : width_;
        c.width = r.num("width", defaultWidth, 2, 40);
        const float kph = r.num("speed", 0, 0, 400);
        // 0 means no cap of its own, which leaves the default of 1e9. 90 km/h becomes 25 m/s.
        if (kph > 0) c.speedCap = kph / 3.6f;
        c.lane = r.num("lane", 0, -20, 20);
        c.part.type = type;
        // Numbered from 1 with two digits, so the third piece, a curve, is named "03 curve".
        c.part.name = fmt::format("{:02} {}", index + 1, type);
        c.part.rails = r.flag("rails", type == "bridge");
        c.part.pillars = r.flag("pillars", type == "bridge");
        c.part.kerbs = r.flag("kerbs", type != "beam");
        c.part.material = r.text("material", std::string());
        if (type == "beam") c.part.profile = Profile::Beam;

        // Each type reads its fields first and lays nothing until all of them are good, so
        // a bad piece leaves no half of itself behind.
        std::function<void()> lay;
        if (type == "straight" || type == "slope" || type == "beam" || type == "bridge") {
            const float length = r.need("length", 1, 5000);
            const float rise = r.num("rise", 0, -200, 200);
            // Captures by value, because length and rise are gone by the time lay() runs at the
            // end of add().
            lay = [=, this] { straight(c, length, rise); };
        } else if (type == "curve" || type == "wall") {
            const float angle = r.need("angle", -360, 360);
            const float radius = r.need("radius", 4, 2000);
            const float rise = r.num("rise", 0, -200, 200);
            const float bank = r.num("bank", type == "wall" ? 40.0f : 0.0f, -70, 70);
            // A zero angle lies inside the allowed range but would give an arc of no length, so it
            // is refused separately.
            if (angle == 0) r.problem("\"angle\" must not be 0");
            lay = [=, this] { curve(c, angle, radius, rise, bank); };
        } else if (type == "jump") {
            const float gap = r.need("gap", 1, 200);
            const float height = r.num("height", 1.5f, 0.2f, 30);
            // A long kicker: the suspension takes the bend into it without bottoming out.
            const float length = r.num("length", std::max(10.0f, 9 * height), 2, 200);
            const float drop = r.num("drop", 0, -50, 200);
            // A deeper drop gets a longer landing, so it is no steeper to come down on.
            const float landing =
                r.num("landing", std::max(18.0f, 1.6f * gap) + 3 * std::max(0.0f, drop), 5, 500);
            const bool table = r.flag("table", true);
            lay = [=, this] { jump(c, gap, height, length, landing, drop, table); };
        } else if (type == "kicker") {
            const float height = r.num("height", 1.2f, 0.2f, 5);
            const float length = r.num("length", 5, 1, 30);
            const float runout = r.num("runout", 25, 5, 500);
            lay = [=, this] { kicker(c, height, length, runout); };
        } else if (type == "loop") {
            const float radius = r.num("radius", 8, 4, 40);
            // The exit lies beside the entry by the road's width plus 2 m, so the way out does not
            // run into the way in.
            const float shift = r.num("shift", c.width + 2, -100, 100);
            lay = [=, this] { loop(c, radius, shift); };
        } else if (type == "halfpipe") {
            const float length = r.need("length", 5, 2000);
            const float wall = r.num("wall", 4, 1, 20);
            lay = [=, this] {
                // A copy, because the captured `c` is const inside this lambda.
                Common pc = c;
                pc.part.profile = Profile::Pipe;
                pc.part.wall = wall;
                straight(pc, length, 0);
            };
        } else if (type == "props") {
            const float length = r.need("length", 5, 2000);
            const std::string kind = r.text("kind", std::nullopt);
            const int count = int(r.num("count", 8, 1, 200));
            const std::string pattern = r.text("pattern", std::string("slalom"));
            static const std::set<std::string> kinds{"cones", "barrels", "crates", "posts",
                                                     "blocks"};
            // An empty kind was already reported as missing or not a string, unless the level
            // spelled out an empty one.
            if (!kind.empty() && !kinds.count(kind))
                r.problem(fmt::format("unknown prop kind \"{}\"", kind));
            if (pattern != "slalom" && pattern != "scatter" && pattern != "wall")
                r.problem(fmt::format("unknown pattern \"{}\"", pattern));
            const bool loose = r.flag("loose", kind == "cones" || kind == "barrels" ||
                                                   kind == "crates");
            const float rise = r.num("rise", 0, -200, 200);
            lay = [=, this] { props(c, length, rise, kind, count, pattern, loose); };
        } else if (type == "camera") {
            const float length = r.num("length", 30, 5, 500);
            const float height = r.num("height", 6, 1, 100);
            const float side = r.num("side", 12, -200, 200);
            lay = [=, this] { camera(length, height, side); };
        } else if (type == "award") {
            const std::string text = r.text("text", std::nullopt);
            lay = [=, this] { award(text); };
        } else {
            r.finish();
            plan_.errors.push_back(label + ": unknown piece type");
            return;
        }
        // Must come after the branch above has read its fields, and before lay(), which is the
        // first step to change the line or the cursor.
        const std::string problems = r.finish();
        if (!problems.empty()) {
            plan_.errors.push_back(label + ": " + problems);
            return;
        }
        lay();
    }

    void finish() {
        if (plan_.line.empty()) {
            plan_.errors.push_back("no piece could be built, so the level has no finish");
            return;
        }
        // Taken before the runout is laid, so the finish is the end of the last real piece and not
        // the end of the course.
        plan_.finishS = plan_.line.back().s;
        TrackMark m;
        m.kind = "finish";
        m.p = pos_;
        m.yaw = yaw_;
        m.size = {width_ + 2, 6, 3};
        plan_.marks.push_back(m);
        Common c;
        c.width = width_;
        c.part.type = "runout";
        c.part.name = "runout";
        c.part.rails = true;
        // Moves the cursor, so the finish mark above has to be set first and the end wall below
        // afterwards.
        straight(c, o_.runout, 0);
        // A wall at the very end, so a car that does not stop stays on the course.
        TrackProp wall;
        wall.kind = "end";
        wall.p = pos_;
        wall.yaw = yaw_;
        wall.size = {width_ + 2, 1.6f, 1};
        plan_.props.push_back(wall);
        // The car starts 8 m in along the first sample's direction, so there is road behind it.
        plan_.start = plan_.line.front().p + plan_.line.front().t * 8.0f;
        plan_.startYaw = o_.yaw;
        // Last, because corners, braking and run-ups look at samples on both sides, the runout
        // included.
        planSpeeds();
    }

  private:
    // ---- samples --------------------------------------------------------------------------
    size_t beginPart() { return plan_.line.empty() ? 0 : plan_.line.size() - 1; }
    void endPart(Common& c, size_t first) {
        c.part.first = first;
        c.part.last = plan_.line.size() - 1;
        // A part of a single sample has no length to sweep and is left out.
        if (c.part.last > c.part.first) plan_.parts.push_back(c.part);
    }
    void emit(TrackSample s, const Common& c) {
        if (!plan_.line.empty()) {
            const TrackSample& prev = plan_.line.back();
            const float d = glm::length(s.p - prev.p);
            // A piece's first sample normally falls on the last one of the piece before. The
            // earlier sample stays, with its frame, speed and distance, and no second point at
            // zero distance gets into the line.
            if (d < 1e-4f) {
                // The join point: the new piece takes over its width and surface.
                plan_.line.back().surface = s.surface || prev.surface;
                return;
            }
            // Distance is summed along the chords between samples in three dimensions, so it
            // counts slopes and the air line over a gap too.
            s.s = prev.s + d;
        }
        s.speed = c.speedCap;
        plan_.line.push_back(s);
    }
    /// Width along a piece: eased from the last piece's over its first metres.
    float widthAt(const Common& c, float along, float length) const {
        const float ease = std::min(10.0f, length * 0.5f);
        if (ease <= 0) return c.width;
        // Uses the cursor's old width, so a piece may set width_ only after its samples are made.
        // Going from 10 m to 6 m on a 40 m piece takes 10 m, and is at 8 m after 5 m.
        return width_ + (c.width - width_) * smooth(std::clamp(along / ease, 0.0f, 1.0f));
    }
    static int steps(float length, float step = 1) {
        // At least two steps, so even the shortest piece has a sample between its ends. A 60 m
        // straight gets 60 steps and 61 samples.
        return std::max(2, int(std::ceil(length / step)));
    }

    // ---- pieces ---------------------------------------------------------------------------
    void straight(Common c, float length, float rise) {
        const size_t first = beginPart();
        const Vec3 f = forwardOf(yaw_), p0 = pos_;
        const int n = steps(length);
        for (int i = 0; i <= n; ++i) {
            const float u = float(i) / float(n);
            TrackSample s;
            // `length` is measured on the flat; with a rise the road itself is a little longer.
            s.p = p0 + f * (length * u) + kUp * (rise * smooth(u));
            s.t = glm::normalize(f * length + kUp * (rise * smoothSlope(u)));
            s.n = squareUp(kUp, s.t);
            s.width = widthAt(c, length * u, length);
            s.lane = c.lane;
            emit(s, c);
        }
        // Worked out from the piece's numbers and not read back from the last sample. The slope is
        // zero there, so the cursor stays level.
        pos_ = p0 + f * length + kUp * rise;
        width_ = c.width;
        endPart(c, first);
    }

    void curve(Common c, float angle, float radius, float rise, float bank) {
        const size_t first = beginPart();
        // A positive angle turns right, with the centre on the right; a negative one mirrors it.
        const float sign = angle > 0 ? 1.0f : -1.0f;
        const float length = radius * std::abs(glm::radians(angle));
        const Vec3 p0 = pos_;
        const float yaw0 = yaw_;
        const Vec3 centre = p0 + rightOf(yaw0) * (radius * sign);
        const int n = steps(length);
        for (int i = 0; i <= n; ++i) {
            const float u = float(i) / float(n);
            const float yaw = yaw0 + angle * u;
            TrackSample s;
            // The point moves round the centre at a fixed distance. From yaw 0, an angle of 90
            // with a radius of 20 ends 20 m ahead and 20 m to the right, facing +x.
            s.p = centre - rightOf(yaw) * (radius * sign) + kUp * (rise * smooth(u));
            s.t = glm::normalize(forwardOf(yaw) * length + kUp * (rise * smoothSlope(u)));
            const Vec3 n0 = squareUp(kUp, s.t);
            // The bank leans in over the first and out over the last quarter.
            const float ease = smooth(std::clamp(u / 0.25f, 0.0f, 1.0f)) *
                               smooth(std::clamp((1 - u) / 0.25f, 0.0f, 1.0f));
            const float b = glm::radians(bank * ease);
            // The cross product of up and forward points right; times `sign` it points to the
            // inside of the turn, so a positive bank leans inwards in either direction.
            const Vec3 side = glm::normalize(glm::cross(n0, s.t));
            s.n = glm::normalize(n0 * std::cos(b) + side * (std::sin(b) * sign));
            s.bank = bank * ease;
            s.width = widthAt(c, length * u, length);
            s.lane = c.lane;
            emit(s, c);
        }
        // fmod keeps the sign of its first argument. Adding two full turns keeps the sum positive
        // for the sharpest left turn of -360, given a yaw that was not negative.
        yaw_ = std::fmod(yaw0 + angle + 720.0f, 360.0f);
        pos_ = centre - rightOf(yaw0 + angle) * (radius * sign) + kUp * rise;
        width_ = c.width;
        endPart(c, first);
    }

    void jump(Common c, float gap, float height, float length, float landing, float drop,
              bool table) {
        const Vec3 f = forwardOf(yaw_), p0 = pos_;
        // Kicker: height grows with the square of the distance, so it starts level and
        // ends at the lip angle.
        Common kc = c;
        kc.part.name = c.part.name + " kicker";
        kc.part.material = c.part.material.empty() ? "materials/Ramp" : c.part.material;
        size_t first = beginPart();
        const size_t kickerStart = first;
        // Half-metre steps, finer than the rest of the road, to follow the bend of the kicker.
        const int nk = steps(length, 0.5f);
        for (int i = 0; i <= nk; ++i) {
            const float u = float(i) / float(nk);
            TrackSample s;
            s.p = p0 + f * (length * u) + kUp * (height * u * u);
            s.t = glm::normalize(f * length + kUp * (2 * height * u));
            s.n = squareUp(kUp, s.t);
            s.width = widthAt(c, length * u, length);
            s.lane = c.lane;
            emit(s, kc);
        }
        width_ = c.width;
        endPart(kc, first);
        const size_t lip = plan_.line.size() - 1;
        const Vec3 lipP = plan_.line[lip].p;
        // The slope at the lip is 2 * height / length: 1.5 m over 13.5 m gives 0.22, about 12.5
        // degrees.
        const float lipAngle = std::atan(2 * height / length);

        // The landing: from `top` down to the road's new level, steepest at its start.
        const float top = table ? height : -drop;
        const float end = -drop;
        const Vec3 landP = lipP + f * gap - kUp * height;  // landing start at the base level
        auto landingHeight = [=](float x) {  // relative to the lip, x metres past it
            const float u = std::clamp((x - gap) / landing, 0.0f, 1.0f);
            // Ahead of the landing u is clamped to 0, so this gives the height of its edge; past
            // the landing it gives the new road level. With a table the edge is at 0, level with
            // the lip.
            return (end + (top - end) * (1 - u) * (1 - u)) - height;
        };
        // Over the gap: samples on the straight line from the lip to the landing, no surface.
        const int ng = steps(gap, 1);
        // Leaves out both ends: the lip is already in the line, and the landing adds its own first
        // sample.
        for (int i = 1; i < ng; ++i) {
            const float u = float(i) / float(ng);
            TrackSample s;
            s.p = lipP + f * (gap * u) + kUp * (landingHeight(gap) * u);
            s.t = f;
            s.n = kUp;
            // Marks air: the corner and crest limits and lowest() skip these samples.
            s.surface = false;
            s.width = c.width;
            s.lane = c.lane;
            emit(s, c);
        }
        Common lc = c;
        lc.part.name = c.part.name + " landing";
        // The first landing sample starts a new part: nothing joins it from behind.
        first = plan_.line.size();
        const int nl = steps(landing);
        for (int i = 0; i <= nl; ++i) {
            const float u = float(i) / float(nl);
            TrackSample s;
            s.p = landP + f * (landing * u) + kUp * (end + (top - end) * (1 - u) * (1 - u));
            s.t = glm::normalize(f * landing + kUp * (-(top - end) * 2 * (1 - u)));
            s.n = squareUp(kUp, s.t);
            s.width = c.width;
            s.lane = c.lane;
            emit(s, lc);
        }
        endPart(lc, first);
        pos_ = p0 + f * (length + gap + landing) - kUp * drop;

        // The speed at the lip: clear the landing's edge with the whole car, come down on the
        // landing's first part; planned with a margin above the least that clears.
        auto flight = [&](float v) {  // x where the point comes down, or -1 short of the edge
            const float vx = v * std::cos(lipAngle), vy = v * std::sin(lipAngle);
            for (float t = 0.01f; t < 10; t += 0.01f) {
                const float x = vx * t, y = vy * t - 0.5f * kG * t * t;
                if (x < gap) {
                    // Far below the edge before reaching it, so the car has missed and the search
                    // can stop.
                    if (y < landingHeight(gap) - 30) return -1.0f;
                    continue;
                }
                // A point that passes the edge too low also counts as down here, at most one time
                // step past the gap. clears() rejects it, because it asks for 3 m.
                if (y <= landingHeight(x)) return x;
            }
            // Still in the air after 10 s, which counts as an overshoot.
            return 1e9f;
        };
        auto clears = [&](float v) { return flight(v) >= gap + 3.0f; };
        auto lands = [&](float v) {
            const float x = flight(v);
            return x >= 0 && x <= gap + 0.75f * landing;
        };
        float lo = 1, hi = 90;
        for (int i = 0; i < 40; ++i) {
            // Bisection: hi is kept at a speed taken to clear and lo at one that does not, so hi
            // closes in on the least speed that clears.
            const float mid = 0.5f * (lo + hi);
            (clears(mid) ? hi : lo) = mid;
        }
        const float vMin = hi;
        lo = vMin, hi = 90;
        for (int i = 0; i < 40; ++i) {
            const float mid = 0.5f * (lo + hi);
            (lands(mid) ? lo : hi) = mid;
        }
        const float vMax = lo;
        float vLip = 1.15f * vMin + 1.5f;
        // With vMin 15 and vMax 25 the target is 18.75 m/s. With vMax 18 that is too close to the
        // limit, and it becomes 17.1. The 5% above vMin wins if the two conflict.
        if (vLip > 0.95f * vMax) vLip = std::max(vMin * 1.05f, 0.95f * vMax);
        if (vMax < vMin * 1.05f)
            plan_.warnings.push_back(fmt::format(
                "{}: no safe speed: clears from {:.1f} m/s, overshoots from {:.1f} m/s",
                c.part.name, vMin, vMax));
        // Climbing the kicker costs speed; the run-up holds what the lip needs.
        const float vApproach = std::sqrt(vLip * vLip + 2 * kG * height);
        // Speed squared times the bend of the parabola, 2 * height / length². The same jump with a
        // 13.5 m kicker gives about 6.3 m/s², below the warning.
        const float squeeze = vApproach * vApproach * 2 * height / (length * length);
        if (squeeze > 10)
            plan_.warnings.push_back(fmt::format(
                "{}: the kicker presses the car down with {:.1f} m/s² at {:.0f} km/h; make it "
                "longer",
                c.part.name, squeeze, vApproach * 3.6f));
        jumps_.push_back({kickerStart, lip, vApproach, vLip});
        // No braking in the air: the gap keeps the run-up's target.
        for (size_t i = lip + 1; i < plan_.line.size(); ++i)
            if (!plan_.line[i].surface) plan_.line[i].speed = vApproach;
    }

    void kicker(Common c, float height, float length, float runout) {
        const Vec3 f = forwardOf(yaw_);
        TrackProp k;
        k.kind = "kicker";
        // Placed from the cursor before straight() moves it: 2 m into the piece and on the driving
        // lane, where the car will meet it.
        k.p = pos_ + f * 2.0f + rightOf(yaw_) * c.lane;
        k.yaw = yaw_;
        k.size = {std::min(c.width - 2, 4.0f), height, length};
        plan_.props.push_back(k);
        // The ramp is a prop standing on a plain road; by default the road is 5 + 25 + 2 = 32 m
        // long.
        straight(c, length + runout + 2, 0);
    }

    void loop(Common c, float radius, float shift) {
        const size_t first = beginPart();
        const Vec3 f = forwardOf(yaw_), r = rightOf(yaw_), p0 = pos_;
        // Applies even if the piece turns its rails off.
        c.part.rails = true;
        // The pitch turns through a whole circle; its rate eases in over the first and out
        // over the last 60 degrees (a clothoid each), so the suspension is loaded
        // gradually instead of all at once at the foot of the loop.
        const float ease = kPi / 3;
        // While the bend grows evenly from zero its mean is half of 1 / radius, so turning by
        // `ease` takes twice the arc length. A radius of 8 gives two eases of about 16.8 m and a
        // middle of 33.5 m.
        const float easeLength = 2 * ease * radius;
        const float middle = (2 * kPi - 2 * ease) * radius;
        const float length = 2 * easeLength + middle;
        auto curvature = [&](float s) {
            if (s < easeLength) return s / easeLength / radius;
            if (s > easeLength + middle) return (length - s) / easeLength / radius;
            return 1 / radius;
        };
        // The curve has no simple closed form here, so it is summed in 5 cm steps, while a sample
        // is stored only about every half metre.
        const float ds = 0.05f;
        float theta = 0, x = 0, y = 0, top = 0;
        const float every = 0.5f;
        float nextEmit = 0;
        for (float s = 0;; s += ds) {
            const bool last = s >= length;
            if (s >= nextEmit || last) {
                nextEmit += every;
                TrackSample smp;
                // The sideways move has zero rate at the foot and at the exit, and is half done at
                // the top. The road therefore leaves and arrives in the direction of the cursor's
                // yaw.
                const float side = shift * (theta - std::sin(theta)) / (2 * kPi);
                const float sideRate = shift * (1 - std::cos(theta)) / (2 * kPi) * curvature(s);
                smp.p = p0 + f * x + kUp * y + r * side;
                smp.t = glm::normalize(f * std::cos(theta) + kUp * std::sin(theta) + r * sideRate);
                // Points to the inside of the loop, so it is straight down at the top.
                smp.n = squareUp(f * -std::sin(theta) + kUp * std::cos(theta), smp.t);
                smp.width = c.width;
                smp.lane = c.lane;
                smp.loop = true;
                emit(smp, c);
            }
            if (last) break;
            const float k = curvature(s + ds * 0.5f);
            // Uses the pitch at the middle of the step, which keeps the summed position much
            // closer to the true curve than the pitch at its start.
            const float mid = theta + k * ds * 0.5f;
            x += std::cos(mid) * ds;
            y += std::sin(mid) * ds;
            theta += k * ds;
            top = std::max(top, y);
        }
        // The exit lands level again, wherever the turning put it along the entry.
        plan_.line.back().p.y = p0.y;
        pos_ = p0 + f * x + r * shift;
        width_ = c.width;
        endPart(c, first);
        // Over the top with room to spare: v² at the foot ≥ g r + 2 g h, with a margin.
        loops_.push_back(
            {first, plan_.line.size() - 1, 1.15f * std::sqrt(kG * radius + 2 * kG * top) + 2});
    }

    void props(Common c, float length, float rise, const std::string& kind, int count,
               const std::string& pattern, bool loose) {
        const size_t first = beginPart();
        // Kept because straight() moves the cursor to the far end, while the props are placed from
        // the near one.
        const Vec3 p0 = pos_;
        const float spacing = length / float(count);
        const float w = c.width;
        const float amp = w * 0.25f;
        // The line weaves away from each prop of a slalom and through each gap of a wall.
        straight(c, length, rise);
        for (size_t i = first; i < plan_.line.size(); ++i) {
            const float along = plan_.line[i].s - plan_.line[first].s;
            if (pattern != "scatter")
                plan_.line[i].lane =
                    c.lane - amp * std::cos(kPi * (along - 0.5f * spacing) / spacing);
        }
        const Vec3 f = forwardOf(yaw_), r = rightOf(yaw_);
        // Seeded from the position in the line, so the same track scatters its props the same way
        // at each load.
        uint32_t seed = uint32_t(first * 2654435761u + 12345u);
        auto rnd = [&] {
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits fit a float exactly, so the result stays below 1.
            return float(seed >> 8) / float(1u << 24);
        };
        for (int k = 0; k < count; ++k) {
            const float along = (float(k) + 0.5f) * spacing;
            const float side = (k % 2 == 0) ? 1.0f : -1.0f;
            const float u = along / length;
            // The height term is smooth(u) written out, so props stand on the sloping road laid by
            // straight().
            const Vec3 at = p0 + f * along + Vec3(0, rise * u * u * (3 - 2 * u), 0);
            if (pattern == "slalom") {
                TrackProp p{kind, at + r * (c.lane + side * amp), yaw_, loose};
                plan_.props.push_back(p);
            } else if (pattern == "scatter") {
                // Three props for each count, so a count of 8 gives 24. They keep their centres 1
                // m inside the road's edges and within 0.4 of a spacing of their own place.
                for (int m = 0; m < 3; ++m) {
                    const float x = (rnd() - 0.5f) * (w - 2);
                    const float z = (rnd() - 0.5f) * spacing * 0.8f;
                    plan_.props.push_back({kind, at + r * x + f * z, yaw_ + rnd() * 90, loose});
                }
            } else {
                // A wall across the road with a 4.4 m gap where the line passes.
                const float gapAt = c.lane - side * amp;
                const float half = w * 0.5f, gapHalf = 2.2f;
                for (float x = -half + 0.6f; x <= half - 0.6f; x += 1.2f)
                    if (std::abs(x - gapAt) > gapHalf + 0.6f)
                        plan_.props.push_back({kind, at + r * x, yaw_, loose});
            }
        }
    }

    void camera(float length, float height, float side) {
        const Vec3 f = forwardOf(yaw_), r = rightOf(yaw_);
        TrackMark m;
        m.kind = "camera";
        // The volume covers the `length` metres ahead of the cursor in a straight line, and the
        // cursor does not move. The piece therefore belongs before the road it films.
        m.p = pos_ + f * (length * 0.5f);
        m.yaw = yaw_;
        m.size = {width_ + 6, 10, length};
        m.eye = pos_ + f * (length * 0.5f) + r * side + kUp * height;
        plan_.marks.push_back(m);
    }

    void award(const std::string& text) {
        TrackMark m;
        m.kind = "award";
        // Sits at the end of the road laid so far and takes up no length itself.
        m.p = pos_;
        m.yaw = yaw_;
        m.size = {width_ + 2, 6, 3};
        m.text = text;
        plan_.marks.push_back(m);
    }

    // ---- speeds ---------------------------------------------------------------------------
    void planSpeeds() {
        auto& line = plan_.line;
        const float top = o_.topSpeed / 3.6f;
        // Corners: the line the autopilot drives (with its lane), curvature over ±4 m.
        std::vector<Vec3> route(line.size());
        for (size_t i = 0; i < line.size(); ++i)
            route[i] = line[i].p + line[i].right() * line[i].lane;
        for (size_t i = 0; i < line.size(); ++i) {
            float cap = std::min(line[i].speed, top);
            if (!line[i].loop && line[i].surface) {
                // Loop and gap samples get no corner limit: in one the stunt's own speed rules, in
                // the other there is no road to grip.
                size_t a = i, b = i;
                while (a > 0 && line[i].s - line[a].s < 4) --a;
                while (b + 1 < line.size() && line[b].s - line[i].s < 4) ++b;
                Vec3 d1 = route[i] - route[a], d2 = route[b] - route[i];
                // Only the turn seen from above counts here; bends up and down are handled with
                // the crests.
                d1.y = d2.y = 0;
                const float l1 = glm::length(d1), l2 = glm::length(d2);
                // Near the ends of the line one side can be too short to give a direction.
                if (l1 > 0.5f && l2 > 0.5f) {
                    const float turn = std::acos(std::clamp(glm::dot(d1 / l1, d2 / l2), -1.f, 1.f));
                    if (turn > 1e-3f) {
                        // Chord length over angle: 4 m each way and a turn of 0.2 rad give a
                        // radius of 20 m. With a grip of 1 on a flat road that allows about 14
                        // m/s.
                        const float radius = 0.5f * (l1 + l2) / turn;
                        const float b = glm::radians(std::abs(line[i].bank));
                        const float mu = o_.grip;
                        const float den = std::cos(b) - mu * std::sin(b);
                        // The bank adds to the grip: a grip of 1 at 30 degrees gives about 3.7
                        // instead of 1. On a steep bank the divisor nears zero and then turns
                        // negative, so a large fixed value takes over.
                        const float k = den > 0.05f ? (std::sin(b) + mu * std::cos(b)) / den : 50;
                        cap = std::min(cap, std::sqrt(kG * radius * k));
                    }
                }
            }
            // Crests: over a hump that bends down faster than g / v² the wheels leave the
            // road; plan to stay below that, with a margin.
            if (!line[i].loop && line[i].surface && i > 0 && i + 1 < line.size() &&
                line[i - 1].surface && line[i + 1].surface) {
                const float ds = line[i + 1].s - line[i - 1].s;
                // How much the slope falls per metre, positive on a crest. A fall of 0.02 per
                // metre limits the speed to about 18.5 m/s.
                const float bend = (line[i - 1].t.y - line[i + 1].t.y) / std::max(ds, 0.1f);
                if (bend > 1e-4f) cap = std::min(cap, std::sqrt(0.7f * kG / bend));
            }
            line[i].speed = cap;
        }
        // Jumps and loops hold their speed over a run-up: a target, not only a cap.
        auto hold = [&](size_t from, size_t to, float v, float runUp) {
            size_t a = from;
            while (a > 0 && line[from].s - line[a].s < runUp) --a;
            // Gives one warning per stunt instead of one for each sample that is capped lower.
            bool capped = false;
            for (size_t i = a; i <= to; ++i) {
                if (line[i].speed + 0.01f < v && !capped) {
                    capped = true;
                    plan_.warnings.push_back(
                        fmt::format("{:.0f} m: the line's speed cap {:.1f} m/s is below the "
                                    "{:.1f} m/s a stunt needs",
                                    line[i].s, line[i].speed, v));
                }
                // Replaces the limits found above in both directions. Where two stretches overlap,
                // the later call decides.
                line[i].speed = v;
                held_.insert(i);
            }
        };
        for (auto& j : jumps_)
            hold(j.first, j.lip, j.approach, 25);
        // A loop needs its speed up to the top; after it the car may brake.
        for (auto& l : loops_)
            hold(l.first, (l.first + l.last) / 2, l.entry, 25);
        // Braking: no target is more than the car can brake down to the next one.
        for (size_t i = line.size() - 1; i-- > 0;) {
            const float ds = line[i + 1].s - line[i].s;
            const float reach = std::sqrt(line[i + 1].speed * line[i + 1].speed +
                                          2 * o_.braking * ds);
            if (reach < line[i].speed) {
                if (held_.count(i)) {
                    // A stunt keeps its speed; what follows it must leave room to brake.
                    if (!held_.count(i + 1) && line[i + 1].surface)
                        plan_.warnings.push_back(fmt::format(
                            "{:.0f} m: a stunt's run-up is too fast to brake for what follows",
                            line[i].s));
                    continue;
                }
                line[i].speed = reach;
            }
        }
        // Past the finish: stop.
        for (auto& s : line)
            if (s.s > plan_.finishS + 5) s.speed = 0;
    }

    struct Jump {
        // Indices into the line. They stay valid because samples are only ever appended.
        size_t first, lip;
        float approach, lip_speed;
    };
    struct Loop {
        size_t first, last;
        float entry;
    };
    TrackPlan& plan_;
    TrackOptions o_;
    // The cursor: the end of the road laid so far, its heading in degrees and its width.
    Vec3 pos_{0};
    float yaw_ = 0;
    float width_ = 10;
    std::vector<Jump> jumps_;
    std::vector<Loop> loops_;
    // Samples whose speed a stunt has set; the braking pass must not lower them.
    std::set<size_t> held_;
};

}  // namespace

float TrackPlan::lowest() const {
    float y = line.empty() ? 0 : line.front().p.y;
    // Samples over a gap are left out, since no road lies there. An empty plan gives 0.
    for (auto& s : line)
        if (s.surface) y = std::min(y, s.p.y);
    return y;
}

TrackPlan planTrack(const eng::Json& pieces, const TrackOptions& options) {
    TrackPlan plan;
    Planner planner(plan, options);
    if (!pieces.is_array()) {
        plan.errors.push_back("the track must be a list of pieces");
    } else {
        for (size_t i = 0; i < pieces.size(); ++i)
            planner.add(pieces[i], i);
    }
    // Runs even when the list was not an array; the plan then stays empty and carries a second
    // error about the missing finish.
    planner.finish();
    return plan;
}

}  // namespace content
