// The set of outside facilities the game reaches, installed once by the program (or a test fixture)
// before the start scene loads. Game code reaches them through platform::Services(); every pointer
// is set for the life of the run (tests install fakes).
#pragma once

#include <functional>
#include <string>

#include "platform/Ads.hpp"
#include "platform/Analytics.hpp"
#include "platform/AppInfo.hpp"
#include "platform/Attribution.hpp"
#include "platform/Clock.hpp"
#include "platform/Deployment.hpp"
#include "platform/Haptics.hpp"
#include "platform/Notifications.hpp"
#include "platform/Paths.hpp"
#include "platform/PreferenceStore.hpp"
#include "platform/Region.hpp"
#include "platform/Review.hpp"
#include "platform/Share.hpp"
#include "platform/WebRequest.hpp"
#include "platform/Window.hpp"

namespace platform {

struct PlatformServices {
    IPreferenceStore* prefs = nullptr;
    IClock* clock = nullptr;
    IAppInfo* appInfo = nullptr;
    IWebRequests* web = nullptr;
    DeploymentSettings* deployment = nullptr;
    IReviewService* review = nullptr;     // none: every review request fails
    IShareService* share = nullptr;       // none: every share reports NotShared
    IHaptics* haptics = nullptr;          // none: no pulses
    IRegion* region = nullptr;            // none: the desktop's (ICU, the system locale)
    IAnalytics* analytics = nullptr;      // none: events go nowhere, the remote configuration is never ready
    IAttribution* attribution = nullptr;  // none: nothing is attributed
    IAds* ads = nullptr;                  // none: no advert is ever ready
    INotifications* notifications = nullptr;  // none: nothing is scheduled, no permission is given
    // Opens a web address in the desktop's browser; none: nothing opens.
    std::function<bool(const std::string& address)> openWebAddress;
    // Opens a local folder in the desktop's file manager; none: nothing opens.
    std::function<bool(const std::string& folder)> openFolder;
    IWindow* window = nullptr;  // none: no full-screen switch, focus follows the default
    AppPaths paths;
};

// The installed services. Asserts (with a message naming the fix) when nothing was installed.
PlatformServices& Services();
void InstallServices(const PlatformServices& services);
bool HasServices();
// The installed region data; the desktop's when none is installed. Region data needs no set-up, so
// a date can be written before the services are installed, or by a tool that installs none.
const IRegion& Region();

}  // namespace platform
