// Reminders: what is scheduled when the game goes to the background, the permission asked once, the
// return that cancels everything and the report of an opening from a reminder.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "player/NotificationManager.hpp"
#include "player/PlayerFixture.hpp"
#include "player/PlayerLinks.hpp"
#include "support/LogCapture.hpp"

namespace playertest {
namespace {

constexpr int32_t kOffset = 9 * 3600;
const year_month_day kToday = year{2024} / 3 / 5;

NotificationData Refill() {
    NotificationData d;
    d.ID = 0;
    d.NotificationType = NotificationType::Refill;
    d.Name = "Refill";
    d.Title = "Noti_Refill_Title";
    d.Desc = "Noti_Refill_Desc";
    return d;
}

NotificationData Evening(int32_t addDay, int32_t repeatCount) {
    NotificationData d;
    d.ID = 1;
    d.NotificationType = NotificationType::Vexa_PM06;
    d.Name = "PM06";
    d.Title = "Noti_PM06_Title";
    d.Desc = "Noti_PM06_Desc";
    d.NotiHour = 18;
    d.AddDay = addDay;
    d.RepeatCount = repeatCount;
    return d;
}

struct NotificationFixture : PlayerFixture {
    NotificationManager* notes = nullptr;
    std::vector<std::string> events;

    // Starts the game at local `hour`:00 today with `entries` configured.
    void Start(std::vector<NotificationData> entries, int hour = 12) {
        services.clock.Set(Utc(kToday, hour, 0, 0, kOffset), kOffset);
        Launch();
        PlayerLinks::Get().LogDesignEvent = [this](const std::string& name) { events.push_back(name); };
        notes = engine::GameObject::Create("Notifications")->AddComponent<NotificationManager>();
        notes->m_notificationDatas = std::move(entries);
        bool loaded = false;
        notes->Load([&] { loaded = true; });
        ASSERT_TRUE(loaded);
        notes->LoadComplete();
    }
    void Background() { rt->SetApplicationPaused(true); }
    void Return() { rt->SetApplicationPaused(false); }
    const std::vector<platform::ScheduledNotification>& Scheduled() const {
        return services.notifications.scheduled;
    }
    // Local wall-clock time of each scheduled reminder.
    std::vector<platform::UtcTime> LocalTimes() const {
        std::vector<platform::UtcTime> out;
        for (const auto& n : Scheduled()) out.push_back(n.fireTime + seconds{kOffset});
        return out;
    }
    static platform::UtcTime Local(year_month_day date, int h, int m) {
        return platform::UtcTime{sys_days{date} + hours{h} + minutes{m}};
    }
};

TEST_F(NotificationFixture, TheHeartReminderComesWhenTheStockIsFullAgain) {
    struct Case {
        int32_t hearts;
        int32_t startedSecondsAgo;
        std::optional<int64_t> dueIn;  // none: no heart reminder
    };
    const Case cases[] = {
        {2, 100, 600 * 3 - 100},  // three hearts to go, the first of them under way
        {5, 100, std::nullopt},   // full
        {4, 550, std::nullopt},   // due within a minute
        {4, 539, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.hearts << " hearts, started " << c.startedSecondsAgo << " s ago");
        Start({Refill()});
        users->SetHeart(c.hearts);
        users->SetHeartRefillStartTime(Now() - c.startedSecondsAgo);
        Background();
        if (!c.dueIn) {
            EXPECT_TRUE(Scheduled().empty());
            continue;
        }
        ASSERT_EQ(Scheduled().size(), 1u);
        const auto& n = Scheduled()[0];
        EXPECT_EQ(duration_cast<seconds>(n.fireTime - services.clock.Now().utc).count(), *c.dueIn);
        EXPECT_EQ(n.channelId, "Channel_0");
        EXPECT_EQ(n.intentData, "Refill");
        EXPECT_EQ(n.group, "Refill");
    }
}

TEST_F(NotificationFixture, TimeOfDayRemindersFallOnConsecutiveDays) {
    const year_month_day d1{sys_days{kToday} + days{1}}, d2{sys_days{kToday} + days{2}},
        d3{sys_days{kToday} + days{3}}, d4{sys_days{kToday} + days{4}};
    struct Case {
        int hour;  // when the game goes to the background
        int32_t addDay, repeatCount;
        std::vector<year_month_day> dates;  // each at 18:00
    };
    const std::vector<Case> cases = {
        {19, 0, 3, {d1, d2, d3}},                                // today's time has passed: from tomorrow
        {17, 0, 3, {kToday, d1, d2}}, {17, 2, 3, {d2, d3, d4}},  // two days ahead, then on the days after
        {19, 1, 2, {d1, d2}},         {17, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "at " << c.hour << ":00, AddDay " << c.addDay << ", RepeatCount " << c.repeatCount);
        Start({Evening(c.addDay, c.repeatCount)}, c.hour);
        Background();
        std::vector<platform::UtcTime> want;
        for (const auto& date : c.dates) want.push_back(Local(date, 18, 0));
        EXPECT_EQ(LocalTimes(), want);
        for (const auto& n : Scheduled()) EXPECT_EQ(n.channelId, "Channel_1");
    }
}

TEST_F(NotificationFixture, AReturnCancelsEverythingAndTheNextAbsenceSchedulesAfresh) {
    Start({Refill(), Evening(0, 3)}, 17);
    users->SetHeart(2);
    users->SetHeartRefillStartTime(Now());
    Background();
    EXPECT_EQ(Scheduled().size(), 4u);
    Return();
    EXPECT_TRUE(Scheduled().empty());
    Background();
    EXPECT_EQ(Scheduled().size(), 4u);  // not eight: each scheduling starts from nothing
    users->SetNoti(false);              // the player's switch cancels what is scheduled
    EXPECT_TRUE(Scheduled().empty());
    Return();
    Background();
    EXPECT_TRUE(Scheduled().empty());
}

TEST_F(NotificationFixture, ThePermissionIsAskedOnceAndItsAnswerIsKept) {
    // Allowed: reminders on this start and every later one, without asking again.
    Start({Evening(0, 3)}, 17);
    EXPECT_EQ(services.notifications.permissionRequests, 1);
    Background();
    EXPECT_EQ(Scheduled().size(), 3u);
    for (int relaunch = 0; relaunch < 2; ++relaunch) {
        Start({Evening(0, 3)}, 17);
        Background();
        EXPECT_EQ(Scheduled().size(), 3u) << "start " << relaunch + 2;
    }
    EXPECT_EQ(services.notifications.permissionRequests, 1);

    // A store left by an older build, whose request cleared NotiPermission: asked once more, then on.
    users->SetNotiPermission(false);
    services.prefs->DeleteKey("NotiPermissionAsked");
    Start({Evening(0, 3)}, 17);
    Background();
    EXPECT_EQ(Scheduled().size(), 3u);
    EXPECT_EQ(services.notifications.permissionRequests, 2);

    // Denied on a fresh device: nothing, now or later, and no second question.
    rt.reset();  // quit first, so nothing of this device reaches the next one's store
    services.prefs = platform::MakeMemoryPreferenceStore();
    services.Install();
    services.notifications = {};
    services.notifications.answer = platform::NotificationPermission::Denied;
    for (int start = 0; start < 2; ++start) {
        Start({Evening(0, 3)}, 17);
        Background();
        EXPECT_TRUE(Scheduled().empty());
    }
    EXPECT_EQ(services.notifications.permissionRequests, 1);
}

TEST_F(NotificationFixture, OpeningFromAReminderReportsItsName) {
    testbed::LogCapture log;
    services.notifications.openedFrom = "PM06";  // the game was started from the reminder
    Start({Refill(), Evening(0, 3)});
    EXPECT_GE(log.Find("AppOpenNoti : PM06"), 0);
    services.notifications.openedFrom.clear();
    services.notifications.Activate("Refill");  // one clicked while the game runs
    EXPECT_GE(log.Find("AppOpenNoti : Refill"), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"AppOpenNoti:PM06", "AppOpenNoti:Refill"}));

    events.clear();
    Start({Refill()});  // a start of its own reports nothing
    EXPECT_TRUE(events.empty());
}

TEST_F(NotificationFixture, ChannelsAreRegisteredForActiveEntries) {
    NotificationData off = Evening(0, 1);
    off.ID = 7;
    off.Active = false;
    Start({Refill(), Evening(0, 3), off});
    const auto& channels = services.notifications.channels;
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].id, "Channel_0");
    EXPECT_EQ(channels[0].name, "Refill");
    EXPECT_EQ(channels[1].id, "Channel_1");
    EXPECT_EQ(channels[1].name, "Vexa_PM06");
    EXPECT_EQ(channels[1].importance, 4);
    EXPECT_EQ(channels[1].description, "Generic notifications");
    Background();
    for (const auto& n : Scheduled()) EXPECT_NE(n.channelId, "Channel_7");
}

TEST_F(NotificationFixture, AtQuitTheRemindersStillToComeAreHandedOver) {
    Start({Evening(0, 3)}, 17);
    rt.reset();  // the application quits without going to the background first
    EXPECT_EQ(services.notifications.handOvers, 1);
    EXPECT_EQ(Scheduled().size(), 3u);

    Start({Evening(0, 3)}, 17);
    EXPECT_TRUE(Scheduled().empty());  // the next start cancels them all
    users->SetNoti(false);
    rt.reset();
    EXPECT_TRUE(Scheduled().empty());
}

}  // namespace
}  // namespace playertest
