/*
 * Passes each advert request to its hook if one is set, else to the AdManager if there is one; the
 * hook ends the call, so a request is never made twice.
 */
#include "ui/AdvertLinks.hpp"

#include "ads/AdManager.hpp"
#include "app/base/FindManager.hpp"

void AdvertLinks::CallShowRewardVideo(Callback startCallback, Callback callback) {
    if (auto& hook = Get().ShowRewardVideo) return hook(std::move(startCallback), std::move(callback));
    if (auto* ads = FindManager<AdManager>())
        return ads->ShowRewardVideo(std::move(startCallback), std::move(callback));
    // The caller still gets an answer: false on the start callback, while the second callback is
    // not called.
    if (startCallback) startCallback(false);
}

void AdvertLinks::CallShowMREC(bool show) {
    if (auto& hook = Get().ShowMREC) return hook(show);
    if (auto* ads = FindManager<AdManager>()) ads->ShowMREC(show);
}

void AdvertLinks::CallShowBanner(bool show) {
    if (auto& hook = Get().ShowBanner) return hook(show);
    if (auto* ads = FindManager<AdManager>()) ads->ShowBanner(show);
}

void AdvertLinks::CallShowInterstitial() {
    if (auto& hook = Get().ShowInterstitial) return hook();
    if (auto* ads = FindManager<AdManager>()) ads->ShowInterstitial(nullptr, true);
}
