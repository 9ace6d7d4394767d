// Local notifications: the reminders the player gets while the game is in the background, once the
// hearts are full again and at fixed times of day.
//
// The entries come from the start scene; their Title and Desc are text identifiers until
// LoadComplete replaces them by the localised texts. Everything goes through the installed
// notification service (platform::Services().notifications; none: nothing is scheduled).
//
// Rules:
// - Scheduled reminders exist only while the game is away: Load, every return to the game and
//   every new scheduling cancel them all. The game schedules when it goes to the background after
//   start-up has finished, and once more at quit so the service can hand them over.
// - Nothing is scheduled while the player's switch (Noti) is off or the one-time permission
//   request was answered no (NotiPermission keeps the answer; the request is made once per device).
// - A heart reminder due within a minute and a time-of-day entry that is past even one day later
//   are skipped. A time-of-day entry gives RepeatCount reminders on consecutive days, the first
//   AddDay days ahead (or the next day, when today's time has passed).
// - Opening the game from a reminder is logged ("AppOpenNoti : NAME") and sent as the design event
//   "AppOpenNoti:NAME", whether it started the game or brought it back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/base/SceneSingleton.hpp"
#include "engine/Math.hpp"
#include "platform/Notifications.hpp"

enum class NotificationType : int32_t { None = 0, Refill = 1, Vexa_PM06 = 2 };

VDD_ENUM_NAMES(NotificationType, {{"None", NotificationType::None},
                                  {"Refill", NotificationType::Refill},
                                  {"Vexa_PM06", NotificationType::Vexa_PM06}});

struct NotificationData {
    bool Active = true;
    int32_t ID = 0;
    ::NotificationType NotificationType = ::NotificationType::None;
    std::string Name;
    std::string Title;  // text identifiers until LoadComplete
    std::string Desc;
    std::string SmallIcon;
    std::string LargeIcon;
    engine::Color IconBGColor = engine::Color::white();
    int32_t RepeatCount = 0;
    int32_t AddDay = 0;
    int32_t NotiHour = 0;
    int32_t NotiMinute = 0;
};

class NotificationManager : public SceneSingleton<NotificationManager> {
public:
    void Load(std::function<void()> complete) override;
    void LoadComplete() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void CancelAllNotification();
    void SetNotification();
    // Schedules `data` at now + `timeDelayFromNow` seconds and on the `repeatCount` days after.
    void SendNotification(const NotificationData& data, int64_t timeDelayFromNow, int32_t repeatCount);
    void RegisterNotificationChannelAND(const NotificationData& info);
    // The intent data of the notification that started the game; "" (and a log line) when none.
    std::string AppWasOpenFromNotification();
    void CheckPermissionStatus();
    static std::string GetChannelID(int32_t id);

    const std::vector<NotificationData>& GetNotificationDatas() const { return m_notificationDatas; }
    std::vector<NotificationData> m_notificationDatas;  // scene setting

private:
    static platform::INotifications* Service();
    void ReportOpened(const std::string& intentData);
    bool MaySchedule() const;
};
