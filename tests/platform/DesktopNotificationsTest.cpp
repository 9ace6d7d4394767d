// Reminders handed to the user's service manager at quit, checked against fake systemd-run,
// systemctl, notify-send and game programs that record their arguments. A recorded timer command is
// then run as the service manager would run it, so the whole way from the timer to the game is seen.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Notifications.hpp"
#include "platform/TestSupport.hpp"

extern char** environ;

namespace platform {
namespace {

using namespace std::chrono;
using testing::ReadFile;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteFile;

// Every argument NUL-terminated into $FAKE_DIR/<name>.<call number>; exits with $FAKE_<NAME>_EXIT.
// notify-send also prints $FAKE_ACTION, as the real one prints the action the player chose.
std::string Recorder(const std::string& name, const std::string& exitVariable, bool printsAction) {
    return "#!/bin/sh\n"
           "n=$(ls \"$FAKE_DIR\" | grep -c '^" +
           name +
           "\\.')\n"
           "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$FAKE_DIR/" +
           name + ".$n\"\n" + (printsAction ? "printf '%s\\n' \"$FAKE_ACTION\"\n" : "") + "exit ${" +
           exitVariable + ":-0}\n";
}

std::vector<std::string> Split(const std::string& recorded) {
    std::vector<std::string> out;
    std::string current;
    for (char c : recorded) {
        if (c == '\0') {
            out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return out;
}

int RunCommand(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct HandOverTest : ::testing::Test {
    TempDir fakes, calls;
    FakeClock clock{UtcTime{sys_days{year{2024} / 3 / 5} + hours{12}}, 9 * 3600};
    ScopedEnv env;

    void SetUp() override {
        struct Fake {
            const char* name;
            const char* exitVariable;
            bool printsAction;
        };
        for (const Fake& f :
             {Fake{"systemd-run", "FAKE_SYSTEMD_RUN_EXIT", false},
              Fake{"systemctl", "FAKE_SYSTEMCTL_EXIT", false}, Fake{"notify-send", "FAKE_NOTIFY_EXIT", true},
              Fake{"vexa-dorrin-dorrin", "FAKE_GAME_EXIT", false}}) {
            const std::string path = fakes / f.name;
            WriteFile(path, Recorder(f.name, f.exitVariable, f.printsAction));
            chmod(path.c_str(), 0755);
        }
        env.Set("PATH", fakes.Path().string() + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"));
        env.Set("FAKE_DIR", calls.Path().string());
        env.Set("DISPLAY", ":42");
        env.Set("WAYLAND_DISPLAY", std::nullopt);
    }

    DesktopNotificationOptions Options() const {
        DesktopNotificationOptions o;
        o.iconPath = "/opt/vdd/icon.svg";
        o.gamePath = fakes / "vexa-dorrin-dorrin";
        o.clock = &clock;
        return o;
    }
    ScheduledNotification At(seconds fromNow, std::string title, std::string text, std::string intent) const {
        ScheduledNotification n;
        n.channelId = "Channel_0";
        n.title = std::move(title);
        n.text = std::move(text);
        n.intentData = std::move(intent);
        n.fireTime = clock.Now().utc + fromNow;
        return n;
    }
    // The arguments of each call of `program`, in order.
    std::vector<std::vector<std::string>> Calls(const std::string& program) const {
        std::vector<std::vector<std::string>> out;
        for (int i = 0; std::filesystem::exists(calls / (program + "." + std::to_string(i))); ++i)
            out.push_back(Split(ReadFile(calls / (program + "." + std::to_string(i)))));
        return out;
    }
    static bool Has(const std::vector<std::string>& args, const std::string& arg) {
        return std::find(args.begin(), args.end(), arg) != args.end();
    }
};

TEST_F(HandOverTest, RemindersStillToComeBecomeTimersWhoseClickStartsTheGameWithTheirName) {
    auto service = MakeDesktopNotifications(Options());
    service->RegisterChannel({"Channel_0", "Refill", "Generic notifications", 4, true});
    service->CancelAll();  // the start: the timers of an earlier run go
    service->CancelAll();  // a return to the game: the service manager is not asked again
    ASSERT_EQ(Calls("systemctl").size(), 1u);
    EXPECT_EQ(Calls("systemctl")[0],
              (std::vector<std::string>{"--user", "--quiet", "stop", "vexa-dorrin-dorrin-reminder-*.timer",
                                        "vexa-dorrin-dorrin-reminder-*.service"}));

    // Texts that a shell or the service manager would take apart if they were ever parsed.
    const std::string title = "-Hearts $HOME `id`; rm -rf ~";
    const std::string text = "a 'quoted' \"text\" ${PATH} $(id)";
    service->Schedule(At(seconds{-1}, "gone", "already due", "Past"));
    service->Schedule(At(seconds{1700}, title, text, "Refill"));
    service->HandOver();

    const auto runs = Calls("systemd-run");
    ASSERT_EQ(runs.size(), 1u);  // the reminder that is past stays behind
    const std::vector<std::string>& args = runs[0];
    EXPECT_TRUE(Has(args, "--user"));
    EXPECT_TRUE(Has(args, "--on-calendar=2024-03-05 12:28:20 UTC"));
    EXPECT_TRUE(Has(args, "--setenv=DISPLAY"));
    EXPECT_FALSE(Has(args, "--setenv=WAYLAND_DISPLAY"));
    EXPECT_TRUE(std::any_of(args.begin(), args.end(), [](const std::string& a) {
        return a.rfind("--unit=vexa-dorrin-dorrin-reminder-", 0) == 0;
    }));
    auto dashes = std::find(args.begin(), args.end(), "--");
    ASSERT_NE(dashes, args.end());

    // The timer fires: its command runs as the service manager runs it, which expands $NAME and
    // ${NAME} and turns "$$" into "$"; every "$" handed over must therefore come doubled.
    std::vector<std::string> command;
    for (auto it = dashes + 1; it != args.end(); ++it) {
        std::string plain;
        for (size_t i = 0; i < it->size(); ++i) {
            plain += (*it)[i];
            if ((*it)[i] != '$') continue;
            ASSERT_TRUE(i + 1 < it->size() && (*it)[i + 1] == '$') << "a bare $ in " << *it;
            ++i;
        }
        command.push_back(plain);
    }
    struct Case {
        const char* action;  // what the player did with the notification
        bool gameStarts;
    };
    for (const Case& c : {Case{"default", true}, Case{"", false}}) {
        SCOPED_TRACE(std::string("action \"") + c.action + "\"");
        std::filesystem::remove_all(calls.Path());
        std::filesystem::create_directories(calls.Path());
        env.Set("FAKE_ACTION", std::string(c.action));
        EXPECT_EQ(RunCommand(command), 0);
        ASSERT_EQ(Calls("notify-send").size(), 1u);
        EXPECT_EQ(Calls("notify-send")[0],
                  (std::vector<std::string>{"--app-name=Vexa Dorrin Dorrin", "--icon=/opt/vdd/icon.svg",
                                            "--urgency=normal", "--category=x-vexa-dorrin-dorrin.refill",
                                            "--action=default=Open", "--", title, text}));
        if (c.gameStarts) {
            ASSERT_EQ(Calls("vexa-dorrin-dorrin").size(), 1u);
            EXPECT_EQ(Calls("vexa-dorrin-dorrin")[0], (std::vector<std::string>{"--notification", "Refill"}));
        } else {
            EXPECT_TRUE(Calls("vexa-dorrin-dorrin").empty());
        }
    }
}

TEST_F(HandOverTest, WithoutAUserServiceManagerTheLogSaysSoOnce) {
    struct Case {
        const char* name;
        bool cancelFails;
        bool runFails;
        std::string systemdRun;
        size_t runs;  // systemd-run calls made for two reminders
    };
    const Case cases[] = {
        {"the start's cancel fails", true, true, "systemd-run", 0},
        {"the first timer fails", false, true, "systemd-run", 1},
        {"systemd-run is not installed", false, false, "/nonexistent/systemd-run", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(calls.Path());
        std::filesystem::create_directories(calls.Path());
        env.Set("FAKE_SYSTEMCTL_EXIT", std::string(c.cancelFails ? "1" : "0"));
        env.Set("FAKE_SYSTEMD_RUN_EXIT", std::string(c.runFails ? "1" : "0"));
        testing::LogCapture log;
        DesktopNotificationOptions options = Options();
        options.systemdRun = c.systemdRun;
        auto service = MakeDesktopNotifications(options);
        service->CancelAll();
        service->Schedule(At(hours{1}, "a", "b", "PM06"));
        service->Schedule(At(hours{25}, "a", "b", "PM06"));
        service->HandOver();
        EXPECT_EQ(Calls("systemd-run").size(), c.runs);
        const auto lines = log.Lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) {
                                    return l.find("no user service manager") != std::string::npos;
                                }),
                  1);
    }
}

}  // namespace
}  // namespace platform
