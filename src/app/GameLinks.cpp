/*
 * Fills the link tables through which lower layers reach the popups, the HUD, the player screens
 * and the managers, and sets the two reporters of AdManager. Each helper builds its tables as
 * locals and moves them into place once they are complete. The lambdas capture nothing and look up
 * their receiver at each call; with no receiver a command does nothing and a query gives the
 * fallback written in its lambda. InstallGameLinks runs all five helpers.
 */
#include "app/GameLinks.hpp"

#include <optional>

#include "ads/AdLinks.hpp"
#include "ads/AdManager.hpp"
#include "ads/Analytics.hpp"
#include "app/GameManager.hpp"
#include "app/UIManager.hpp"
#include "app/base/DataManager.hpp"
#include "app/base/FindManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "content/LocalizeManager.hpp"
#include "content/SkinManager.hpp"
#include "content/SpriteManager.hpp"
#include "content/TableDailyAttendance.hpp"
#include "content/TableNickname.hpp"
#include "player/EventManager.hpp"
#include "player/NotificationManager.hpp"
#include "player/PlayerLinks.hpp"
#include "player/UserDataManager.hpp"
#include "services/LeaderboardManager.hpp"
#include "services/ServiceLinks.hpp"
#include "stage/EffectManager.hpp"
#include "stage/StageController_Camera.hpp"
#include "stage/StageController_Input.hpp"
#include "stage/StageLinks.hpp"
#include "ui/BannerArea.hpp"
#include "ui/UIController_Gauge.hpp"
#include "ui/UIController_Next.hpp"
#include "ui/UIController_Score.hpp"
#include "ui/UIController_Skill.hpp"
#include "ui/UIController_Status.hpp"
#include "ui/UIHome.hpp"
#include "ui/UIInGame.hpp"
#include "ui/UILobbyPageController.hpp"
#include "ui/UIPopupManager.hpp"
#include "ui/UIPopup_DailyAttendance.hpp"
#include "ui/UIPopup_EventRace.hpp"
#include "ui/UIPopup_ResultRevive.hpp"
#include "ui/UIRank.hpp"
#include "ui/UIShop.hpp"
#include "ui/UISkin.hpp"

namespace {

// The revive offer when one has been made (it may be hidden); none otherwise. Never creates it.
UIPopup_ResultRevive* ReviveOffer() {
    // GetActive is asked first because Instance could create the offer, and a mere question from
    // the camera must not do that.
    return UIPopup_ResultRevive::GetActive() ? UIPopup_ResultRevive::Instance() : nullptr;
}

void InstallPopupLinks() {
    PopupGateway links;
    links.OpenPopup = [](const std::string& popupName, const Parameters& parameters) {
        UIPopupManager* manager = UIPopupManager::Instance();
        // False covers both a missing manager and a popup that did not open. Callers build on it:
        // GameManager keeps the update reward flag, and goes on past the update notice, when it
        // gets false.
        return manager && manager->Open(popupName, parameters);
    };
    links.ShowNotice = [](const std::string& wordCode, float seconds) {
        UIPopupManager* manager = UIPopupManager::Instance();
        // A notice is a toast popup given the word code and the seconds, in that order; whether it
        // opened is not reported back.
        if (manager) manager->Open("UIPopup_Toast", Parameters{wordCode, seconds});
    };
    PopupGateway::Install(std::move(links));
}

void InstallStageLinks() {
    StageLinks stage;
    stage.SetScore = [](int32_t total) {
        if (auto* score = UIController_Score::Instance()) score->SetScore(total);
    };
    stage.SetGauge = [](float ratio) {
        if (auto* gauge = UIController_Gauge::Instance()) gauge->SetGauge(ratio);
    };
    stage.SetNext = [](SkinType skinType, StepType stepType) {
        if (auto* next = UIController_Next::Instance()) next->SetNext(skinType, stepType);
    };
    stage.GameEnd = [] {
        if (auto* game = FindManager<GameManager>()) game->GameEnd();
    };
    stage.ActiveReview = [] {
        if (auto* game = FindManager<GameManager>()) game->AcitveReview();
    };
    stage.InterfaceEffectLayer = []() -> engine::Transform* {
        auto* ui = FindManager<UIManager>();
        return ui ? ui->UIEffectParent() : nullptr;
    };
    StageLinks::Install(std::move(stage));

    StageController_Camera::Links camera;
    // The camera fit reads this anchor, which is why GameManager::LoadStage shows the in-game
    // screen before it builds the stage. Without the screen there is no point to fit to and the
    // answer is nullopt.
    camera.UIBotAnchor = []() -> std::optional<engine::Vector3> {
        auto* screen = UIInGame::Instance();
        return screen ? screen->BotAnchorScreenPosition() : std::nullopt;
    };
    camera.ReviveTarget = []() -> std::optional<engine::Vector3> {
        // An offer that was made but is hidden is still asked for its target; visibility is a
        // separate question, answered by IsReviveVisible.
        auto* offer = ReviveOffer();
        return offer ? offer->TargetScreenPoint() : std::nullopt;
    };
    camera.SetReviveVisible = [](bool visible) {
        if (auto* offer = ReviveOffer()) offer->SetVisible(visible);
    };
    camera.IsReviveVisible = [] {
        auto* offer = ReviveOffer();
        return offer && offer->IsVisible();
    };
    StageController_Camera::Links::Install(std::move(camera));

    StageController_Input::Links input;
    // All three input links end at UIController_Skill, so without it the guides and the shake
    // display stay as they are while input goes on.
    input.ActiveItemGuide = [](ItemType itemType, bool active) {
        if (auto* items = UIController_Skill::Instance()) items->ActiveItemGuide(itemType, active);
    };
    input.SetShakeHandObject = [](bool active) {
        if (auto* items = UIController_Skill::Instance()) items->SetShakeHandObject(active);
    };
    input.SetShakeItemGuideText = [](float time, bool play) {
        if (auto* items = UIController_Skill::Instance()) items->SetShakeItemGuideText(time, play);
    };
    StageController_Input::Links::Install(std::move(input));
}

void InstallPlayerLinks() {
    PlayerLinks player;
    // No amount travels with the call, so the new count has to be stored before it is made.
    player.SetGoldCount = [] {
        if (auto* status = UIController_Status::Instance()) status->SetGoldCount();
    };
    player.SetHeartCount = [] {
        if (auto* status = UIController_Status::Instance()) status->SetHeartCount();
    };
    player.MoneyTarget = []() -> std::optional<engine::Vector3> {
        auto* status = UIController_Status::Instance();
        return status ? status->MoneyTarget() : std::nullopt;
    };
    player.ProfileTarget = []() -> std::optional<engine::Vector3> {
        auto* status = UIController_Status::Instance();
        return status ? status->ProfileTarget() : std::nullopt;
    };
    player.ShopRefreshItem = [] {
        if (auto* shop = UIShop::Instance()) shop->RefreshItem();
    };
    player.SkinSetSkin = [] {
        if (auto* skin = UISkin::Instance()) skin->SetSkin();
    };
    player.RankSetContent = [] {
        if (auto* rank = UIRank::Instance()) rank->SetContent();
    };
    player.LobbySetUIColor = [] {
        if (auto* lobby = UILobbyPageController::Instance()) lobby->SetUIColor();
    };
    player.OnLoadSpriteAndTemplate = [](SkinType skinType) {
        if (auto* skins = FindManager<SkinManager>()) skins->OnLoadSpriteAndTemplate(skinType);
    };
    player.PlayCoinFly = [](const CoinFly& fly,
                            std::function<void(const Parameters&)> onEnd) -> std::optional<int32_t> {
        // onEnd is moved on to the effect manager. Without one it is dropped uncalled and the
        // answer is nullopt, so a caller must not count on onEnd after a nullopt.
        auto* effects = FindManager<EffectManager>();
        return effects ? effects->PlayCoinFly(fly, std::move(onEnd)) : std::nullopt;
    };
    player.PlayItemFly = [](ItemType itemType, engine::Vector3 start, engine::Vector3 target) {
        if (auto* effects = FindManager<EffectManager>()) effects->PlayItemFly(itemType, start, target);
    };
    player.ResetRankInfo = [](int32_t periodType) {
        // The period travels as int32_t and the cast checks nothing, so the caller's number must
        // be one of PeriodType's values.
        if (auto* board = FindManager<LeaderboardManager>())
            board->ResetRankInfo(static_cast<PeriodType>(periodType));
    };
    player.CancelAllNotification = [] {
        if (auto* notifications = FindManager<NotificationManager>()) notifications->CancelAllNotification();
    };
    player.IsGameInitialized = [] {
        auto* gm = FindManager<GameManager>();
        // True without a GameManager, so code that waits for the start is not held up in a scene
        // that has none.
        return !gm || gm->IsInitialize;
    };
    player.GetLanguage = [](const std::string& id) {
        auto* localize = FindManager<LocalizeManager>();
        return localize ? localize->GetLanguage(id) : id;
    };
    player.LogDesignEvent = [](const std::string& name) {
        if (auto* analytics = FindManager<Analytics>()) analytics->LogDesignEvent(name);
    };
    player.CheckEventRace = [] {
        if (auto* events = FindManager<EventManager>()) events->CheckEvent_Race();
    };
    player.EventRacePhaseChanged = [](EventRaceState state) {
        if (auto* events = FindManager<EventManager>()) events->OnPhaseChanged(state);
    };
    player.GetRandomNicknameList = [](int32_t count) {
        auto* data = FindManager<DataManager>();
        // Two lookups can fail, the manager and the table; either way the caller gets an empty
        // list instead of count names.
        auto* names = data ? data->GetTable<TableNickname>() : nullptr;
        return names ? names->GetRandomNicknameList(count) : std::vector<std::string>{};
    };
    player.GetRandomFlagName = [] {
        auto* sprites = FindManager<SpriteManager>();
        // Callers get a name, not the sprite; kNoFlag stands for a missing manager as well as for
        // a manager that returned no sprite.
        engine::SpritePtr flag = sprites ? sprites->GetRandomFlagSprite() : nullptr;
        return flag ? flag->name() : std::string(SpriteManager::kNoFlag);
    };
    // The return type is spelled out because the lambda returns nullopt in one place and an
    // AttendanceRow in another, from which no single type can be deduced.
    player.GetDailyAttendance = [](int32_t day) -> std::optional<AttendanceRow> {
        auto* data = FindManager<DataManager>();
        auto* table = data ? data->GetTable<TableDailyAttendance>() : nullptr;
        const DailyAttendance* row = table ? table->GetDailyAttendance(day) : nullptr;
        if (!row) return std::nullopt;
        // The row is copied value by value, so the caller holds no pointer into the table. Values
        // are matched by position and must keep the order of AttendanceRow.
        return AttendanceRow{row->Day, row->RewardItemType, row->RewardItemValue,
                             row->AlternativeRewardItemType, row->AlternativeRewardValue};
    };
    player.DailyAttendancePopupRefresh = [] {
        // Asked before Instance so that a refresh does not create a popup nobody opened.
        if (!UIPopup_DailyAttendance::GetActive()) return;
        auto* popup = UIPopup_DailyAttendance::Instance();
        popup->SetContent();
        popup->SetButton();
    };
    player.EventRacePopupSetContent = [] {
        if (UIPopup_EventRace::GetActive()) UIPopup_EventRace::Instance()->SetContent();
    };
    player.HomeSetDailyAttendanceButton = [] {
        auto* lobby = UILobbyPageController::Instance();
        // The home page is reached through the lobby, so a missing lobby and a lobby without that
        // page both end here without effect.
        if (auto* home = lobby ? lobby->GetPage<UIHome>() : nullptr) home->SetDailyAttendanceButton();
    };
    PlayerLinks::Install(std::move(player));
}

void InstallServiceLinks() {
    ServiceLinks services;
    services.UserName = []() -> std::optional<std::string> {
        auto* users = FindManager<UserDataManager>();
        return users ? users->GetUserName() : std::nullopt;
    };
    services.SetUserName = [](const std::string& name) {
        if (auto* users = FindManager<UserDataManager>()) users->SetUserName(name);
    };
    services.UserCountryCode = []() -> std::optional<std::string> {
        auto* users = FindManager<UserDataManager>();
        return users ? users->GetUserCountryCode() : std::nullopt;
    };
    services.SetUserCountryCode = [](const std::string& code) {
        if (auto* users = FindManager<UserDataManager>()) users->SetUserCountryCode(code);
    };
    ServiceLinks::Install(std::move(services));
}

void InstallAdLinks() {
    AdLinks ads;
    ads.IsGameInitialized = [] {
        auto* gm = GameManager::Instance();
        return !gm || gm->IsInitialize;  // no game flow (a tool, a test scene): nothing to wait for
    };
    ads.BannerChanged = [] {
        auto* ui = UIManager::Instance();
        if (auto* area = ui ? ui->BannerArea() : nullptr) area->Initialize();
    };
    AdLinks::Install(std::move(ads));
    // The ad manager's events and paid impressions go to analytics, which also attributes revenue.
    AdManager::SetReporters(
        [](const AdEvent& e) {
            // Both casts carry plain numbers from one set of enums to another, so the values of
            // AdEvent's action and type must match platform::AdAction and platform::AdEventFormat
            // one for one; the compiler does not check it.
            if (auto* analytics = FindManager<Analytics>())
                analytics->LogAdEvent(static_cast<platform::AdAction>(e.action),
                                      static_cast<platform::AdEventFormat>(e.type), e.networkName,
                                      e.placement);
        },
        [](const AdRevenue& r) {
            // The braces fill the impression by position, so a change in the order of its fields
            // must be repeated here.
            if (auto* analytics = FindManager<Analytics>())
                analytics->LogAdRevenue(
                    {r.networkName, r.mediation, r.adUnit, r.adType, r.placement, r.revenue, r.currency});
        });
}

}  // namespace

void InstallGameLinks() {
    // None of the helpers uses a table that another one installs, so their order does not matter.
    InstallPopupLinks();
    InstallStageLinks();
    InstallPlayerLinks();
    InstallServiceLinks();
    InstallAdLinks();
}
