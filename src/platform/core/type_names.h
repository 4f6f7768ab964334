#pragma once
// Registered type names of components, for messages and scene files. The reflection
// registry fills the table; unregistered types fall back to the demangled C++ name.
#include <string>
#include <typeindex>
#include <typeinfo>

namespace eng {

std::string typeNameOf(const std::type_info& type);
void registerTypeName(std::type_index type, std::string name);

}  // namespace eng
