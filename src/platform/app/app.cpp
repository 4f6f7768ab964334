#include "platform/app/app.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "platform/net/http_client.h"
#include "platform/net/reachability.h"

#ifdef FLIPDRIVE_WEB
#include <emscripten.h>
#endif

extern char** environ;

namespace eng {

namespace {
std::vector<std::string>& opened() {
    static std::vector<std::string> v;
    return v;
}
bool headless() {
    Engine* e = Engine::current();
    return !e || e->config().headless;
}
}  // namespace

RuntimePlatform App::platform() {
    Engine* e = Engine::current();
    return e && e->config().touchMode ? RuntimePlatform::Touch : RuntimePlatform::Desktop;
}

bool App::isEditor() {
    Engine* e = Engine::current();
    return e && e->config().developerMode;
}

const Json* App::setting(std::string_view key) {
    auto doc = Resources::json("settings.json");
    if (!doc.ok()) {
        static bool warned = false;
        if (!warned) log::warn("settings: {}", doc.error());
        warned = true;
        return nullptr;
    }
    // The document is cached by Resources for the process, so the pointer stays valid.
    const Json& j = *doc.value();
    if (!j.is_object()) return nullptr;
    auto it = j.find(std::string(key));
    return it == j.end() ? nullptr : &*it;
}

std::string App::settingString(std::string_view key, std::string_view fallback) {
    const Json* v = setting(key);
    return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

std::string App::packageIdentifier() {
    return settingString("PackageIdentifier", "org.flipdrive.game");
}

bool App::isAllowedUrl(std::string_view url) {
    if (url.empty() || url.size() > 2048) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    static const char* allowed[] = {"https", "http", "market", "mailto"};
    if (std::none_of(std::begin(allowed), std::end(allowed),
                     [&](const char* s) { return scheme == s; }))
        return false;
    // A web link needs a host after "//".
    if ((scheme == "http" || scheme == "https") &&
        (url.substr(colon + 1, 2) != "//" || url.size() <= colon + 3))
        return false;
    return url.size() > colon + 1;
}

Result<Ok> App::openUrl(std::string_view url) {
    if (!isAllowedUrl(url)) {
        log::warn(
            "not opening \"{}\": only http, https, market and mailto links without spaces are "
            "opened",
            url);
        return Result<Ok>::failure("refused link");
    }
    const std::string link(url);
    opened().push_back(link);
    if (headless()) {
        log::info("open link (headless, not started): {}", link);
        return Ok{};
    }
#ifdef FLIPDRIVE_WEB
    // The browser opens the link in a new tab; it reaches the page as a string argument,
    // never as script text.
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, link.c_str());
    return Ok{};
#else
    // The opener gets the link as one argument; no shell sees it.
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(link.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log::warn("cannot start xdg-open for {}: error {}", link, rc);
        return Result<Ok>::failure("cannot start the opener");
    }
    // xdg-open hands the link over and exits quickly; it is reaped by a later call
    // rather than waited for in the frame.
    static std::vector<pid_t> children;
    children.push_back(pid);
    std::erase_if(children, [](pid_t p) {
        int status = 0;
        return waitpid(p, &status, WNOHANG) != 0;
    });
    return Ok{};
#endif
}

const std::vector<std::string>& App::openedUrls() {
    return opened();
}

void App::quit() {
    if (Engine* e = Engine::current()) e->quit();
}

NetworkReachability App::internetReachability() {
    Engine* e = Engine::current();
    return checkReachability(e ? HttpClient::of(*e) : nullptr);
}

}  // namespace eng
