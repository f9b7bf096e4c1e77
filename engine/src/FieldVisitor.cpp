/*
 * Turns C++ type names into readable ones and raises the errors for bad field data.
 * RejectRecordType only builds the message; the throw itself comes from Reject, which an override
 * may replace but must not return from.
 */
#include "engine/FieldVisitor.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <stdexcept>

namespace Engine {

std::string TypeDisplayName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle hands back a malloc'd buffer, hence std::free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     &std::free);
    // If demangling fails, the raw mangled name is returned, so callers get some text either way.
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace Engine

namespace Engine {

void FieldVisitor::Reject(const std::string& problem) { throw std::invalid_argument(problem); }

void FieldVisitor::RejectRecordType(const std::string& type, bool registered, const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
    // A missing type is tested first, so an empty name is not reported as unknown.
    std::string problem = type.empty() ? "an entry of this list needs a \"type\""
                          : registered ? "type '" + type + "' does not belong in this list"
                                       : "unknown type '" + type + "'";
    Reject(problem + " (one of: " + (list.empty() ? "none registered" : list) + ")");
    // An override that returns would leave the list half read.
    throw std::logic_error("FieldVisitor::Reject returned");
}

}  // namespace Engine
