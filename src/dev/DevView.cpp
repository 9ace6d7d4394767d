#include "dev/DevView.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

#include "app/GameManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "engine/Runtime.hpp"
#include "player/PlayerLinks.hpp"
#include "player/UserDataManager.hpp"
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

bool DevView::ApplyEventStates(const Options& options) {
    auto* users = UserDataManager::Instance();
    if (!users) return false;
    bool ok = true;
    if (!options.attendance.empty()) {
        const bool claimed = options.attendance.back() == '+';
        const int day = std::atoi(options.attendance.c_str());
        if (day < 1 || day > UserDailyAttendanceData::kDayCount) {
            spdlog::warn("--attendance {}: not a calendar day", options.attendance);
            ok = false;
        } else {
            users->ResetDailyAttendance();
            users->SetDailyAttendanceCurrentDay(day);
            for (int d = 1; d < day + (claimed ? 1 : 0); ++d)
                users->CheckDailyAttendanceReceiveReward(d, UserDailyAttendanceData::ReceiveType::Claim);
            CallLink(PlayerLinks::Get().HomeSetDailyAttendanceButton);
        }
    }
    const std::string& race = options.race;
    if (race == "Start") {
        users->SetEventRace(EventRaceState::Start);
    } else if (race == "Running" || race == "Won" || race == "Lost") {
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

void DevView::Attach(engine::Runtime& runtime, Options options) {
    if (options.page.empty() && options.popup.empty() && options.attendance.empty() && options.race.empty())
        return;
    const int page = options.page.empty() ? -1 : PageIndex(options.page);
    if (!options.page.empty() && page < 0) spdlog::warn("--page {}: no such lobby page", options.page);
    auto state = std::make_shared<int>(0);  // 0: waiting for the lobby, 1: page asked, 2: done
    auto popup = options.popup;
    runtime.AddFrameStartHook([state, page, popup, options] {
        if (*state == 2) return;
        auto* game = GameManager::Instance();
        auto* lobby = UILobbyPageController::Instance();
        if (!game || !game->StartupFinished() || !lobby) return;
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
