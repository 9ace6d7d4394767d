// Reminders on the desktop. While the game runs they wait in the process and are shown through the
// session bus's notification service (libnotify) once due and the window is out of sight. At quit
// the ones still to come become transient timers of the user's service manager, each running
// notify-send with an "Open" action that starts the game again with --notification NAME; the next
// run stops them all. Every program is started from an argument vector, never through a shell of
// ours; the one shell the timer runs has a fixed script and gets every text as an argument.
#include <fcntl.h>
#include <fmt/format.h>
#include <libnotify/notify.h>
#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/Notifications.hpp"

// POSIX leaves this declaration to the program. Children must inherit the environment: systemd-run
// takes the value of each --setenv=NAME option from its own.
extern char** environ;

namespace platform {
namespace {

// The exit status of `argv` (program first), its output discarded; -1 when it could not run.
int RunProgram(const std::vector<std::string>& argv) {
    // The array holds pointers into the strings of `argv`, which must therefore stay unchanged
    // until the spawn; the closing null marks the end of the list.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Searches PATH for a bare program name, and returns the error number instead of setting
    // errno.
    const int rc = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return -1;
    int status = 0;
    // Blocks until the child ends, which also reaps it. A signal may interrupt the wait, so EINTR
    // means try again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The service manager expands $NAME and ${NAME} in a command's arguments; "$$" is a plain "$".
std::string EscapeForServiceManager(const std::string& text) {
    // For example, "only $5" becomes "only $$5", which the manager turns back into "only $5".
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '$') out += '$';
    }
    return out;
}

// Splits the time into a calendar day and the rest of that day. For 1700000000 seconds the day
// starts at 1699920000, leaving 80000 seconds, so the text is "2023-11-14 22:13:20 UTC". Fractions
// of a second are cut off.
std::string CalendarUtc(UtcTime t) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(t);
    const auto day = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{seconds - day};
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} UTC", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       time.hours().count(), time.minutes().count(), time.seconds().count());
}

// Out-of-range numbers fall to the nearest end: -1 gives "low", 5 gives "critical", and 1 alone
// gives "normal".
const char* UrgencyName(int32_t urgency) {
    return urgency <= 0 ? "low" : urgency >= 2 ? "critical" : "normal";
}

// Runs the notification and, when its "Open" action was chosen, starts the game from it. $1 is the
// game, $2 the notification's name, the rest the notify-send command.
constexpr const char* kReminderScript =
    "game=$1; name=$2; shift 2; [ \"$(\"$@\")\" = default ] || exit 0; "
    "if [ -n \"$name\" ]; then exec \"$game\" --notification \"$name\"; fi; exec \"$game\"";

// The result can be empty when the options name no icon either; both callers check for that and
// then pass no icon.
std::string IconFor(const DesktopNotificationOptions& options, const ScheduledNotification& n) {
    if (!n.largeIcon.empty()) return n.largeIcon;
    if (!n.smallIcon.empty()) return n.smallIcon;
    return options.iconPath;
}

// A reminder waits in m_pending until Update posts it or HandOver empties the list; a posted one
// lives in m_shown until it is closed or forgotten. The libnotify callbacks arrive from the main
// context that Update runs, so Update has to be called regularly even when nothing is pending.
class DesktopNotifications final : public INotifications {
public:
    explicit DesktopNotifications(DesktopNotificationOptions options) : m_options(std::move(options)) {}
    // Detaches from reminders still on screen but leaves them visible. Nothing is handed over
    // here, so HandOver has to run before destruction.
    ~DesktopNotifications() override {
        ForgetShown(false);
        if (m_ready) notify_uninit();
    }

    // A second registration with the same id replaces the first. Channels are looked up when a
    // reminder is posted or handed over, so one registered after Schedule still counts.
    void RegisterChannel(const NotificationChannel& channel) override { m_channels[channel.id] = channel; }
    // The desktop asks nobody: the player's own switch is the only gate.
    void RequestPermission(std::function<void(NotificationPermission)> done) override {
        if (done) done(NotificationPermission::Allowed);
    }
    void Schedule(const ScheduledNotification& notification) override { m_pending.push_back(notification); }
    void CancelAll() override {
        m_pending.clear();
        ForgetShown(true);
        // The timers of an earlier run need stopping once: this run creates its own in HandOver,
        // at quit. Later calls thus start no further systemctl process.
        if (!m_cancelledEarlier) {
            m_cancelledEarlier = true;
            CancelHandedOver();
        }
    }
    std::string OpenedFrom() const override { return m_options.openedFrom; }
    void SetActivationHandler(std::function<void(const std::string&)> handler) override {
        m_handler = std::move(handler);
    }

    // Handles at most 64 events a call, without blocking, so a flood of answers cannot hold up the
    // caller. This comes before the early returns because closes and actions must be served with
    // no reminder waiting too.
    void Update() override {
        // libnotify answers (actions, closes) arrive through the default main context.
        for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
        if (m_pending.empty() || !m_options.clock) return;
        // Reminders that fall due while the window is in sight stay pending and are posted once it
        // is in the background. Without the callback none is posted.
        if (!m_options.inBackground || !m_options.inBackground()) return;
        const UtcTime now = m_options.clock->Now().utc;
        std::vector<ScheduledNotification> due;
        // Due reminders leave the list before any is posted, so each gets one attempt, whether or
        // not showing it succeeds.
        std::erase_if(m_pending, [&](const ScheduledNotification& n) {
            if (n.fireTime > now) return false;
            due.push_back(n);
            return true;
        });
        for (const ScheduledNotification& n : due) Post(n);
    }

    void HandOver() override {
        if (m_pending.empty() || !m_options.clock) return;
        const UtcTime now = m_options.clock->Now().utc;
        int handed = 0, index = 0;
        for (const ScheduledNotification& n : m_pending) {
            // Reminders already due get no timer and go with the clear below.
            if (n.fireTime <= now || m_noServiceManager) continue;
            // The shared prefix is what lets the next run find these units by pattern; process id
            // and index keep the names apart, as in prefix4711-0 and prefix4711-1.
            const std::string unit = fmt::format("{}{}-{}", kReminderUnitPrefix, getpid(), index++);
            auto it = m_channels.find(n.channelId);
            std::vector<std::string> argv{m_options.systemdRun};
            for (std::string& a :
                 HandOverArguments(m_options, n, it == m_channels.end() ? nullptr : &it->second, unit))
                argv.push_back(std::move(a));
            // The first failure is taken to mean that no manager runs, so the rest are not tried;
            // timers already set remain.
            if (RunProgram(argv) != 0) {
                NoServiceManager();
                break;
            }
            ++handed;
        }
        // Emptied in the failure case too, so a second call cannot set the same timers twice.
        m_pending.clear();
        if (handed > 0)
            spdlog::info("notifications: {} reminders handed to the user's service manager", handed);
    }

private:
    // The data pointer behind the libnotify callbacks. It holds one reference to the notification,
    // released by OnClosed or ForgetShown.
    struct Shown {
        DesktopNotifications* owner = nullptr;
        NotifyNotification* notification = nullptr;
        std::string intentData;
    };

    // Stays set for the life of the object: the message is logged once, and HandOver then skips
    // the manager.
    void NoServiceManager() {
        if (m_noServiceManager) return;
        m_noServiceManager = true;
        spdlog::info(
            "notifications: no user service manager runs; reminders are shown only while the game runs");
    }

    void CancelHandedOver() {
        const std::string pattern = std::string(kReminderUnitPrefix) + "*";
        // Stopping the timers covers reminders still to come; stopping the services ends a
        // notify-send that is still waiting for its answer. No shell is involved, so systemctl
        // itself matches the "*".
        if (RunProgram({m_options.systemctl, "--user", "--quiet", "stop", pattern + ".timer",
                        pattern + ".service"}) != 0)
            NoServiceManager();
    }

    // Connects at the first reminder that needs it and remembers the outcome: after a failure,
    // later reminders are dropped without another attempt or warning.
    bool EnsureInit() {
        if (m_initTried) return m_ready;
        m_initTried = true;
        m_ready = notify_init(m_options.appName.c_str());
        if (!m_ready) spdlog::warn("notifications: the desktop notification service could not be reached");
        return m_ready;
    }

    void Post(const ScheduledNotification& n) {
        if (!EnsureInit()) return;
        const std::string icon = IconFor(m_options, n);
        NotifyNotification* note =
            notify_notification_new(n.title.c_str(), n.text.c_str(), icon.empty() ? nullptr : icon.c_str());
        auto it = m_channels.find(n.channelId);
        const DesktopNotificationStyle style = StyleForChannel(
            it == m_channels.end() ? NotificationChannel{n.channelId, n.channelId, "", 4, true} : it->second);
        notify_notification_set_urgency(note, static_cast<NotifyUrgency>(style.urgency));
        notify_notification_set_category(note, style.category.c_str());
        // Allocated on its own because libnotify keeps the raw pointer: growth of m_shown moves
        // the unique_ptr, not the object. No free function is passed below, since m_shown owns it.
        auto shown = std::make_unique<Shown>(Shown{this, note, n.intentData});
        notify_notification_add_action(note, "default", "Open", &DesktopNotifications::OnAction, shown.get(),
                                       nullptr);
        g_signal_connect(note, "closed", G_CALLBACK(&DesktopNotifications::OnClosed), shown.get());
        GError* error = nullptr;
        if (!notify_notification_show(note, &error)) {
            if (!m_showFailed)
                spdlog::warn("notifications: could not show a reminder: {}", error ? error->message : "");
            m_showFailed = true;
            if (error) g_error_free(error);
            // Disconnect before `shown` is freed at the return, or a late "closed" signal would
            // use a dead pointer.
            g_signal_handlers_disconnect_by_data(note, shown.get());
            g_object_unref(note);
            return;
        }
        m_shown.push_back(std::move(shown));
    }

    static void OnAction(NotifyNotification*, char*, gpointer data) {
        auto* shown = static_cast<Shown*>(data);
        DesktopNotifications* self = shown->owner;
        // Copied before the calls out: a handler that calls CancelAll frees `shown`.
        const std::string intent = shown->intentData;
        if (self->m_options.raiseWindow) self->m_options.raiseWindow();
        if (self->m_handler) self->m_handler(intent);
    }

    static void OnClosed(NotifyNotification* note, gpointer data) {
        auto* shown = static_cast<Shown*>(data);
        DesktopNotifications* self = shown->owner;
        g_signal_handlers_disconnect_by_data(note, shown);
        // Erasing the entry frees `shown`, so `self` was read before, and the reference is
        // released while the entry still exists.
        std::erase_if(self->m_shown, [&](const std::unique_ptr<Shown>& s) {
            if (s.get() != shown) return false;
            g_object_unref(note);
            return true;
        });
    }

    // Disconnecting comes first, so the signal of a close requested here cannot reach OnClosed
    // after the entry is gone.
    void ForgetShown(bool close) {
        for (auto& s : m_shown) {
            g_signal_handlers_disconnect_by_data(s->notification, s.get());
            if (close) notify_notification_close(s->notification, nullptr);
            g_object_unref(s->notification);
        }
        m_shown.clear();
    }

    DesktopNotificationOptions m_options;
    std::map<std::string, NotificationChannel> m_channels;
    std::vector<ScheduledNotification> m_pending;
    std::vector<std::unique_ptr<Shown>> m_shown;
    std::function<void(const std::string&)> m_handler;
    bool m_initTried = false;
    bool m_ready = false;
    bool m_showFailed = false;
    bool m_cancelledEarlier = false;
    bool m_noServiceManager = false;
};

}  // namespace

// Builds what follows the program name: the timer's options, "--", then the command to run when it
// fires. AccuracySec is set because timers may otherwise fire up to a minute late, and --collect
// unloads the unit even after a failed run.
std::vector<std::string> HandOverArguments(const DesktopNotificationOptions& options,
                                           const ScheduledNotification& n, const NotificationChannel* channel,
                                           const std::string& unit) {
    const DesktopNotificationStyle style =
        StyleForChannel(channel ? *channel : NotificationChannel{n.channelId, n.channelId, "", 4, true});
    std::vector<std::string> args{"--user",
                                  "--quiet",
                                  "--collect",
                                  "--unit=" + unit,
                                  "--description=" + options.appName + " reminder",
                                  "--on-calendar=" + CalendarUtc(n.fireTime),
                                  "--timer-property=AccuracySec=1s"};
    // The notification and the game it starts need the session this run belongs to.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"})
        if (const char* value = std::getenv(name); value && *value)
            args.push_back(std::string("--setenv=") + name);
    args.push_back("--");
    std::vector<std::string> command;
    // The word after the script becomes $0, so the game is $1 and the intent data $2. Without a
    // game path there is nothing to open, and notify-send runs directly with no action.
    if (!options.gamePath.empty()) {
        command = {"/bin/sh",        "-c",        kReminderScript, "vexa-dorrin-dorrin-reminder",
                   options.gamePath, n.intentData};
    }
    command.push_back(options.notifySend);
    command.push_back("--app-name=" + options.appName);
    const std::string icon = IconFor(options, n);
    if (!icon.empty()) command.push_back("--icon=" + icon);
    command.push_back(std::string("--urgency=") + UrgencyName(style.urgency));
    command.push_back("--category=" + style.category);
    // With an action, notify-send waits and prints the chosen name, which the script compares with
    // "default".
    if (!options.gamePath.empty()) command.push_back("--action=default=Open");
    command.push_back("--");  // a title that starts with '-' is still a title
    command.push_back(n.title);
    command.push_back(n.text);
    // Escapes the script as well: its own $1 and $@ must reach the shell unexpanded.
    for (const std::string& c : command) args.push_back(EscapeForServiceManager(c));
    return args;
}

std::unique_ptr<INotifications> MakeDesktopNotifications(DesktopNotificationOptions options) {
    return std::make_unique<DesktopNotifications>(std::move(options));
}

}  // namespace platform
