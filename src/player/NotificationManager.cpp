/*
 * Schedules the player's reminders when the game goes away and takes them back when it returns.
 * LoadComplete prepares the configured entries first: texts are translated in place and a channel
 * is registered for each active one. OnApplicationPause and OnApplicationQuit then lead to
 * SetNotification, which works out a delay per entry and leaves SendNotification to build the
 * single reminders. An entry's Name travels with its reminder and comes back to ReportOpened when
 * the player opens it.
 */
#include "player/NotificationManager.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "app/base/TimeManager.hpp"
#include "app/base/VariableManager.hpp"
#include "engine/Template.hpp"
#include "platform/Services.hpp"
#include "player/PlayerLinks.hpp"
#include "player/UserDataManager.hpp"

namespace {

constexpr int64_t kDay = 86400;

// Alpha is dropped. Channels outside 0 to 1 are clamped and halves round up, so (1, 0.5, 0)
// becomes #FF8000.
std::string HexColour(const engine::Color& c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return fmt::format("#{:02X}{:02X}{:02X}", byte(c.r), byte(c.g), byte(c.b));
}

// Whole seconds of the local wall clock, as the game's clock values count them.
int64_t NowClockValue() {
    if (auto* time = TimeManager::Instance()) return time->GetCurrentTime();
    return 0;
}

}  // namespace

// Absent keys keep the value `data` already has, while an unknown key throws, so a misspelt field
// is reported instead of ignored. A new field needs both an entry in kKeys and a read below.
void from_json(const nlohmann::json& j, NotificationData& data) {
    static const char* const kKeys[] = {
        "Active",    "ID",          "NotificationType", "Name",   "Title",    "Desc",      "SmallIcon",
        "LargeIcon", "IconBGColor", "RepeatCount",      "AddDay", "NotiHour", "NotiMinute"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return it.key() == k; }))
            throw std::runtime_error("unknown notification field \"" + it.key() + "\"");
    auto read = [&](const char* key, auto& out) {
        if (auto it = j.find(key); it != j.end()) engine::detail::ReadValue(*it, out);
    };
    read("Active", data.Active);
    read("ID", data.ID);
    read("NotificationType", data.NotificationType);
    read("Name", data.Name);
    read("Title", data.Title);
    read("Desc", data.Desc);
    read("SmallIcon", data.SmallIcon);
    read("LargeIcon", data.LargeIcon);
    if (auto it = j.find("IconBGColor"); it != j.end()) it->get_to(data.IconBGColor);
    read("RepeatCount", data.RepeatCount);
    read("AddDay", data.AddDay);
    read("NotiHour", data.NotiHour);
    read("NotiMinute", data.NotiMinute);
}

platform::INotifications* NotificationManager::Service() {
    return platform::HasServices() ? platform::Services().notifications : nullptr;
}

// Registration and scheduling both build the id here, so a reminder names the channel registered
// for its entry.
std::string NotificationManager::GetChannelID(int32_t id) {
    return fmt::format("Channel_{0}", id);
}

void NotificationManager::Load(std::function<void()> complete) {
    CancelAllNotification();
    complete();
}

void NotificationManager::LoadComplete() {
    auto& links = PlayerLinks::Get();
    // The texts overwrite their identifiers, so a second run would look up finished texts.
    for (NotificationData& data : m_notificationDatas) {
        if (links.GetLanguage) {
            data.Title = links.GetLanguage(data.Title);
            data.Desc = links.GetLanguage(data.Desc);
        }
    }
    if (auto* service = Service()) {
        // A reminder clicked while the game runs reports like one that started it.
        service->SetActivationHandler([](const std::string& intentData) {
            // The handler captures nothing and looks the manager up at each call, so it keeps no
            // pointer to this object.
            if (auto* self = NotificationManager::Instance()) self->ReportOpened(intentData);
        });
    }
    const std::string intentData = AppWasOpenFromNotification();
    if (!intentData.empty()) ReportOpened(intentData);
    for (const NotificationData& data : m_notificationDatas)
        if (data.Active) RegisterNotificationChannelAND(data);
    CheckPermissionStatus();
}

void NotificationManager::ReportOpened(const std::string& intentData) {
    spdlog::info("AppOpenNoti : {}", intentData);
    CallLink(PlayerLinks::Get().LogDesignEvent, "AppOpenNoti:" + intentData);
}

void NotificationManager::RegisterNotificationChannelAND(const NotificationData& info) {
    auto* service = Service();
    if (!service) return;
    service->RegisterChannel(
        {GetChannelID(info.ID), engine::EnumName(info.NotificationType), "Generic notifications", 4, true});
}

std::string NotificationManager::AppWasOpenFromNotification() {
    auto* service = Service();
    std::string intentData = service ? service->OpenedFrom() : std::string();
    if (intentData.empty()) spdlog::info("notificationIntentData is null");
    return intentData;
}

void NotificationManager::CheckPermissionStatus() {
    auto* users = UserDataManager::Instance();
    auto* service = Service();
    if (!users || !service || users->GetNotiPermissionAsked()) return;
    service->RequestPermission([](platform::NotificationPermission status) {
        spdlog::info("Noti PermissionStatus : {}", static_cast<int32_t>(status));
        // The answer may arrive later, so the user data is looked up again instead of captured. A
        // pending status stores nothing, which leaves the question open for the next start; a
        // final answer marks it as asked.
        auto* users = UserDataManager::Instance();
        if (!users || status == platform::NotificationPermission::RequestPending) return;
        users->SetNotiPermission(status == platform::NotificationPermission::Allowed);
        users->SetNotiPermissionAsked(true);
    });
}

bool NotificationManager::MaySchedule() const {
    auto* users = UserDataManager::Instance();
    return users && users->GetNoti() && users->GetNotiPermission();
}

void NotificationManager::OnApplicationPause(bool paused) {
    if (!paused) {
        CancelAllNotification();
        return;
    }
    auto& links = PlayerLinks::Get();
    if (!links.IsGameInitialized || links.IsGameInitialized()) SetNotification();
}

void NotificationManager::OnApplicationQuit() {
    auto& links = PlayerLinks::Get();
    if (links.IsGameInitialized && !links.IsGameInitialized()) return;
    SetNotification();
    // HandOver comes after SetNotification so that it finds the reminders just scheduled.
    if (auto* service = Service()) service->HandOver();
}

void NotificationManager::CancelAllNotification() {
    if (auto* service = Service()) service->CancelAll();
}

void NotificationManager::SetNotification() {
    // Cancelling comes before the permission test, so a run with reminders switched off still
    // clears older ones, and a pause followed by a quit leaves no duplicates.
    CancelAllNotification();
    if (!MaySchedule()) return;
    auto* users = UserDataManager::Instance();
    auto* vars = VariableManager::Instance();
    const int64_t now = NowClockValue();
    for (const NotificationData& data : m_notificationDatas) {
        if (!data.Active) continue;
        if (data.NotificationType == NotificationType::Refill) {
            if (!users || !vars) continue;
            const int64_t hearts = users->GetHeart();
            if (hearts >= vars->HeartMaxCount) continue;
            // The refill start plus one refill time per missing heart. With a maximum of 5, 2
            // hearts, 1200 seconds a heart and a start at 10000, the hearts are full at 13600; at
            // 10600 the delay is 3000.
            const int64_t fullAt =
                static_cast<int64_t>(users->GetHeartRefillStartTime()) +
                static_cast<int64_t>(vars->HeartRefillTime) * (vars->HeartMaxCount - hearts);
            const int64_t delay = fullAt - now;
            if (delay <= 60) continue;
            SendNotification(data, delay, 0);
            continue;
        }
        // Rounds down to local midnight: 200000 gives 172800. The second modulo keeps the
        // remainder positive for a clock value below zero, so -100 gives -86400 rather than 0.
        const int64_t today = now - ((now % kDay) + kDay) % kDay;
        int64_t target = today + static_cast<int64_t>(data.AddDay) * kDay + data.NotiHour * 3600LL +
                         data.NotiMinute * 60LL;
        int64_t delay = target - now;
        spdlog::info("Normal Noti Time {}", delay);
        // An exact hit counts as past. At 19:00 an entry for 18:00 with AddDay 0 has a delay of
        // -3600 and moves on to 82800, which is 23 hours ahead.
        if (delay <= 0) {
            target += kDay;
            delay = target - now;
            if (delay <= 0) continue;
        }
        // RepeatCount days from the first one, wherever that falls.
        SendNotification(data, delay, data.RepeatCount - 1);
    }
}

void NotificationManager::SendNotification(const NotificationData& data, int64_t timeDelayFromNow,
                                           int32_t repeatCount) {
    auto* service = Service();
    // A RepeatCount of 0, the default, arrives here as -1 and schedules nothing; 3 arrives as 2
    // and gives days 0, 1 and 2.
    if (!service || !MaySchedule() || repeatCount < 0) return;
    // Clock values are whole seconds, so the reminder lands on the second it names.
    const platform::UtcTime base =
        std::chrono::floor<std::chrono::seconds>(platform::Services().clock->Now().utc) +
        std::chrono::seconds(timeDelayFromNow);
    for (int32_t day = 0; day <= repeatCount; ++day) {
        platform::ScheduledNotification n;
        n.channelId = GetChannelID(data.ID);
        n.title = data.Title;
        n.text = data.Desc;
        n.smallIcon = data.SmallIcon;
        n.largeIcon = data.LargeIcon;
        n.intentData = data.Name;
        n.group = data.Name;
        n.color = HexColour(data.IconBGColor);
        n.fireTime = base + std::chrono::days(day);
        service->Schedule(n);
    }
}

// The lambda stands outside the class, so the member it binds has to be public.
static const bool kRegistered = engine::RegisterComponent<NotificationManager>(
    "NotificationManager",
    [](auto& t) { t.Field("m_notificationDatas", &NotificationManager::m_notificationDatas); });
