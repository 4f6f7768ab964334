// libFuzzer target: arbitrary bytes as a fetched remote configuration. The parser accepts
// a flat object of typed keys or says what is wrong; the reads by key never fail.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/net/remote_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = eng::RemoteConfig::parseDocument(std::string_view(reinterpret_cast<const char*>(data), size));
    if (doc.ok() && !doc.value().is_object()) __builtin_trap();
    return 0;
}
