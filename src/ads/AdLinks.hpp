// AdLinks: how the ad manager reaches the layers above it. Empty fields: the game counts as started
// (tests and tools load rewarded adverts at once) and nothing recomputes on a banner change (the
// banner area still re-evaluates once a second by itself). The table follows app/base/LinkTable.hpp.
#pragma once

#include <functional>

#include "app/base/LinkTable.hpp"

struct AdLinks : LinkTable<AdLinks> {
    std::function<bool()> IsGameInitialized;  // the game flow has finished starting
    std::function<void()> BannerChanged;      // the banner area recomputes the free area

    static bool CallIsGameInitialized() { return !Get().IsGameInitialized || Get().IsGameInitialized(); }
    static void CallBannerChanged() { CallLink(Get().BannerChanged); }
};
