#include "platform/net/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "platform/net/http_client.h"

namespace eng {

bool nonLoopbackInterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) ||
            !(a->ifa_flags & IFF_RUNNING))
            continue;
        up = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return up;
}

NetworkReachability checkReachability(const HttpClient* client) {
    if (!client) return NetworkReachability::NotReachable;
    if (auto forced = client->forcedReachability()) return *forced;
    if (!client->networkEnabled() || client->lastOutcome() == HttpClient::Outcome::Unreachable)
        return NetworkReachability::NotReachable;
    return nonLoopbackInterfaceUp() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                    : NetworkReachability::NotReachable;
}

}  // namespace eng
