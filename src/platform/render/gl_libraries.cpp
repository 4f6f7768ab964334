#include "platform/render/gl_libraries.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifndef FLIPDRIVE_WEB
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#endif

#include "platform/app/facility.h"

namespace eng {
namespace {

#ifndef FLIPDRIVE_WEB
// The loader thread, joined before the window opens or, at the latest, at exit.
struct Loader {
    std::thread thread;
    ~Loader() {
        if (thread.joinable()) thread.join();
    }
};
Loader& loader() {
    static Loader l;
    return l;
}

bool isFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Where Mesa's GLX looks for its driver: LIBGL_DRIVERS_PATH, else the dri folder beside it.
// Every driver of one Mesa build is the same file under several names, and the loader
// knows a file it has loaded under another name, so the software one stands for them all.
std::vector<std::string> driverFiles(void* glx) {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("LIBGL_DRIVERS_PATH"); env && *env) {
        std::string all(env);
        for (size_t start = 0; start <= all.size();) {
            const size_t end = std::min(all.find(':', start), all.size());
            if (end > start) dirs.push_back(all.substr(start, end - start));
            start = end + 1;
        }
    } else if (link_map* map = nullptr;
               glx && dlinfo(glx, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) {
        const std::string path(map->l_name);
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos) dirs.push_back(path.substr(0, slash) + "/dri");
    }
    std::vector<std::string> files;
    for (const std::string& dir : dirs)
        if (isFile(dir + "/swrast_dri.so")) files.push_back(dir + "/swrast_dri.so");
    return files;
}

void loadGlLibraries() {
    // The flags each library is opened with later (SDL, GLVND, Mesa's driver loader), so
    // the early load leaves them as the window's own would.
    dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    void* glx = dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_LOCAL);
    for (const std::string& file : driverFiles(glx))
        if (dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL)) break;
    dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    // The handles are never closed: the window's own opens keep the libraries for the run.
}
#endif

}  // namespace

void startLoadingGlLibraries() {
#ifndef FLIPDRIVE_WEB
    static bool started = false;
    if (started) return;
    started = true;
    loader().thread = std::thread(loadGlLibraries);
#endif
}

void waitForGlLibraries() {
#ifndef FLIPDRIVE_WEB
    if (loader().thread.joinable()) loader().thread.join();
#endif
}

}  // namespace eng

// After input and the sound card, whose starts open libraries of their own (a second load
// waits for the first to end), and just before the window: the load runs beside the start
// of the video system.
FD_FACILITY("gl-libraries", 32, [](eng::Engine& e, const eng::Options&) {
    if (!e.config().headless) eng::startLoadingGlLibraries();
    return true;
})
