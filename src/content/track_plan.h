#pragma once
// The plan of a track: a level's list of pieces turned into a sampled centre line, the
// parts that become road meshes, the props placed along it and the marks (start, finish,
// trigger volumes). Pure geometry, no engine: the TrackBuilder component turns a plan into
// objects, the autopilot follows its line, and the tests check it directly.
//
// A piece is a JSON object with a "type" and its fields; every length is in metres, every
// angle in degrees, speeds in km/h. Pieces join end to start, level (no pitch) and without
// a step, so a wheel rolls from one onto the next. The types and their fields (defaults in
// brackets; a field without one is required):
//
//   straight  length, rise [0]                       a straight; rise eases in and out
//   slope     the same as straight                    (a name for a straight that climbs)
//   curve     angle (+ right), radius, rise [0], bank [0]
//   wall      a curve with bank [40]                   a steep wall ride
//   jump      gap, height [1.5], length [max(10, 9 height)] (kicker), landing [max(18, 1.6 gap) + 3 drop],
//             drop [0] (how much lower the road goes on), table [true] (landing at lip height)
//   kicker    height [1.2], length [5], runout [25]    a kicker on the road, for flips
//   loop      radius [8], shift [width + 2]            a vertical loop, exit beside the entry
//   halfpipe  length, wall [4]                         a channel with curved walls
//   beam      length, rise [0]; width [3.2]            a narrow beam without kerbs
//   bridge    length; rails [true], pillars [true]     a railed bridge
//   props     length, rise [0], kind ("cones", "barrels", "crates", "posts", "blocks"), count [8],
//             pattern ("slalom", "scatter", "wall") [slalom], loose [by kind]
//   camera    a trigger camera over the next metres: length [30], height [6], side [12]
//   award     an achievement volume here: text
//
// Every piece also takes: width (eased from the last piece's), rails [false],
// pillars [false], kerbs [true], speed (a cap for the autopilot), material, lane (metres
// right of the centre the autopilot drives).
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/data/json.h"

namespace content {

using eng::Vec3;

/// One point of the centre line, every metre or so.
struct TrackSample {
    Vec3 p{0};             ///< on the road surface, at the centre
    Vec3 t{0, 0, 1};       ///< along the road (unit)
    Vec3 n{0, 1, 0};       ///< the road's up (unit, at right angles to t)
    float width = 10;      ///< metres, edge to edge
    float s = 0;           ///< metres from the start along the line
    bool surface = true;   ///< false over a gap
    float lane = 0;        ///< where the autopilot drives: metres right of the centre
    float speed = 1e9f;    ///< the autopilot's target here, m/s
    float bank = 0;        ///< degrees the road leans into its turn
    bool loop = false;     ///< part of a loop (upside down on the way)
    Vec3 right() const { return glm::normalize(glm::cross(n, t)); }
};

enum class Profile { Flat, Pipe, Beam };

/// A run of samples that becomes one road object.
struct TrackPart {
    std::string name;  ///< "03 curve"
    std::string type;  ///< the piece type
    size_t first = 0, last = 0;  ///< sample range, both included
    Profile profile = Profile::Flat;
    float wall = 4;           ///< half-pipe wall radius
    bool rails = false;
    bool pillars = false;
    bool kerbs = true;
    std::string material;     ///< empty: the track's road material
};

/// A prop on the road: a cone, barrel, crate (loose), post or block (fixed), a kicker ramp.
struct TrackProp {
    std::string kind;
    Vec3 p{0};
    float yaw = 0;
    bool loose = false;
    Vec3 size{1};  ///< kicker: width, height, length
};

/// A volume along the line: "finish", "camera" (trigger camera), "award" (achievement).
struct TrackMark {
    std::string kind;
    Vec3 p{0};     ///< centre of the volume's base
    float yaw = 0;
    Vec3 size{1};  ///< width, height, length
    Vec3 eye{0};   ///< camera: where the camera stands
    std::string text;
};

struct TrackPlan {
    std::vector<TrackSample> line;
    std::vector<TrackPart> parts;
    std::vector<TrackProp> props;
    std::vector<TrackMark> marks;
    /// One line per bad piece ("piece 3 (\"lopp\"): unknown piece type").
    std::vector<std::string> errors;
    /// Conflicts the autopilot will meet (a jump's speed above a curve's cap just before).
    std::vector<std::string> warnings;
    Vec3 start{0};
    float startYaw = 0;   ///< degrees, 0 heading +z
    float finishS = 0;    ///< metres along the line where the finish line lies
    float length() const { return line.empty() ? 0 : line.back().s; }
    float lowest() const;
};

struct TrackOptions {
    Vec3 origin{0};
    float yaw = 0;          ///< heading of the first piece
    float width = 10;       ///< width of the first piece
    float runout = 40;      ///< road beyond the finish line
    float grip = 0.6f;      ///< friction the autopilot plans its corner speeds with
    float topSpeed = 150;   ///< km/h the autopilot never plans beyond
    float braking = 5;      ///< m/s² the autopilot plans its braking with
};

/// Lays out `pieces` (a JSON list). Bad pieces are left out and reported in `errors`; the
/// rest join on as if the bad one were not there. A finish line and a run-out are added
/// after the last piece.
TrackPlan planTrack(const eng::Json& pieces, const TrackOptions& options = {});

}  // namespace content
