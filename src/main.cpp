// Vexa Dorrin Dorrin: set-up, the frame loop, teardown.
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "BuildInfo.hpp"
#include "ads/AdManager.hpp"
#include "app/GameLinks.hpp"
#include "app/GameManager.hpp"
#include "dev/AutoPlay.hpp"
#include "dev/DevView.hpp"
#include "dev/Replay.hpp"
#include "dev/Sandbox.hpp"
#include "engine/Assets.hpp"
#include "engine/FrameClock.hpp"
#include "engine/Runtime.hpp"
#include "engine/Template.hpp"
#include "engine/Time.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/render/DrawCadence.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/ui/UIRender.hpp"
#include "platform/Log.hpp"
#include "platform/Region.hpp"
#include "platform/Services.hpp"
#include "platform/desktop/DataFolderLock.hpp"
#include "platform/desktop/EventSink.hpp"
#include "platform/desktop/SdlDriver.hpp"
#include "player/UserDataManager.hpp"

namespace {

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// The bot's games, as one line each and a summary.
void PrintAutoplay(const AutoPlay& bot, double wallSeconds) {
    const auto& games = bot.Games();
    double score = 0, seconds = 0, frames = 0;
    int64_t merges = 0, drops = 0, outside = 0, unfinished = 0, offers = 0, revives = 0;
    for (size_t i = 0; i < games.size(); ++i) {
        const auto& g = games[i];
        std::printf(
            "game %zu: score %d, merges %lld, drops %d, items %d, revive offers %d, revives %d, refill "
            "breaks %d, game time %.1f s (%lld frames)%s\n",
            i + 1, g.score, static_cast<long long>(g.merges), g.drops, g.itemsUsed, g.reviveOffers, g.revives,
            g.refillBreaks, g.gameSeconds, static_cast<long long>(g.frames),
            g.endedByCheck ? "" : ", NOT ended by the end check");
        score += g.score;
        seconds += g.gameSeconds;
        frames += static_cast<double>(g.frames);
        merges += g.merges;
        drops += g.drops;
        outside += g.fruitsOutside;
        unfinished += g.endedByCheck ? 0 : 1;
        offers += g.reviveOffers;
        revives += g.revives;
    }
    if (games.empty()) return;
    const AdManager::Counts& ads = AdManager::GetCounts();
    std::printf(
        "autoplay adverts: %lld revive offers, %lld revives (%.2f per game); rewarded shown %lld, answered "
        "%lld, paid %lld; interstitials shown %lld, answered %lld; ends with no caller %lld\n",
        static_cast<long long>(offers), static_cast<long long>(revives),
        static_cast<double>(revives) / static_cast<double>(games.size()),
        static_cast<long long>(ads.rewardedShown), static_cast<long long>(ads.rewardedAnswered),
        static_cast<long long>(ads.rewardedPaid), static_cast<long long>(ads.interstitialShown),
        static_cast<long long>(ads.interstitialAnswered), static_cast<long long>(ads.answersWithoutCaller));
    const double n = static_cast<double>(games.size());
    std::printf(
        "autoplay: %zu game%s in %.2f s of wall time (%.2f games/s, %.0f simulated frames/s): mean score "
        "%.1f, "
        "mean game time %.1f s, %lld merges, %lld drops, %lld fruits outside the container, %lld not ended "
        "by "
        "the end check\n",
        games.size(), games.size() == 1 ? "" : "s", wallSeconds, n / wallSeconds, frames / wallSeconds,
        score / n, seconds / n, static_cast<long long>(merges), static_cast<long long>(drops),
        static_cast<long long>(outside), static_cast<long long>(unfinished));
}

// Where --record puts a game: the file itself, or one file per game in a folder (always with the bot).
std::string RecordPath(const std::string& target, bool folder, int game) {
    if (!folder) return target;
    char name[32];
    std::snprintf(name, sizeof name, "game-%03d.vddr", game);
    return (std::filesystem::path(target) / name).string();
}

void PrintResult(const char* what, const replay::Result& r) {
    std::printf("%s: score %d, watermelons %d, merges %lld, frames %u\n", what, r.score, r.watermelons,
                static_cast<long long>(r.merges), r.frames);
}

}  // namespace

// What can escape is a programming error (two options of one name) or running out of memory before the
// frame loop starts; std::terminate's message and core dump report it better than a catch here would.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    const auto processStart = std::chrono::steady_clock::now();
    CLI::App cli{"Vexa Dorrin Dorrin: drop fruits, merge them, grow a watermelon."};
    bool headless = false;
    bool sandbox = false;
    long frames = 0;
    std::string logLevel = "info";
    std::string screenshotPath;
    long screenshotFrame = 120;
    platform::PathOverrides overrides;
    bool autoplay = false;
    bool autoplayItems = false;
    bool autoplayAdverts = false;
    int autoplayGames = -1;
    uint32_t autoplaySeed = 1;
    DevView::Options view;
    cli.add_flag("--headless", headless, "Run without a window (frames are stepped as fast as possible)");
    cli.add_flag("--sandbox", sandbox,
                 "Play the merge stage alone: click drops, Space 3D/2D, Left/Right tilt");
    cli.add_option("--frames", frames, "Stop after this many frames (0: run until quit)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--data-dir", overrides.data, "Folder for saved games and player data");
    cli.add_option("--state-dir", overrides.state, "Folder for logs and window geometry");
    cli.add_option("--config-dir", overrides.config, "Folder for settings files");
    cli.add_option("--cache-dir", overrides.cache, "Folder for rasterised art");
    cli.add_option("--asset-dir", overrides.assets, "Folder of the game's assets");
    cli.add_option("--log-level", logLevel, "trace, debug, info, warn, error, critical or off");
    cli.add_option("--screenshot", screenshotPath,
                   "Save a PNG of the game view after --screenshot-frame frames");
    cli.add_option("--screenshot-frame", screenshotFrame,
                   "Frame after which --screenshot is taken (default 120)")
        ->check(CLI::PositiveNumber);
    cli.add_flag(
        "--autoplay", autoplay,
        "A bot plays (headless: one game as fast as possible, then prints its score); its games use a "
        "store of their own unless --data-dir is given");
    cli.add_option("--games", autoplayGames,
                   "Games the bot plays (headless default 1; windowed default: no end)")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag(
        "--adverts", autoplayAdverts,
        "With --autoplay: take the revive offers (up to three a game) by watching their rewarded advert");
    cli.add_flag("--items", autoplayItems,
                 "The bot also uses the Rotate, Burst and Change items now and then");
    std::optional<uint32_t> seed;
    cli.add_option("--seed", seed,
                   "Seeds the games (fruit sizes, effects) and the bot: the same seed and touches give the "
                   "same game (default: the bot 1, the games a fresh seed each)");
    std::string recordPath, replayPath, traceHashPath;
    cli.add_option(
        "--record", recordPath,
        "Record each new game to a replay: this file, or with --autoplay a folder of one file a game");
    cli.add_option("--replay", replayPath,
                   "Play a recorded game back headless and compare its score, merges and frame count")
        ->excludes("--autoplay");
    cli.add_option(
        "--trace-hash", traceHashPath,
        "Write the game state's hash after every frame of play to this file (to find where two runs "
        "part)");
    cli.add_option("--page", view.page,
                   "Open the lobby on this page: shop, skin, home or rank (for screenshots)");
    cli.add_option("--popup", view.popup,
                   "Open this popup once the lobby shows, e.g. UIPopup_Profile or UIPopup_EditName");
    cli.add_option(
        "--attendance", view.attendance,
        "Put the attendance calendar on this day once the lobby shows: 8 (days before claimed) or 8+ "
        "(day 8 claimed too)");
    cli.add_flag("--lineup", view.lineup,
                 "Start a game with one fruit of every size in the container (for looking at the fruit art)");
    cli.add_option("--race", view.race,
                   "Put the race in this state once the lobby shows: Start, Running, Won or Lost");
    std::string lookSkin, lookBG;
    cli.add_option("--skin", lookSkin, "Play this run in a fruit skin, e.g. Animal (for looking at art)");
    cli.add_option("--bg", lookBG, "Play this run in a background, e.g. Space (for looking at art)");
    bool drawAlways = false;
    std::string openedFromNotification;
    cli.add_option("--notification", openedFromNotification,
                   "The name of the reminder the game was started from (set by the reminder itself)");
    cli.add_flag("--draw-every-frame", drawAlways,
                 "A window draws every frame, even when nothing on it changed (for comparisons)");
    cli.set_version_flag("--version", std::string(buildinfo::kProductName) + " " + buildinfo::kVersion);
    CLI11_PARSE(cli, argc, argv);
    if (seed) autoplaySeed = *seed;
    {
        UserDataManager::LookOverride look;
        const auto skin = engine::EnumFromName<SkinType>(lookSkin);
        const auto bg = engine::EnumFromName<BGType>(lookBG);
        if (!lookSkin.empty() && !skin) {
            std::fprintf(stderr, "--skin: unknown skin %s\n", lookSkin.c_str());
            return 2;
        }
        if (!lookBG.empty() && !bg) {
            std::fprintf(stderr, "--bg: unknown background %s\n", lookBG.c_str());
            return 2;
        }
        look.Skin = skin;
        look.BG = bg;
        UserDataManager::SetLookOverride(look);
    }

    std::optional<replay::Replay> recorded;
    if (!replayPath.empty()) {
        recorded.emplace();
        std::string detail;
        std::string bytes;
        replay::LoadError error = replay::LoadError::Unreadable;
        // A folder (--record writes a folder of games) or a file that fails mid-read is unreadable,
        // not a crash.
        std::error_code fsError;
        if (!std::filesystem::is_regular_file(replayPath, fsError)) {
            detail = std::filesystem::is_directory(replayPath, fsError)
                         ? "a folder; give one of its .vddr files"
                         : "no such file";
        } else if (std::ifstream in{replayPath, std::ios::binary}) {
            try {
                bytes.assign(std::istreambuf_iterator<char>(in), {});
                error = replay::AcceptForThisBuild(bytes, *recorded, &detail);
            } catch (const std::exception& e) {
                detail = e.what();
            }
        }
        if (error != replay::LoadError::None) {
            std::fprintf(stderr, "%s is refused: %s (%s)\n", replayPath.c_str(), replay::Describe(error),
                         detail.c_str());
            return error == replay::LoadError::OtherBuild ? 7 : 6;
        }
        headless = true;
    }

    if (!headless && !HasDisplay()) {
        headless = true;
        std::printf("No display found: running headless.\n");
    }

    // Headless runs are silent: no sound device is opened (or complained about).
    if (headless) setenv("SDL_AUDIODRIVER", "dummy", 0);

    platform::AppPaths paths = platform::ResolveAppPaths(overrides);
    // One game per data folder, settled before anything is written (the log included): a second start
    // asks the running game to show itself and leaves.
    std::optional<platform::DataFolderLock> dataLock;
    const bool usesDataFolder = !((autoplay || recorded) && overrides.data.empty());
    if (usesDataFolder) {
        std::error_code ec;
        std::filesystem::create_directories(paths.data, ec);
        dataLock = platform::DataFolderLock::Acquire(paths.data);
        if (!dataLock) {
            if (!headless && platform::DataFolderLock::AskToRaise(paths.data))
                std::fprintf(stderr, "%s is already running on %s: its window was brought to the front.\n",
                             buildinfo::kProductName, paths.data.c_str());
            else
                std::fprintf(stderr, "%s is already running on %s: this start changes nothing and exits.\n",
                             buildinfo::kProductName, paths.data.c_str());
            return platform::kExitDataFolderInUse;
        }
    }
    const bool stateOk = platform::EnsureWritableDirectory(paths.state);
    platform::InitLogging(logLevel, stateOk ? paths.state : "");
    spdlog::info("{} {} starting{}", buildinfo::kProductName, buildinfo::kVersion,
                 headless ? " (headless)" : "");
    spdlog::info("assets from {}, records in {}", paths.assets, paths.data);

    platform::DeploymentSettings deployment = platform::DeploymentSettings::Load(paths.assets, paths.config);

    std::unique_ptr<platform::IPreferenceStore> prefs;
    // The bot's games never touch the player's coins, hearts or saved game unless asked to.
    if ((autoplay || recorded) && overrides.data.empty()) {
        prefs = platform::MakeMemoryPreferenceStore();
        spdlog::info("autoplay: playing on a store of its own (nothing is saved)");
    } else if (platform::EnsureWritableDirectory(paths.data) || std::filesystem::is_directory(paths.data)) {
        // A folder that takes no writes is still read: the store says so, and the player is told.
        prefs = platform::OpenPlayerPreferenceStore(paths.data + "/prefs.sqlite3");
    }
    if (!prefs) {
        spdlog::error("the data folder {} cannot be used: playing on without saving", paths.data);
        prefs = platform::MakeMemoryPreferenceStore();
    }
    auto clock = platform::MakeSystemClock();
    auto appInfo = platform::MakeDesktopAppInfo(deployment.GetString("InstallerName"));
    // A replay is a game that was already played: it reports nothing to the game services, or its
    // score would reach the boards again under a made-up player.
    auto web = recorded ? platform::MakeOfflineWebRequests() : platform::MakeCurlWebRequests();
    auto review = platform::MakeDesktopReviewService();
    auto share = platform::MakeDesktopShareService();
    auto haptics = platform::MakeDesktopHaptics();
    auto region = platform::MakeDesktopRegion();
    // Analytics and attribution share one sink: a JSON-lines file in the state folder and batches
    // for the game services.
    auto eventSink = std::make_shared<platform::EventSink>(stateOk ? paths.state + "/analytics" : "");
    auto analytics = platform::MakeDesktopAnalytics(eventSink, paths.config);
    auto attribution = platform::MakeDesktopAttribution(eventSink);
    // The bot sits through every advert it is offered: each closes by itself as soon as it may,
    // after a short run unless the settings ask for a length.
    if (autoplay) {
        deployment.Set("AdAutoClose", true);
        if (!std::getenv("VDD_REWARDEDADMILLISECONDS")) deployment.Set("RewardedAdMilliseconds", 300);
        if (!std::getenv("VDD_INTERSTITIALCLOSESECONDS")) deployment.Set("InterstitialCloseSeconds", 0);
    }
    // A replay's adverts play as long as the recorded game's did, and close the same way.
    if (recorded) replay::UseAdvertSettings(recorded->adverts, deployment);
    // A replayed tap on an advert's card or a link opens nothing: the recording did that already.
    const std::function<bool(const std::string&)> openWebAddress =
        recorded ? std::function<bool(const std::string&)>([](const std::string&) { return false; })
                 : std::function<bool(const std::string&)>(platform::OpenWebAddress);
    auto ads = platform::MakeDesktopAds(deployment, paths.assets, openWebAddress);

    // Reminders reach the desktop only from a windowed, playing game: tests, tools and the bot
    // neither show any nor touch the reminders an earlier run left with the service manager.
    platform::SdlDriver* window = nullptr;
    std::unique_ptr<platform::INotifications> notifications;
    if (!headless && !autoplay && !recorded) {
        platform::DesktopNotificationOptions n;
        n.appName = buildinfo::kProductName;
        n.iconPath = std::filesystem::absolute(paths.assets + "/art/Atlas/Fruit/body_10.svg").string();
        std::error_code ec;
        n.gamePath = std::filesystem::read_symlink("/proc/self/exe", ec).string();
        n.openedFrom = openedFromNotification;
        n.inBackground = [&window] { return window && window->Hidden(); };
        n.raiseWindow = [&window] {
            if (window) window->Raise();
        };
        n.clock = clock.get();
        notifications = platform::MakeDesktopNotifications(std::move(n));
    }

    platform::PlatformServices services;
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
    services.notifications = notifications.get();
    services.openWebAddress = openWebAddress;
    services.openFolder = platform::OpenFolder;
    services.deployment = &deployment;
    services.paths = paths;
    platform::InstallServices(services);
    // The lower layers' calls into the screens and the game flow.
    InstallGameLinks();

    int exitCode = 0;
    {
        engine::Runtime runtime;
        engine::Assets::SetRoot(paths.assets);

        platform::SdlDriver driver;
        platform::SdlDriverOptions options;
        options.headless = headless;
        options.stateDir = stateOk ? paths.state : "";
        if (!driver.Open(options)) {
            spdlog::critical("the window could not be opened");
            return 1;
        }
        // The settings switch full screen and the focus pause of a real window only.
        if (!headless) platform::Services().window = &driver;
        const engine::Color viewColour = engine::Color::FromHex("#fff4d6");
        driver.SetClearColor(viewColour);
        engine::render::RenderSystem renderSystem;
        engine::ui::UIRenderPass uiPass;  // the interface, drawn after every camera
        renderSystem.AddPass(&uiPass);
        renderSystem.SetRetained(!headless && driver.RetainsFrame());
        renderSystem.SetBackground(viewColour);
        driver.SetContentDraw([&](SDL_Renderer* r, const SDL_Rect& c) {
            renderSystem.Render({r, {c.x, c.y, c.w, c.h}});
        });
        runtime.AddFrameStartHook([&] { driver.PumpEvents(runtime); });
        // A second start on this data folder asks for the window (a few checks a second suffice).
        runtime.AddFrameStartHook([&, checks = 0]() mutable {
            if (dataLock && ++checks % 15 == 0 && dataLock->TakeRaiseRequest()) {
                spdlog::info("another start on this data folder: raising the window");
                driver.Raise();
            }
        });
        runtime.AddFrameStartHook([&] { web->Poll(); });
        window = &driver;
        if (notifications) runtime.AddFrameStartHook([&] { notifications->Update(); });
        runtime.AddFrameStartHook([&] { ads->Poll(engine::Time::unscaledDeltaTime()); });
        // A headless bot or replay draws only the frames it saves. A window shows a frame only when it
        // would look different from the one on screen (the game itself runs every frame all the same).
        const bool drawEveryFrame = !(headless && (autoplay || recorded));
        const bool drawOnChange = !headless && !drawAlways;
        bool drawThisFrame = false;
        std::vector<SDL_Rect> shownParts;
        engine::render::DrawCadence cadence;
        runtime.AddRenderHook([&] {
            if (!drawEveryFrame && !drawThisFrame) return;
            if (drawOnChange && !cadence.ShouldLook(driver.EventCount(), driver.NeedsRedraw())) return;
            if (drawOnChange && !driver.NeedsRedraw()) {
                const SDL_Rect c = driver.ContentRect();
                if (!renderSystem.FrameChanged({driver.Renderer(), {c.x, c.y, c.w, c.h}})) return;
                // Only the interface changed (a button breathing, a caret): only its part is drawn.
                if (renderSystem.PartialFrame(nullptr)) {
                    shownParts.clear();
                    for (const engine::RectInt& p : renderSystem.DamageParts())
                        shownParts.push_back({p.x, p.y, p.width, p.height});
                    driver.Present(shownParts.data(), static_cast<int>(shownParts.size()));
                    cadence.Shown(true);
                    return;
                }
            }
            driver.Present();
            cadence.Shown(false);
        });
        std::optional<AutoPlay> bot;
        if (autoplay && !sandbox) {
            AutoPlay::Options o;
            o.seed = autoplaySeed;
            o.useItems = autoplayItems;
            o.watchAdverts = autoplayAdverts;
            o.games = autoplayGames >= 0 ? autoplayGames : (headless ? 1 : 0);
            bot.emplace(o);
            bot->Attach(runtime);
            if (headless && screenshotPath.empty() && stateOk)
                screenshotPath = paths.state + "/autoplay-last-game.png";
        }
        // Every frame lasts whole ticks: headless one, windowed what the wall clock gave, a replay what
        // was recorded.
        engine::FrameClock frameClock(60);
        std::optional<replay::Player> player;
        std::optional<replay::Recorder> recorder;
        int recordedGames = 0;
        const bool recordFolder = autoplay && !recordPath.empty();
        if (recordFolder) std::filesystem::create_directories(recordPath);
        if (recorded) {
            player.emplace(*recorded);
            player->Attach(runtime);
        } else if (!sandbox) {
            // Every game is recorded: its replay goes with its best score. `--record` also saves it.
            recorder.emplace(
                [&](const replay::Replay& r) {
                    if (recordPath.empty()) return;
                    const std::string path = RecordPath(recordPath, recordFolder, ++recordedGames);
                    if (replay::Save(r, path))
                        spdlog::info("replay: game saved to {}", path);
                    else
                        spdlog::error("replay: {} could not be written", path);
                },
                autoplayItems);
            recorder->Attach(runtime);
        }
        auto nextFrame = [&] {
            const double real = driver.NextFrameDelta();
            int ticks = headless ? 1 : frameClock.Advance(real);
            if (player) ticks = player->FrameTicks();
            if (recorder) recorder->SetFrameTicks(ticks);
            return frameClock.TickSeconds(ticks);
        };
        std::ofstream traceHash;
        if (!traceHashPath.empty()) {
            traceHash.open(traceHashPath, std::ios::trunc);
            runtime.AddRenderHook([&] {
                auto* gm = GameManager::Instance();
                if (!gm || gm->GameStep != GameStep::InGame) return;
                traceHash << gm->GameSeed() << ' ' << runtime.time().frameCount << ' ' << std::hex
                          << replay::StateHash() << std::dec << '\n';
            });
        }
        const auto wallStart = std::chrono::steady_clock::now();

        std::string error;
        if (sandbox) {
            // The stage alone, with the look managers it needs, instead of the whole start-up.
            if (!Sandbox::Create(&error)) {
                spdlog::critical("the sandbox could not be made: {}", error);
                return 1;
            }
        } else {
            if (!engine::TemplateLibrary::Get().LoadScene("scenes/start.json", runtime.scene(), &error)) {
                spdlog::critical("the start scene could not be loaded: {}", error);
                return 1;
            }
            GameManager::OnGameStart();
            if (seed || autoplay)
                if (auto* gm = GameManager::Instance()) gm->SetGameSeeds(autoplaySeed);
            DevView::Attach(runtime, view);
        }

        // Headless without a frame count: run through start-up, then a second of the lobby.
        const long headlessLimit = 60L * 60 * 10;
        long frame = 0, framesAfterStartup = -1;
        bool lobbyReached = false;
        while (!runtime.QuitRequested()) {
            if (bot && bot->Finished() && headless) {
                // The bot is done: show the game-end screen once it is up, save it and stop.
                auto* gm = GameManager::Instance();
                if (gm && gm->GameStep != GameStep::InGame) {
                    drawThisFrame = true;
                    runtime.Tick(nextFrame());
                    if (!screenshotPath.empty()) {
                        if (renderSystem.SaveScreenshot(screenshotPath))
                            std::printf("The last game's screenshot is %s\n", screenshotPath.c_str());
                        else
                            exitCode = 3;
                    }
                    break;
                }
            }
            runtime.Tick(nextFrame());
            ++frame;
            if (player && player->Finished()) break;
            if (!lobbyReached && !sandbox) {
                auto* gm = GameManager::Instance();
                if (gm && gm->StartupFinished()) {
                    lobbyReached = true;
                    spdlog::info(
                        "start-up finished {:.2f} s after launch",
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart)
                            .count());
                }
            }
            if (!bot && !screenshotPath.empty() && frame == screenshotFrame) {
                if (renderSystem.SaveScreenshot(screenshotPath))
                    spdlog::info("screenshot saved to {}", screenshotPath);
                else
                    exitCode = 3;
            }
            if (frames > 0 && frame >= frames) break;
            if (headless && frames == 0 && !sandbox && !bot && !player) {
                auto* gm = GameManager::Instance();
                if (framesAfterStartup < 0 && gm && gm->StartupFinished()) framesAfterStartup = 0;
                if (framesAfterStartup >= 0 && ++framesAfterStartup > 60) break;
                if (frame > headlessLimit) {
                    spdlog::error("headless run did not finish start-up within {} frames", headlessLimit);
                    exitCode = 2;
                    break;
                }
            }
        }
        // Reports still on their way (a game's scores, a warehouse row) get a moment to arrive, so
        // their answers are handled (an accepted score leaves the outbox); quitting never waits longer.
        const auto graceEnd = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (web->PendingCount() > 0 && std::chrono::steady_clock::now() < graceEnd) {
            runtime.Tick(driver.NextFrameDelta());
            if (headless) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The last batch of events, sealed now, is handed over if the services answer at once; else
        // it waits on disk for the next run.
        analytics->Flush(2.0);
        if (bot) {
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            PrintAutoplay(*bot, wall);
            if (!bot->Refused().empty()) {
                std::fprintf(stderr, "autoplay: the game cannot start: %s\n", bot->Refused().c_str());
                exitCode = 10;  // broken content: distinct from every other failure
            }
            for (const auto& g : bot->Games())
                if (!g.endedByCheck || g.fruitsOutside > 0) exitCode = exitCode ? exitCode : 4;
        }
        if (player) {
            const replay::Result& want = player->Recorded().result;
            const replay::Result& got = player->Outcome();
            PrintResult("recorded", want);
            PrintResult("replayed", got);
            if (const auto at = player->DepartedAt()) {
                const uint32_t step = player->Recorded().hashInterval;
                std::printf("the replay departs from the recording at frame %u (it matched at frame %u)\n",
                            *at, *at >= step ? *at - step : 0u);
            }
            const bool same = want == got && !player->DepartedAt();
            std::printf("%s\n", same ? "the replay matches the recording"
                                     : "the replay does NOT match the recording");
            if (!same) exitCode = 5;
        }
        spdlog::info("stopping after {} frames", frame);
        runtime.Shutdown();
        engine::Audio::Close();
        renderSystem.ReleaseTextures();
        uiPass.ReleaseTextures();
        platform::Services().window = nullptr;
        driver.Close();
        window = nullptr;
    }
    prefs->Flush();
    return exitCode;
}
