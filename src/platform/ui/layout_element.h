#pragma once
// LayoutElement: how a child takes part in its parent's layout group: left out
// (ignoreLayout) or with a preferred size (canvas units; negative: none).
#include "platform/core/component.h"

namespace eng {

class LayoutElement final : public Component {
  public:
    bool ignoreLayout = false;
    float preferredWidth = -1;
    float preferredHeight = -1;
};

}  // namespace eng
