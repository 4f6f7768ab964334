/*
 * Makes a child's layout settings available to reflection.
 */
#include "platform/ui/layout_element.h"

#include "platform/data/reflect.h"

namespace eng {

REFLECT_FIELDS(LayoutElement, ignoreLayout, preferredWidth, preferredHeight)

}  // namespace eng
