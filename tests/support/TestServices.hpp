// A test bed: a fresh runtime with fake outside services (memory store, fake clock, fake app info,
// fake web, fixed region data, a scriptable ad kit, recording notifications, recording analytics and
// attribution kits, development deployment settings) and the game's links as start-up installs them.
// Header-only so every test folder can use it.
#pragma once

#include <memory>

#include "BuildInfo.hpp"
#include "app/GameLinks.hpp"
#include "app/base/LinkTable.hpp"
#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "platform/Services.hpp"
#include "platform/Share.hpp"
#include "platform/test/FakeRegion.hpp"
#include "platform/test/FakeWebRequests.hpp"
#include "platform/test/TestAds.hpp"
#include "platform/test/TestMeasurement.hpp"

namespace testbed {

struct Services {
    std::unique_ptr<platform::IPreferenceStore> prefs = platform::MakeMemoryPreferenceStore();
    // 2024-03-05 12:00:00 UTC, at UTC+9 unless a test says otherwise.
    platform::FakeClock clock{
        platform::UtcTime{std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + std::chrono::hours{12}},
        9 * 3600};
    platform::FakeAppInfo appInfo;
    platform::FakeWebRequests web;
    platform::DeploymentSettings deployment;
    platform::FakeReviewService review;
    platform::FakeShareService share;
    platform::FakeHaptics haptics;
    platform::FakeRegion region;        // dates as YYYY-MM-DD whatever the machine's locale
    platform::TestAnalytics analytics;  // remote configuration never ready unless a test says so
    platform::TestAttribution attribution;
    platform::TestAds ads;         // starts at once; no load answers until a test says so
    platform::IAds* adKit = &ads;  // what is installed: `ads` unless a test brings its own (UseAds)
    platform::FakeNotifications notifications;  // records; the permission is given when asked

    Services() {
        deployment = platform::DeploymentSettings::Load(AssetDir(), "");
        Install();
        // The game's links, as start-up installs them, with no replacement left by another test.
        InstallGameLinks();
        links::ResetAll();
    }
    ~Services() { links::ResetAll(); }
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    // Installs another ad kit (a real network, say) in place of the scriptable one.
    void UseAds(platform::IAds* kit) {
        adKit = kit ? kit : &ads;
        Install();
    }
    void Install() {
        platform::PlatformServices s;
        s.prefs = prefs.get();
        s.clock = &clock;
        s.appInfo = &appInfo;
        s.web = &web;
        s.deployment = &deployment;
        s.review = &review;
        s.share = &share;
        s.haptics = &haptics;
        s.region = &region;
        s.analytics = &analytics;
        s.attribution = &attribution;
        s.ads = adKit;
        s.notifications = &notifications;
        s.paths.assets = AssetDir();
        platform::InstallServices(s);
        engine::Assets::SetRoot(AssetDir());
    }
    static std::string AssetDir() {
        const char* env = std::getenv("VDD_ASSET_DIR");
        return env && *env ? env : buildinfo::kSourceAssetDir;
    }
};

}  // namespace testbed
