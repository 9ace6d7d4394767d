// The game's one logger: coloured lines on stderr and the same lines in the state folder's log file.
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/Log.hpp"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Enough for a few sessions of history; a file that grew past it starts over.
constexpr std::uintmax_t kMaxLogBytes = 1 << 20;
constexpr const char* kLogFileName = "vexa-dorrin-dorrin.log";

// spdlog::level::from_string answers "off" for a word it does not know, which would silence the
// game over a typo; look the word up ourselves.
std::optional<spdlog::level::level_enum> ParseLevel(const std::string& text) {
    static constexpr std::array<std::pair<const char*, spdlog::level::level_enum>, 9> kLevels{{
        {"trace", spdlog::level::trace},
        {"debug", spdlog::level::debug},
        {"info", spdlog::level::info},
        {"warn", spdlog::level::warn},
        {"warning", spdlog::level::warn},
        {"error", spdlog::level::err},
        {"err", spdlog::level::err},
        {"critical", spdlog::level::critical},
        {"off", spdlog::level::off},
    }};
    for (const auto& [name, level] : kLevels) {
        if (text == name) return level;
    }
    return std::nullopt;
}

}  // namespace

void InitLogging(const std::string& level, const std::string& stateDir) {
    std::vector<spdlog::sink_ptr> sinks;
    sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());

    std::string fileProblem;
    if (!stateDir.empty()) {
        fs::path file = fs::path(stateDir) / kLogFileName;
        std::error_code ec;
        fs::create_directories(stateDir, ec);
        auto size = fs::file_size(file, ec);
        bool truncate = !ec && size > kMaxLogBytes;
        try {
            sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), truncate));
        } catch (const spdlog::spdlog_ex& e) {
            fileProblem = e.what();
        }
    }

    auto logger = std::make_shared<spdlog::logger>("vdd", sinks.begin(), sinks.end());
    logger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%^%l%$] %v");
    auto parsed = level.empty() ? std::optional(spdlog::level::info) : ParseLevel(level);
    logger->set_level(parsed.value_or(spdlog::level::info));
    // Lines reach the file as they are written, so a crash leaves the lines that led to it.
    logger->flush_on(spdlog::level::trace);
    spdlog::set_default_logger(logger);

    if (!parsed) spdlog::warn("Log: unknown level '{}'; using info", level);
    if (!fileProblem.empty()) spdlog::warn("Log: no log file in {}: {}", stateDir, fileProblem);
}

}  // namespace platform
