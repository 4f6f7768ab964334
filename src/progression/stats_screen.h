#pragma once
// StatsScreen: the lifetime counters, one row per Data entry, in list order. At creation
// each entry makes a row from RowTemplate (a resource template with a StatsInfo and a
// ButtonAnimate) under Parent, titled with the entry's Title and showing the save-file
// integer "Stats" + Key (0 when never counted). The numbers are read once per creation;
// showing the screen again replays the rows' entrance.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/reflect.h"

namespace game {

struct StatsData {
    std::string Title;
    std::string Key;  ///< appended to "Stats" to form the save-file key
};
REFLECT_RECORD(StatsData, Title, Key)

class StatsScreen final : public eng::Component {
  public:
    std::string RowTemplate;  ///< resource path of the row template
    eng::Ref<eng::GameObject> Parent;
    std::vector<StatsData> Data;
    std::vector<eng::Ref<eng::GameObject>> InstanitiatedObjects;

    void onCreate() override;
    void onEnable() override;
};

}  // namespace game
