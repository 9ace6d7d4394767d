/*
 * Turns the start-up options into actions from a single frame-start hook, which Attach installs
 * only when at least one option is set. The hook is a small state machine: it waits until start-up
 * has finished, puts the calendar and race in place, then either scrolls the lobby or starts a
 * line-up game, and opens the popup last. Its state sits in shared counters, so each step runs
 * once and the hook idles afterwards. The other methods do the single steps and can be called
 * without the hook.
 */
#include "dev/DevView.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

#include "app/GameManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "content/SkinManager.hpp"
#include "engine/Runtime.hpp"
#include "engine/physics3d/Collider.hpp"
#include "player/PlayerLinks.hpp"
#include "player/UserDataManager.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Drop.hpp"
#include "ui/UILobbyPageController.hpp"

int DevView::PageIndex(const std::string& page) {
    std::string lower = page;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const char* const kPages[] = {"shop", "skin", "home", "rank"};  // MenuType order
    for (int i = 0; i < 4; ++i)
        if (lower == kPages[i]) return i;
    return -1;
}

// The two options are handled independently: a value that cannot be read leaves its own state as
// it was and turns the result false, while the other one is still applied.
bool DevView::ApplyEventStates(const Options& options) {
    auto* users = UserDataManager::Instance();
    if (!users) return false;
    bool ok = true;
    if (!options.attendance.empty()) {
        const bool claimed = options.attendance.back() == '+';
        // atoi stops at the first character that is not a digit, so "8+" gives 8, and text without
        // a leading number gives 0, which the range check below rejects.
        const int day = std::atoi(options.attendance.c_str());
        if (day < 1 || day > UserDailyAttendanceData::kDayCount) {
            spdlog::warn("--attendance {}: not a calendar day", options.attendance);
            ok = false;
        } else {
            users->ResetDailyAttendance();
            users->SetDailyAttendanceCurrentDay(day);
            // "8" claims days 1 to 7 and "8+" days 1 to 8. The reset above comes first, so claims
            // already saved do not show through.
            for (int d = 1; d < day + (claimed ? 1 : 0); ++d)
                users->CheckDailyAttendanceReceiveReward(d, UserDailyAttendanceData::ReceiveType::Claim);
            CallLink(PlayerLinks::Get().HomeSetDailyAttendanceButton);
        }
    }
    const std::string& race = options.race;
    if (race == "Start") {
        users->SetEventRace(EventRaceState::Start);
    } else if (race == "Running" || race == "Won" || race == "Lost") {
        // Won and Lost pass through Running as well and move to End only after the scores are in.
        // Entry 0 is the player, the rest the opponents by number, so kOpponentCount may not
        // exceed 4. With 14200 the player leads the best opponent's 12800; with 9000 two opponents
        // are ahead.
        users->SetEventRace(EventRaceState::Running);
        // A race a day and a half old, the runners spread out.
        const int32_t scores[] = {race == "Lost" ? 9000 : 14200, 12800, 4100, 9600, 1500};
        users->SetEventRaceEventTime(users->GetEventRaceEventTime() - 129600);
        users->SetEventRaceScore(0, scores[0]);
        for (int32_t no = 1; no <= UserEventRaceData::kOpponentCount; ++no)
            users->EditEventRaceData().HumanInfoDictionary[no].Score = scores[no];
        if (race != "Running") users->SetEventRace(EventRaceState::End);
    } else if (!race.empty()) {
        spdlog::warn("--race {}: Start, Running, Won or Lost", race);
        ok = false;
    }
    return ok;
}

int DevView::DropLineup() {
    auto* skins = SkinManager::Instance();
    auto* stage = Stage::Instance();
    if (!skins || !stage) return 0;
    const auto bounds = [stage](const char* path) -> const engine::BoxCollider* {
        engine::Transform* t = stage->transform().Find(path);
        return t ? t->GetComponent<engine::BoxCollider>() : nullptr;
    };
    // Each of these stands in when its collider is missing; otherwise the inner face of the wall
    // or floor is used, moved inwards by a 0.05 gap.
    float left = -4.0f, right = 4.0f, floor = -5.0f;
    if (auto* box = bounds("Box/WallLeft")) left = box->bounds().max().x + 0.05f;
    if (auto* box = bounds("Box/WallRight")) right = box->bounds().min().x - 0.05f;
    if (auto* box = bounds("Box/Floor")) floor = box->bounds().max().y + 0.05f;
    // Largest first, in rows from the floor up, none touching another, so nothing merges or lands
    // above the danger line before it has settled.
    int count = 0;
    float x = left, y = floor, rowHeight = 0;
    for (int size = static_cast<int>(::StepType::Step_1024); size >= 0; --size) {
        ObjectStep* fruit = skins->Generate(static_cast<::StepType>(size));
        if (!fruit) continue;
        const float width = fruit->Width();
        // With the limits at -4 and 4, a fruit 2 wide at x = 2.5 would reach 4.5, so it opens a
        // new row at -4, above the tallest fruit of the row before.
        if (x + width > right) {
            x = left;
            y += rowHeight + 0.05f;
            rowHeight = 0;
        }
        fruit->transform().SetPosition({x + width * 0.5f, y + width * 0.5f, 0});
        fruit->Drop({0, 0, 0});
        x += width + 0.05f;
        rowHeight = std::max(rowHeight, width);
        ++count;
    }
    return count;
}

void DevView::Attach(engine::Runtime& runtime, Options options) {
    if (options.page.empty() && options.popup.empty() && options.attendance.empty() && options.race.empty() &&
        !options.lineup)
        return;
    const int page = options.page.empty() ? -1 : PageIndex(options.page);
    if (!options.page.empty() && page < 0) spdlog::warn("--page {}: no such lobby page", options.page);
    // 0: waiting for the lobby, 1: page asked, 2: done, 3: a line-up game started
    auto state = std::make_shared<int>(0);
    auto popup = options.popup;
    auto waited = std::make_shared<int>(0);
    runtime.AddFrameStartHook([state, page, popup, options, waited] {
        if (*state == 2) return;
        auto* game = GameManager::Instance();
        auto* lobby = UILobbyPageController::Instance();
        // The lobby may be gone once the line-up game has started, so state 3 does without it.
        if (!game || !game->StartupFinished() || (!lobby && *state != 3)) return;
        if (options.lineup && (*state == 0 || *state == 3)) {
            // 0: start a game; 3: wait until a fruit is in the hand, then a moment for the stage's
            // entrance, and drop the line-up.
            if (*state == 0) {
                ApplyEventStates(options);
                game->LoadStage(true);
                *state = 3;
                return;
            }
            auto* drop = StageController_Drop::Instance();
            // The counter comes last in the chain, so it advances only on frames with a fruit in
            // the hand; the drop happens on the 30th of them.
            if (game->GameStep != GameStep::InGame || !drop || !drop->FirstObject() || ++*waited < 30) return;
            spdlog::info("--lineup: {} fruits dropped", DropLineup());
            if (!popup.empty() && !PopupGateway::Open(popup))
                spdlog::warn("--popup {}: it could not be opened", popup);
            *state = 2;
            return;
        }
        if (*state == 0) {
            ApplyEventStates(options);
            if (page >= 0) lobby->OnSelectPage(static_cast<MenuType>(page));
            *state = 1;
            return;
        }
        // The popup after the page has landed, so a popup the page opens itself comes first.
        if (lobby->IsScrolling()) return;
        if (!popup.empty() && !PopupGateway::Open(popup))
            spdlog::warn("--popup {}: it could not be opened", popup);
        *state = 2;
    });
}
