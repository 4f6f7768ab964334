/*
 * Judges whether the network looks usable from the client's settings, its last web outcome and the
 * system's interfaces; a forced value is looked at first and the interface scan comes last.
 */
#include "platform/net/reachability.h"

#ifdef FLIPDRIVE_WEB
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

#include "platform/net/http_client.h"

namespace eng {

bool nonLoopbackInterfaceUp() {
#ifdef FLIPDRIVE_WEB
    // The page has no interfaces to look at; the browser knows whether it is online.
    return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
#else
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        // The list can hold entries without an address, so the pointer is tested before the family
        // is read.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) ||
            !(a->ifa_flags & IFF_RUNNING))
            continue;
        up = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return up;
#endif
}

NetworkReachability checkReachability(const HttpClient* client) {
    if (!client) return NetworkReachability::NotReachable;
    if (auto forced = client->forcedReachability()) return *forced;
    // An Unreachable outcome keeps this answer until a later web request ends as Reached.
    if (!client->networkEnabled() || client->lastOutcome() == HttpClient::Outcome::Unreachable)
        return NetworkReachability::NotReachable;
    return nonLoopbackInterfaceUp() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                    : NetworkReachability::NotReachable;
}

}  // namespace eng
