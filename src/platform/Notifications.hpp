// The local-notification service: channels, the one-time permission request, notifications
// scheduled for a time to come, cancelling them all, and the notification the player opened the game
// from.
//
// Rules:
// - A scheduled notification is shown at its fire time only while the game is in the background
//   (on the desktop: its window is minimised or hidden); one that falls due while the game is in
//   front waits, and the game's return cancels it with everything else.
// - Activating a shown notification (or starting the game from one) hands its intent data to the
//   activation handler once; the desktop also raises the game's window.
// - CancelAll removes every scheduled notification of the game and closes the ones on show; the
//   first CancelAll of a run also cancels what an earlier run handed over at quit.
// - HandOver, at quit: what is still to come outlives the game where the desktop allows it.
// - Nothing is sent to a server. Main thread only; nothing here throws.
//
// The game reaches the service as platform::Services().notifications; none installed: nothing is
// ever scheduled and the permission is never given.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.hpp"

namespace platform {

// One channel: its id names it to the service; its importance follows the mobile scale (0 to 5,
// 4 = high) and decides the desktop urgency.
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int32_t importance = 4;
    bool vibration = true;
};

struct ScheduledNotification {
    std::string channelId;
    std::string title;
    std::string text;
    std::string smallIcon;  // icon names; empty: the game's own
    std::string largeIcon;
    std::string intentData;  // reported when the player opens the game from it
    std::string group;
    std::string color;  // accent colour, "#RRGGBB"
    UtcTime fireTime{};
};

// The mobile services' answer numbers, logged as they are.
enum class NotificationPermission : int32_t {
    NotRequested = 0,
    Allowed = 1,
    Denied = 2,
    DeniedDontAskAgain = 3,
    RequestPending = 4
};

// How a channel shows on the desktop: freedesktop urgency (0 low, 1 normal, 2 critical) and a
// vendor category named after the channel ("x-vexa-dorrin-dorrin.refill").
struct DesktopNotificationStyle {
    int32_t urgency = 1;
    std::string category;
};
DesktopNotificationStyle StyleForChannel(const NotificationChannel& channel);

class INotifications {
public:
    virtual ~INotifications() = default;
    // Registering a channel id again replaces it.
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // `done(answer)`, possibly at once.
    virtual void RequestPermission(std::function<void(NotificationPermission)> done) = 0;
    virtual void Schedule(const ScheduledNotification& notification) = 0;
    virtual void CancelAll() = 0;
    // The intent data of the notification that started the game; "" when it was not started from one.
    virtual std::string OpenedFrom() const = 0;
    virtual void SetActivationHandler(std::function<void(const std::string& intentData)> handler) = 0;
    // Once a frame: shows what fell due, delivers activations. Never waits.
    virtual void Update() {}
    virtual void HandOver() {}
};

// The desktop service: in-process reminders through the session bus's notification service while
// the game runs, transient timers of the user's service manager for what is left at quit.
struct DesktopNotificationOptions {
    std::string appName = "Vexa Dorrin Dorrin";
    std::string iconPath;    // the game's icon (absolute path)
    std::string gamePath;    // the program a handed-over reminder starts, with --notification NAME
    std::string openedFrom;  // --notification NAME given to this run
    std::function<bool()> inBackground;  // the window is minimised or hidden
    std::function<void()> raiseWindow;
    const IClock* clock = nullptr;
    // The programs run at quit and at the first cancel; found on PATH unless given with a folder.
    std::string systemdRun = "systemd-run";
    std::string systemctl = "systemctl";
    std::string notifySend = "notify-send";
};
std::unique_ptr<INotifications> MakeDesktopNotifications(DesktopNotificationOptions options);

// The systemd-run argument vector that hands one reminder to the user's service manager (without
// the program name). `unit` names the transient timer.
std::vector<std::string> HandOverArguments(const DesktopNotificationOptions& options,
                                           const ScheduledNotification& notification,
                                           const NotificationChannel* channel, const std::string& unit);
// The timers every run hands over start with this name.
inline constexpr const char* kReminderUnitPrefix = "vexa-dorrin-dorrin-reminder-";

// Records what the game asked for; the test drives activations and the permission's answer.
struct FakeNotifications final : INotifications {
    std::vector<NotificationChannel> channels;
    std::vector<ScheduledNotification> scheduled;
    NotificationPermission answer = NotificationPermission::Allowed;
    std::string openedFrom;
    int permissionRequests = 0;
    int cancels = 0;
    int handOvers = 0;
    std::function<void(const std::string&)> handler;

    void RegisterChannel(const NotificationChannel& channel) override;
    void RequestPermission(std::function<void(NotificationPermission)> done) override {
        ++permissionRequests;
        if (done) done(answer);
    }
    void Schedule(const ScheduledNotification& notification) override { scheduled.push_back(notification); }
    void CancelAll() override {
        ++cancels;
        scheduled.clear();
    }
    std::string OpenedFrom() const override { return openedFrom; }
    void SetActivationHandler(std::function<void(const std::string&)> h) override { handler = std::move(h); }
    void HandOver() override { ++handOvers; }
    // The player clicks a shown notification.
    void Activate(const std::string& intentData) {
        if (handler) handler(intentData);
    }
};

}  // namespace platform
