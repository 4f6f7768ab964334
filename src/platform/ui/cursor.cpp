/*
 * Forwards cursor visibility to the current engine's UiSystem; without one, setting does nothing
 * and visible() gives true.
 */
#include "platform/ui/cursor.h"

#include "platform/ui/ui_system.h"

namespace eng {

void Cursor::setVisible(bool visible) {
    if (UiSystem* ui = UiSystem::current()) ui->setCursorVisible(visible);
}

bool Cursor::visible() {
    UiSystem* ui = UiSystem::current();
    return ui ? ui->cursorVisible() : true;
}

}  // namespace eng
