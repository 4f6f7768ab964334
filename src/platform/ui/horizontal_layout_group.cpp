/*
 * Registers the type for reflection, adding no fields of its own.
 */
#include "platform/ui/horizontal_layout_group.h"

namespace eng {

REFLECT_DERIVED(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)

}  // namespace eng
