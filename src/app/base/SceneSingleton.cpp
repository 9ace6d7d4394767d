/*
 * Makes compiler type names readable for log lines and table lookup, and reports managers absent
 * from the scene.
 */
#include "app/base/SceneSingleton.hpp"

#include <cxxabi.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <memory>

namespace detail {

std::string DemangledName(const char* mangled) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                             std::free);
    return status == 0 && d ? std::string(d.get()) : std::string(mangled);
}

void LogMissingManager(const std::string& name) {
    spdlog::error("{} is not in the scene: every manager belongs in the start scene", name);
}

}  // namespace detail
