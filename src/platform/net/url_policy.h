#pragma once
// What the game may fetch. Links and picture addresses come from the remote configuration,
// which is outside input, so each one is checked here before any request is made:
//   - https links with a host (certificate checks stay on);
//   - a relative file under the assets folder, without "..", for the pictures the
//     embedded default document ships;
//   - plain http only to a loopback address, and only while loopback testing is on (tests
//     switch it on in code; the shipped game never fetches plain http).
// In loopback testing every address must be a loopback address, so a test cannot reach
// outside the machine.
#include <string>
#include <string_view>

namespace eng {

enum class UrlKind { Refused, Https, LoopbackHttp, AssetFile };

struct UrlCheck {
    UrlKind kind = UrlKind::Refused;
    std::string error;  ///< why it was refused
    std::string host;   ///< the host of a web link (IPv6 literals keep their brackets)
    std::string path;   ///< the relative path of an asset file
};

UrlCheck checkFetchUrl(std::string_view url, bool loopbackTesting);
/// 127.x.x.x, [::1] or ::1 (written as numbers: no name is looked up).
bool isLoopbackHost(std::string_view host);

}  // namespace eng
