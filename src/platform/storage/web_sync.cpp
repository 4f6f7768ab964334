#include "platform/storage/web_sync.h"

#ifdef FLIPDRIVE_WEB
#include <emscripten.h>
#endif

namespace eng {

void persistWrites() {
#ifdef FLIPDRIVE_WEB
    // The page's script owns the mirror (tools/web/index.html: Module.persist).
    EM_ASM({
        if (Module.persist) Module.persist();
    });
#endif
}

}  // namespace eng
