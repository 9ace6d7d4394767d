/*
 * Maps each advert format to a static lowercase string that callers must not free.
 */
#include "platform/Ads.hpp"

namespace platform {

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::Banner:
            return "banner";
        case AdFormat::MRec:
            return "mrec";
    }
    // Reached only by values outside the enum.
    return "unknown";
}

}  // namespace platform
