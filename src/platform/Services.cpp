/*
 * Holds the process-wide service set, copied in at install; its raw pointers are never freed here,
 * so their targets must outlive use.
 */
#include "platform/Services.hpp"

#include <cassert>
#include <memory>

namespace platform {
namespace {
PlatformServices g_services;
bool g_installed = false;
}  // namespace

PlatformServices& Services() {
    assert(g_installed && "platform::InstallServices must run before the game reaches a service");
    return g_services;
}

void InstallServices(const PlatformServices& services) {
    g_services = services;
    g_installed = true;
}

bool HasServices() {
    return g_installed;
}

const IRegion& Region() {
    if (g_installed && g_services.region) return *g_services.region;
    // Built on the first call that needs it, then reused; a region installed later still takes
    // precedence.
    static const std::unique_ptr<IRegion> desktop = MakeDesktopRegion();
    return *desktop;
}

}  // namespace platform
