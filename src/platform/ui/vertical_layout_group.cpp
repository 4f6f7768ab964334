/*
 * Registers the column layout for reflection, together with its base class.
 */
#include "platform/ui/vertical_layout_group.h"

namespace eng {

REFLECT_DERIVED(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)

}  // namespace eng
