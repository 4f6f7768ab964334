/*
 * Gives types a printable name: a registered one if there is one, otherwise the part of the
 * demangled name after its last "::".
 */
#include "platform/core/type_names.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeindex>
#include <unordered_map>

namespace eng {
namespace {
std::unordered_map<std::type_index, std::string>& table() {
    // Built on first use, so static initialisers elsewhere can register names in any order.
    static std::unordered_map<std::type_index, std::string> t;
    return t;
}
}  // namespace

void registerTypeName(std::type_index type, std::string name) {
    table()[type] = std::move(name);
}

std::string typeNameOf(const std::type_info& type) {
    auto it = table().find(type);
    if (it != table().end()) return it->second;
    int status = 0;
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string s = status == 0 && d ? d : type.name();
    // __cxa_demangle returns malloc'd memory that the caller must free; null is fine here.
    std::free(d);
    const size_t colon = s.rfind("::");
    return colon == std::string::npos ? s : s.substr(colon + 2);
}

}  // namespace eng
