/*
 * Creates one row per Data entry in onCreate and keeps the rows in InstanitiatedObjects, which
 * onEnable walks to restart their animations without reading the save file again.
 */
#include "progression/stats_screen.h"

#include "menus/button_animate.h"
#include "persistence/save_files.h"
#include "platform/core/engine.h"
#include "platform/data/scene_loader.h"
#include "progression/stats_info.h"

namespace game {

REFLECT_FIELDS(StatsScreen, RowTemplate, Parent, Data, InstanitiatedObjects)

void StatsScreen::onCreate() {
    for (const StatsData& entry : Data) {
        eng::GameObject* row = eng::instantiateTemplate(
            engine(), RowTemplate, Parent ? &Parent->transform() : nullptr);
        // Ends the whole loop, since the later entries use the same RowTemplate.
        if (!row) return;  // the loader has reported the missing template
        row->setName(entry.Key);
        if (auto* info = row->getComponent<StatsInfo>()) {
            if (info->Title) info->Title->text = entry.Title;
            if (info->Text)
                info->Text->text = std::to_string(
                    SaveFiles::loadInt(keys::statsKey(entry.Key), keys::defaults::Stats));
        }
        // A row without a StatsInfo is kept too, so onEnable can still animate it.
        InstanitiatedObjects.emplace_back(row);
    }
}

void StatsScreen::onEnable() {
    for (auto& row : InstanitiatedObjects)
        if (row)
            if (auto* a = row->getComponent<ButtonAnimate>()) a->Animate();
}

}  // namespace game
