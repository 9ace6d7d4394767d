/*
 * Turns advert actions and advert formats into static strings through two independent, stateless
 * lookups.
 */
#include "platform/Analytics.hpp"

namespace platform {

const char* AdActionName(AdAction action) {
    switch (action) {
        case AdAction::Loaded:
            return "Loaded";
        case AdAction::FailedLoad:
            return "FailedLoad";
        case AdAction::Show:
            return "Show";
        case AdAction::FailedShow:
            return "FailedShow";
        case AdAction::Clicked:
            return "Clicked";
        case AdAction::RewardReceived:
            return "RewardReceived";
    }
    // AdAction has no such enumerator, so this text marks a number cast from outside it.
    return "Undefined";
}

const char* AdEventFormatName(AdEventFormat format) {
    switch (format) {
        case AdEventFormat::Banner:
            return "Banner";
        case AdEventFormat::Interstitial:
            return "Interstitial";
        case AdEventFormat::RewardedVideo:
            return "RewardedVideo";
        case AdEventFormat::Undefined:
            return "Undefined";
    }
    // A cast number such as 4 gives the same text as the Undefined enumerator (3).
    return "Undefined";
}

}  // namespace platform
