/*
 * Checks a recorded game by decoding it and, when this same build made it, playing it through the
 * real game with dummy audio and video. Inspect sorts the bytes first, and VerifyHeadless goes on
 * only from Played, which it lowers to Failed at once so that an early return counts as a failure.
 * Platform services are built and installed before the runtime starts, and then the recorded input
 * drives one tick per frame until the player finishes, the game quits or the frame budget runs
 * out.
 */
#include "dev/ReplayVerify.hpp"

#include <spdlog/spdlog.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/GameLinks.hpp"
#include "app/GameManager.hpp"
#include "dev/Replay.hpp"
#include "engine/Assets.hpp"
#include "engine/FrameClock.hpp"
#include "engine/Runtime.hpp"
#include "engine/Template.hpp"
#include "engine/Time.hpp"
#include "engine/audio/Audio.hpp"
#include "platform/Deployment.hpp"
#include "platform/Services.hpp"
#include "platform/desktop/EventSink.hpp"
#include "platform/desktop/SdlDriver.hpp"

namespace replay {

Verification Inspect(std::string_view bytes) {
    Verification v;
    Replay r;
    std::string detail;
    const LoadError error = Decode(bytes, r, &detail);
    if (error != LoadError::None) {
        v.outcome = Verification::Outcome::Malformed;
        v.detail = std::string(Describe(error)) + (detail.empty() ? "" : ": " + detail);
        return v;
    }
    v.buildId = r.buildId;
    v.recorded = r.result;
    // Played means no more than "can be played" at this point: no frame has run, and
    // VerifyHeadless takes it as leave to go on.
    v.outcome = r.buildId == BuildId() ? Verification::Outcome::Played : Verification::Outcome::OtherBuild;
    return v;
}

Verification VerifyHeadless(std::string_view bytes, const VerifyOptions& options) {
    Verification v = Inspect(bytes);
    if (v.outcome != Verification::Outcome::Played) return v;
    v.outcome = Verification::Outcome::Failed;
    Replay recorded;
    // Decoded a second time because Inspect hands back just the build id and result, while Player
    // needs the whole recording.
    if (Decode(bytes, recorded) != LoadError::None) return v;
    if (recorded.result.frames > options.maxFrames) {
        v.detail = "the recorded game is longer than " + std::to_string(options.maxFrames) + " frames";
        return v;
    }

    // The host's VDD_ settings would change the game it replays: the deployment's files alone count.
    std::vector<std::string> settings;
    // Names are collected first and removed afterwards, since unsetenv alters the very array this
    // loop walks. "VDD_X=1" is stored as "VDD_X".
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).starts_with("VDD_")) settings.emplace_back(*e, std::strchr(*e, '=') - *e);
    for (const auto& name : settings) unsetenv(name.c_str());
    // As --replay sets the game up: silent, offline, a store of its own, the recorded adverts.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::AppPaths paths;
    paths.assets = options.assetDir;
    platform::DeploymentSettings deployment = platform::DeploymentSettings::Load(paths.assets, "");
    UseAdvertSettings(recorded.adverts, deployment);
    auto prefs = platform::MakeMemoryPreferenceStore();
    auto clock = platform::MakeSystemClock();
    auto appInfo = platform::MakeDesktopAppInfo(deployment.GetString("InstallerName"));
    auto web = platform::MakeOfflineWebRequests();
    auto review = platform::MakeDesktopReviewService();
    auto share = platform::MakeDesktopShareService();
    auto haptics = platform::MakeDesktopHaptics();
    auto region = platform::MakeDesktopRegion();
    auto eventSink = std::make_shared<platform::EventSink>("");
    auto analytics = platform::MakeDesktopAnalytics(eventSink, "");
    auto attribution = platform::MakeDesktopAttribution(eventSink);
    // Answers false without opening anything, so neither the game nor the adverts can bring up a
    // web page.
    const std::function<bool(const std::string&)> openNothing = [](const std::string&) { return false; };
    auto ads = platform::MakeDesktopAds(deployment, paths.assets, openNothing);

    platform::PlatformServices services;
    // These are raw pointers into locals of this function. The owners are declared outside the
    // runtime's block below, so the runtime and driver are destroyed before them.
    services.prefs = prefs.get();
    services.clock = clock.get();
    services.appInfo = appInfo.get();
    services.web = web.get();
    services.review = review.get();
    services.share = share.get();
    services.haptics = haptics.get();
    services.region = region.get();
    services.analytics = analytics.get();
    services.attribution = attribution.get();
    services.ads = ads.get();
    services.openWebAddress = openNothing;
    services.deployment = &deployment;
    services.paths = paths;
    platform::InstallServices(services);
    InstallGameLinks();

    {
        engine::Runtime runtime;
        engine::Assets::SetRoot(paths.assets);
        platform::SdlDriver driver;
        platform::SdlDriverOptions driverOptions;
        driverOptions.headless = true;
        if (!driver.Open(driverOptions)) {
            v.detail = "the headless driver could not start";
            return v;
        }
        runtime.AddFrameStartHook([&] { driver.PumpEvents(runtime); });
        runtime.AddFrameStartHook([&] { web->Poll(); });
        runtime.AddFrameStartHook([&] { ads->Poll(engine::Time::unscaledDeltaTime()); });
        engine::FrameClock frameClock(60);
        Player player(recorded);
        player.Attach(runtime);
        std::string error;
        if (!engine::TemplateLibrary::Get().LoadScene("scenes/start.json", runtime.scene(), &error)) {
            v.detail = "the start scene could not be loaded: " + error;
            return v;
        }
        GameManager::OnGameStart();
        // Widened to 64 bits before the addition so the sum cannot wrap. With the default slack, a
        // recording of 3600 frames may take 3600 + 36000 = 39600.
        const uint64_t budget = uint64_t{recorded.result.frames} + options.slackFrames;
        uint64_t frame = 0;
        while (!runtime.QuitRequested() && !player.Finished() && frame < budget) {
            // Frame lengths come from the recording, not from a wall clock: 1 tick gives 1/60 s
            // and 3 ticks give 0.05 s, however fast this loop runs.
            runtime.Tick(frameClock.TickSeconds(player.FrameTicks()));
            ++frame;
        }
        // Played now means that the recording ran to its end. Whether the scores agree is left to
        // Reproduced().
        if (player.Finished() && player.Started()) {
            v.outcome = Verification::Outcome::Played;
            v.replayed = player.Outcome();
            v.departedAt = player.DepartedAt();
        } else {
            v.detail = player.Started() ? "the game did not end within " + std::to_string(budget) + " frames"
                                        : "the recorded game never started";
        }
        runtime.Shutdown();
        engine::Audio::Close();
        driver.Close();
    }
    return v;
}

}  // namespace replay
