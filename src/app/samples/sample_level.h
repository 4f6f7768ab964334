#pragma once
// SampleLevel: creates one level template ("Levels/Level (n)") in a sample scene at
// creation, so a level can be driven and looked at without the level flow around it.
// `--level N` picks the level of every SampleLevel in the run; `--autopilot` adds an
// Autopilot to every scene that has a track, so the run drives itself. Main thread only.
#include "platform/core/component.h"

namespace app {

class SampleLevel : public eng::Component {
  public:
    int level = 0;  ///< the template's index, unless `--level` gives another

    void onCreate() override;

    /// The `--level` value of this run, or -1.
    static int& requested();
};

}  // namespace app
