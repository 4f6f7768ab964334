/*
 * Makes a statistics row's two label references available to reflection by name.
 */
#include "progression/stats_info.h"

#include "platform/data/reflect.h"

namespace game {
REFLECT_FIELDS(StatsInfo, Title, Text)
}
