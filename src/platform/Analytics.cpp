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
    return "Undefined";
}

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "Banner";
        case AdFormat::Interstitial:
            return "Interstitial";
        case AdFormat::RewardedVideo:
            return "RewardedVideo";
        case AdFormat::Undefined:
            return "Undefined";
    }
    return "Undefined";
}

}  // namespace platform
