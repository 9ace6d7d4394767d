// Reminders on a real session bus: a private dbus-daemon and a notification server of the test's own
// (notification_server.py) stand in for the desktop. The server clicks every reminder it is shown.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "player/NotificationManager.hpp"
#include "player/PlayerFixture.hpp"
#include "player/PlayerLinks.hpp"

// Runs the real desktop notification path end to end against a private message bus, with the game
// itself on fake services and a fake clock. SetUp starts the bus daemon, publishes its address in
// the environment, then starts the server that inherits it, and finally builds the desktop
// notifier. Start puts that notifier in place of the fake one before the manager loads. The fake
// clock decides when a reminder is due, while PumpUntil waits in real time for messages to cross
// between processes. What the server was shown comes back through a file of JSON lines, and its
// click comes back as a logged event and a raised window.
extern char** environ;

namespace playertest {
namespace {

namespace fs = std::filesystem;

// Tries `program` in each directory of PATH in turn. The search position is clamped to the length,
// so the last entry, which has no colon after it, is still tried: for "/bin" the end is 4 and the
// next start is 5, past the size, which ends the loop. An unset PATH counts as one empty entry,
// which leaves the bare name, looked up in the working directory.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// A child process, stopped when this goes.
class Child {
public:
    // Starts `argv`; with `out`, its standard output goes to the pipe read through it and its errors
    // nowhere.
    bool Start(const std::vector<std::string>& argv, int* out = nullptr) {
        // The pointers borrow the strings of `argv`, which outlive the spawn call; the closing
        // null is the end mark that posix_spawnp needs.
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        int fds[2] = {-1, -1};
        if (out && pipe(fds) != 0) return false;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        if (out) {
            posix_spawn_file_actions_adddup2(&files, fds[1], 1);
            posix_spawn_file_actions_addclose(&files, fds[0]);
            posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);  // the daemon's chatter
        }
        // The child gets the environment as it is at this moment, so a variable it must see has to
        // be set before Start is called.
        const int rc = posix_spawnp(&m_pid, args[0], &files, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        if (out) {
            // With the parent's write end closed, a reader gets end of file once the child is gone
            // instead of waiting forever.
            close(fds[1]);
            *out = fds[0];
        }
        // Zero marks that there is nothing to stop, so the destructor does not signal a process
        // that was not started.
        if (rc != 0) m_pid = 0;
        return rc == 0;
    }
    ~Child() {
        if (m_pid <= 0) return;
        // The wait after the signal reaps the child, so no zombie stays behind and the process has
        // ended when the destructor returns.
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }

private:
    pid_t m_pid = 0;
};

// Returns the reminders shown so far, in the order written. A line that does not parse, such as
// one still being written, is passed over without an exception, and so is the server's "ready"
// line. A missing file gives an empty list.
std::vector<nlohmann::json> Records(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (auto j = nlohmann::json::parse(line, nullptr, false); !j.is_discarded() && !j.contains("ready"))
            out.push_back(j);
    return out;
}

struct NotificationBusTest : PlayerFixture {
    // Members are destroyed in reverse, so the server stops before the bus it is connected to;
    // both outlive TearDown.
    Child daemon, server;
    fs::path dir;
    std::string record;
    std::unique_ptr<platform::INotifications> desktop;
    bool inBackground = false;
    int raised = 0;
    std::vector<std::string> events;
    std::optional<std::string> oldAddress;
    bool busSet = false;

    void SetUp() override {
        if (!OnPath("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
        // The process id keeps test processes running side by side out of each other's folder.
        dir = fs::temp_directory_path() / ("vdd-bus-" + std::to_string(getpid()));
        fs::create_directories(dir);
        record = (dir / "shown.jsonl").string();

        int out = -1;
        ASSERT_TRUE(daemon.Start({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, &out));
        std::string address;
        // Read byte by byte up to the newline: the daemon keeps running with its output open, so
        // reading to the end of file would block.
        char c = 0;
        while (read(out, &c, 1) == 1 && c != '\n') address += c;
        close(out);
        ASSERT_FALSE(address.empty()) << "dbus-daemon printed no address";
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) oldAddress = old;
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        busSet = true;

        const std::string script =
            (fs::path(testbed::Services::AssetDir()).parent_path() / "tests/player/notification_server.py")
                .string();
        ASSERT_TRUE(server.Start({"/usr/bin/python3", script, record}));
        // The record file's appearance is the sign that the server is up; the deadline turns a
        // server that fails to start into a failed assertion rather than a hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!fs::exists(record) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(record)) << "the notification server did not start (python3-dbus, python3-gi)";

        platform::DesktopNotificationOptions options;
        options.iconPath = "/opt/vdd/icon.svg";
        options.gamePath = "/opt/vdd/vexa-dorrin-dorrin";
        options.inBackground = [this] { return inBackground; };
        options.raiseWindow = [this] { ++raised; };
        options.clock = &services.clock;
        options.systemdRun = options.systemctl = "true";  // never the machine's own service manager
        desktop = platform::MakeDesktopNotifications(std::move(options));
    }
    // Also runs when SetUp skipped or failed halfway, hence the checks on `dir` and `busSet`. The
    // runtime goes first because the installed services hold a plain pointer to `desktop`, which
    // has to stay valid while the game quits.
    void TearDown() override {
        rt.reset();
        desktop.reset();
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
        if (!busSet) return;
        if (oldAddress)
            setenv("DBUS_SESSION_BUS_ADDRESS", oldAddress->c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // Launches the game, then swaps the notifier in a copy of the current services, so the fake
    // clock and store stay as they are. The swap, the event hook and the entries all have to be in
    // place before Load and LoadComplete run.
    void Start(std::vector<NotificationData> entries) {
        Launch();
        platform::PlatformServices s = platform::Services();
        s.notifications = desktop.get();
        platform::InstallServices(s);
        PlayerLinks::Get().LogDesignEvent = [this](const std::string& name) { events.push_back(name); };
        auto* notes = engine::GameObject::Create("Notifications")->AddComponent<NotificationManager>();
        notes->m_notificationDatas = std::move(entries);
        notes->Load([] {});
        notes->LoadComplete();
    }
    // Frames until `done` or `limit`.
    template <class Done>
    void PumpUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        // Real time, since the fake clock stands still here. A condition that stays false uses up
        // the whole limit, which is how the test gives an unwanted reminder time to show.
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < until) {
            desktop->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

TEST_F(NotificationBusTest, ADueReminderReachesTheDesktopAndItsClickReportsTheOpening) {
    const int32_t offset = 9 * 3600;
    // 17:00 local at nine hours east is 08:00 UTC, an hour before the reminder's 18:00.
    services.clock.Set(Utc(year{2024} / 3 / 5, 17, 0, 0, offset), offset);
    NotificationData evening;
    evening.ID = 1;
    evening.NotificationType = NotificationType::Vexa_PM06;
    evening.Name = "PM06";
    evening.Title = "Fruit break time!";
    evening.Desc = "The fruits are waiting; beat $HOME's best?";
    evening.NotiHour = 18;
    evening.RepeatCount = 3;
    Start({evening});
    rt->SetApplicationPaused(true);  // unfocused: the window is still in sight

    // Now 18:01 local, so today's reminder is a minute overdue and the window in sight is what
    // holds it back.
    services.clock.Advance(std::chrono::minutes(61));
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(Records(record).empty()) << "a reminder showed while the window was in sight";

    inBackground = true;  // minimised
    // The event follows the server's click, so by the time it arrives the reminder has already
    // been recorded.
    PumpUntil([&] { return !events.empty(); });
    const auto shown = Records(record);
    ASSERT_EQ(shown.size(), 1u);  // today's; tomorrow's is not due
    EXPECT_EQ(shown[0]["app_name"], "Vexa Dorrin Dorrin");
    EXPECT_EQ(shown[0]["app_icon"], "/opt/vdd/icon.svg");
    EXPECT_EQ(shown[0]["summary"], "Fruit break time!");
    EXPECT_EQ(shown[0]["body"], "The fruits are waiting; beat $HOME's best?");
    EXPECT_EQ(shown[0]["actions"], (nlohmann::json{"default", "Open"}));
    EXPECT_EQ(shown[0]["hints"]["urgency"], 1);
    EXPECT_EQ(shown[0]["hints"]["category"], "x-vexa-dorrin-dorrin.vexa_pm06");
    EXPECT_EQ(events, (std::vector<std::string>{"AppOpenNoti:PM06"}));
    EXPECT_EQ(raised, 1);

    // Back in the game: the reminders still to come are gone.
    inBackground = false;
    // The return cancels the two reminders left of the three. A day later it is 18:01 again, when
    // tomorrow's would have been due, yet the count stays at one.
    rt->SetApplicationPaused(false);
    services.clock.Advance(std::chrono::hours(24));
    inBackground = true;
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(Records(record).size(), 1u);
}

}  // namespace
}  // namespace playertest
