/*
 * Sorts an address into an https link, loopback http or an asset file, and refuses the rest with a
 * reason. checkFetchUrl works on the text alone and makes no request: it tests length and
 * characters, splits at "://", then judges a link by its lowercased scheme and host. A refusal
 * leaves kind at Refused, so callers must look at kind before using host or path.
 */
#include "platform/net/url_policy.h"

#include <algorithm>
#include <cctype>

#include "platform/data/resources.h"

namespace eng {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values other than EOF, so each byte goes through
    // unsigned char.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

UrlCheck refused(std::string why) {
    UrlCheck c;
    c.error = std::move(why);
    return c;
}

// The host of "scheme://[userinfo@]host[:port][/...]".
std::string hostOf(std::string_view rest) {
    const size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    // An IPv6 literal holds colons of its own, so it is cut at its bracket instead of at the port.
    // Without a closing bracket the host is empty, which checkFetchUrl refuses.
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        return close == std::string_view::npos ? std::string() : std::string(authority.substr(0, close + 1));
    }
    return std::string(authority.substr(0, authority.find(':')));
}

}  // namespace

bool isLoopbackHost(std::string_view host) {
    if (host == "[::1]" || host == "::1") return true;
    // 127.a.b.c with four decimal parts.
    if (host.substr(0, 4) != "127.") return false;
    int parts = 0;
    size_t at = 0;
    while (at <= host.size()) {
        size_t dot = host.find('.', at);
        if (dot == std::string_view::npos) dot = host.size();
        std::string_view part = host.substr(at, dot - at);
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(std::string(part)) > 255)
            return false;
        ++parts;
        at = dot + 1;
    }
    return parts == 4;
}

UrlCheck checkFetchUrl(std::string_view url, bool loopbackTesting) {
    if (url.empty()) return refused("no URL");
    if (url.size() > 2048) return refused("URL longer than 2048 characters");
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return refused("URL with spaces or control characters");
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        // Without "://" a colon still rules out a file, so "data:x" or "C:/x" is refused here.
        if (url.find(':') != std::string_view::npos || !Resources::isSafeRelative(url))
            return refused("not an https link nor a file under the assets folder");
        UrlCheck c;
        c.kind = UrlKind::AssetFile;
        c.path = std::string(url);
        return c;
    }
    const std::string name = lower(url.substr(0, scheme));
    if (name != "https" && name != "http") return refused("scheme \"" + name + "\" is not fetched, only https");
    UrlCheck c;
    c.host = lower(hostOf(url.substr(scheme + 3)));
    if (c.host.empty()) return refused("link without a host");
    if (name == "https") {
        if (loopbackTesting && !isLoopbackHost(c.host))
            return refused("loopback testing reaches loopback addresses only");
        c.kind = UrlKind::Https;
        return c;
    }
    if (!loopbackTesting || !isLoopbackHost(c.host)) return refused("plain http is not fetched, only https");
    c.kind = UrlKind::LoopbackHttp;
    return c;
}

}  // namespace eng
