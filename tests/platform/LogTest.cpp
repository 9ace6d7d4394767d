/*
 * Checks InitLogging through spdlog's process-wide default logger and the log file in a scratch
 * state folder. Since a call replaces that global logger, the fixture saves the old one first and
 * restores it after the test. The tests read the file straight after logging, without a flush of
 * their own, so they also depend on each line reaching the file at once.
 */
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <string>

#include "platform/Log.hpp"
#include "platform/TestSupport.hpp"

namespace platform {
namespace {

using testing::ReadFile;
using testing::TempDir;

// InitLogging replaces the default logger; put the test runner's back afterwards.
class PlatformLog : public ::testing::Test {
protected:
    // The destructor body runs before the members go, so the logger under test is no longer the
    // default one by the time m_dir is destroyed.
    ~PlatformLog() override { spdlog::set_default_logger(m_previous); }

    std::string LogFile() const { return m_dir / "state/vexa-dorrin-dorrin.log"; }

    std::shared_ptr<spdlog::logger> m_previous = spdlog::default_logger();
    TempDir m_dir;
};

TEST_F(PlatformLog, LinesAtOrAboveTheLevelReachTheFile) {
    InitLogging("warn", m_dir / "state");
    spdlog::info("below-the-level");
    spdlog::warn("at-the-level {}", 1);
    spdlog::error("above-the-level");
    std::string text = ReadFile(LogFile());
    EXPECT_EQ(text.find("below-the-level"), std::string::npos);
    EXPECT_NE(text.find("at-the-level 1"), std::string::npos);
    EXPECT_NE(text.find("above-the-level"), std::string::npos);
}

TEST_F(PlatformLog, LevelWords) {
    struct Case {
        const char* word;
        spdlog::level::level_enum level;
    };
    // A word that names no level, such as "loud", must end at info rather than fail or silence the
    // log.
    const Case cases[] = {
        {"trace", spdlog::level::trace}, {"debug", spdlog::level::debug},
        {"info", spdlog::level::info},   {"warn", spdlog::level::warn},
        {"error", spdlog::level::err},   {"critical", spdlog::level::critical},
        {"off", spdlog::level::off},     {"", spdlog::level::info},
        {"loud", spdlog::level::info},
    };
    for (const auto& c : cases) {
        InitLogging(c.word, "");
        EXPECT_EQ(spdlog::default_logger()->level(), c.level) << '"' << c.word << '"';
    }
}

TEST_F(PlatformLog, AnUnknownLevelIsReportedAndInfoIsUsed) {
    InitLogging("verbose", m_dir / "state");
    spdlog::info("still-logged");
    std::string text = ReadFile(LogFile());
    EXPECT_NE(text.find("verbose"), std::string::npos) << text;
    EXPECT_NE(text.find("still-logged"), std::string::npos) << text;
}

TEST_F(PlatformLog, AppendsToASmallFileAndStartsOverWhenItGrewTooLarge) {
    testing::WriteFile(LogFile(), "earlier session\n");
    InitLogging("info", m_dir / "state");
    spdlog::info("second session");
    std::string text = ReadFile(LogFile());
    EXPECT_NE(text.find("earlier session"), std::string::npos);
    EXPECT_NE(text.find("second session"), std::string::npos);

    // 2 << 20 is 2,097,152 bytes, against the 16 bytes of the small file above. A size under 1024
    // afterwards proves that the old content is gone and was not merely appended to.
    testing::WriteFile(LogFile(), std::string(2 << 20, 'x'));
    InitLogging("info", m_dir / "state");
    spdlog::info("fresh start");
    EXPECT_LT(std::filesystem::file_size(LogFile()), 1024u);
    EXPECT_NE(ReadFile(LogFile()).find("fresh start"), std::string::npos);
}

TEST_F(PlatformLog, AnUnusableStateFolderStillLogsToTheConsole) {
    // A regular file takes the folder's name, so no log file can be opened below it. The one sink
    // that remains is the console.
    testing::WriteFile(m_dir / "state", "a file where the folder should be");
    InitLogging("info", m_dir / "state");
    ASSERT_NE(spdlog::default_logger(), nullptr);
    EXPECT_EQ(spdlog::default_logger()->sinks().size(), 1u);
    spdlog::info("does not throw");
}

}  // namespace
}  // namespace platform
