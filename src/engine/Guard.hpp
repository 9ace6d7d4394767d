// Runs engine-called user code (component hooks, physics callbacks, steppers) so that no exception
// leaves it: a throw is logged with what was running and the caller goes on with the next one.
#pragma once

#include <spdlog/spdlog.h>

#include <exception>

namespace engine::detail {

template <class Fn>
void Guard(const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        spdlog::error("{} threw: {}", what, e.what());
    } catch (...) {
        spdlog::error("{} threw an unknown exception", what);
    }
}

}  // namespace engine::detail
