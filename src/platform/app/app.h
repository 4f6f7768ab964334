#pragma once
// Application services the game asks of the platform: what it runs on, its settings
// (assets/settings.json), opening links, quitting and whether a network is there.
//
// openUrl opens only http, https, market and mailto links, with no spaces or control
// characters; it starts the desktop's opener (xdg-open) directly with the link as its one
// argument, never through a shell. Headless engines open nothing: they log and record the
// link (openedUrls), so tests can see what a button would open. Main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/data/json.h"

namespace eng {

enum class RuntimePlatform { Desktop, Touch };
enum class NetworkReachability { NotReachable, ReachableViaLocalAreaNetwork };

class App {
  public:
    /// Desktop, or Touch with --touch.
    static RuntimePlatform platform();
    static bool isTouch() { return platform() == RuntimePlatform::Touch; }
    /// Developer mode (--dev): what the game calls "the editor".
    static bool isEditor();

    /// A value of assets/settings.json by key, or null when absent or unreadable.
    static const Json* setting(std::string_view key);
    /// A string setting; `fallback` when absent or not a string.
    static std::string settingString(std::string_view key, std::string_view fallback = {});
    /// The setting "PackageIdentifier".
    static std::string packageIdentifier();

    /// Whether openUrl would accept the link.
    static bool isAllowedUrl(std::string_view url);
    /// Opens the link with the desktop's opener; an error text when refused or failed.
    static Result<Ok> openUrl(std::string_view url);
    /// Links opened (or, headless, that would have been) since start, oldest first.
    static const std::vector<std::string>& openedUrls();

    /// Ends the run after this frame.
    static void quit();
    /// Reachable when the network is on for this run, an interface other than loopback is
    /// up and the last web request did not fail to connect (platform/net/reachability.h).
    static NetworkReachability internetReachability();
};

}  // namespace eng
