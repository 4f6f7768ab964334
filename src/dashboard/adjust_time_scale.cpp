/*
 * Steps the game's time scale from the mouse wheel, keeps the physics step in proportion to it,
 * and resets both on quit. The Text is looked up once at start and may be absent; the scale still
 * changes then.
 */
#include "dashboard/adjust_time_scale.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/input/input.h"
#include "platform/ui/text.h"

namespace game {

REFLECT_FIELDS(AdjustTimeScale)

void AdjustTimeScale::onStart() {
    textMesh = gameObject().getComponent<eng::Text>();
}

void AdjustTimeScale::onFrame() {
    const float wheel = eng::Input::getAxis("Mouse ScrollWheel");
    if (wheel == 0) return;
    eng::Engine& e = engine();
    float scale = e.time().timeScale;
    // The bounds are tested before the step is taken, so a scale between notches can end a little
    // past them: 0.95 goes up to 1.05 and then rises no further.
    if (wheel > 0 && scale < 1)
        scale += 0.1f;
    else if (wheel < 0 && scale >= 0.2f)
        scale -= 0.1f;
    e.setTimeScale(scale);
    e.setFixedDeltaTime(e.time().timeScale * 0.02f);
    if (eng::Text* t = textMesh.get()) t->text = fmt::format("Time Scale : {:.2f}", scale);
}

void AdjustTimeScale::onApplicationQuit() {
    engine().setTimeScale(1);
    engine().setFixedDeltaTime(0.02f);
}

}  // namespace game
