// AdvertLinks: how the screens that offer adverts (the item offer of the HUD, the revive offer, the
// game-end screen) reach the advertising. A field left empty goes to AdManager when the scene has
// one; without it a rewarded advert answers "not starting" and the others do nothing.
//
// The fields are a test seam (tests put recorders here) until the advertising has a test provider of
// its own; the table follows app/base/LinkTable.hpp.
#pragma once

#include <functional>

#include "app/base/LinkTable.hpp"

struct AdvertLinks : LinkTable<AdvertLinks> {
    using Callback = std::function<void(bool)>;
    std::function<void(Callback startCallback, Callback callback)> ShowRewardVideo;
    std::function<void(bool show)> ShowMREC;
    std::function<void(bool show)> ShowBanner;
    std::function<void()> ShowInterstitial;  // with the pacing check, no callback

    static void CallShowRewardVideo(Callback startCallback, Callback callback);
    static void CallShowMREC(bool show);
    static void CallShowBanner(bool show);
    static void CallShowInterstitial();
};
