#pragma once
// TrackBuilder: turns a level's list of track pieces (track_plan.h) into the course at
// load: road, kerbs, walls and rails with their mesh colliders (tagged "Road", rails
// "Obstacle"), the slab and pillars under the road, props (loose ones are light bodies
// tagged "VeryLightObjects", fixed ones untagged, so they damage the car that strikes them;
// the end wall past the finish "Obstacle"), the start and finish gantries, the
// finish trigger (`FinishLine` with `releasedLevel`), trigger cameras and achievement
// volumes where the game has those components, and a valley floor far below, so a car
// that leaves the course falls out of the run.
//
// A level template is one object with this component:
//   {"name": "Level (3)", "components": [{"type": "TrackBuilder", "title": "First Hop",
//     "releasedLevel": 4, "track": [{"type": "straight", "length": 60}, ...]}]}
//
// Everything it makes sits under its child "Built", in its object's frame. It builds at
// creation (a copy that already has "Built" keeps it); a bad piece is one error line naming the file, the object and the piece, and
// the rest is built. Its child "Start" is where the car starts (the level flow puts the car
// there); with `placePlayer` it also puts the object named "Player" on the start itself,
// at creation and again before the first frame (sample scenes). Main thread only.
#include <string>

#include "content/track_plan.h"
#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace content {

/// The raw piece list of a level, kept with where it was read from for messages.
struct TrackPieces {
    eng::Json pieces = eng::Json::array();
    std::string source;  ///< "file: object: TrackBuilder.track"
};

class TrackBuilder : public eng::Component {
  public:
    TrackPieces track;
    std::string title;          ///< the level's name ("First Hop")
    std::string idea;           ///< one line: what the level is about
    int releasedLevel = -1;     ///< the level index the finish releases; < 0: no FinishLine
    float width = 10;           ///< width of the first piece, metres
    float startHeight = 0;      ///< height of the start above the level's origin, metres
    float floorDepth = 30;      ///< the valley floor lies this far below the lowest road
    bool placePlayer = true;    ///< move "Player" onto the start (scenes without a level loader)
    std::string roadMaterial = "materials/Road";
    std::string kerbMaterial = "materials/Kerb";
    std::string slabMaterial = "materials/Concrete";
    std::string groundMaterial = "materials/Grass";

    void onCreate() override;
    void onStart() override;

    /// The plan built from `track` (local to this object); empty before creation.
    const TrackPlan& plan() const { return plan_; }
    /// A point of the plan in world space.
    eng::Vec3 toWorld(const eng::Vec3& local) const;
    /// Plans `track` and builds it, unless a built course is already there (a copy).
    void build();
    /// Puts the object named "Player" on the start, at rest.
    void placeOnStart();

  private:
    TrackPlan plan_;
    bool built_ = false;
};

}  // namespace content

namespace eng {
template <>
struct Codec<content::TrackPieces> {
    static bool read(const Json& v, content::TrackPieces& out, ReadContext& ctx) {
        if (!v.is_array()) return readFailed(ctx, "a list of track pieces", v);
        out.pieces = v;
        out.source = ctx.where();
        return true;
    }
    static Json write(const content::TrackPieces& v) { return v.pieces; }
};
}  // namespace eng
