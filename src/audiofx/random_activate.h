#pragma once
// RandomActivate: shows one object of a set at a time. NewRandomObject() (bound to a
// control or scene event) hides the object shown last and shows one drawn uniformly from
// the whole pool, which may be the same one again. Main thread only.
#include <vector>

#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace game {

class RandomActivate : public eng::Component {
  public:
    std::vector<eng::Ref<eng::GameObject>> objectPool;

    void NewRandomObject();

    /// The index shown last (0 before the first draw).
    int shownIndex() const { return currentIndex; }

  private:
    int currentIndex = 0;
};

}  // namespace game
