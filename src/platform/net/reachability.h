#pragma once
// Whether the internet looks reachable: the network is on for this run, an interface other
// than loopback is up and running, and the last web request did not fail to connect.
// Tests force the answer (HttpClient::forceReachability). App::internetReachability asks
// here. Main thread only.
#include <optional>

#include "platform/app/app.h"

namespace eng {

class HttpClient;

NetworkReachability checkReachability(const HttpClient* client);
/// A non-loopback interface is up and running.
bool nonLoopbackInterfaceUp();

}  // namespace eng
