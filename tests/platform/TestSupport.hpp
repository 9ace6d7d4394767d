// Helpers shared by the platform tests: a scratch folder, environment changes undone at scope end,
// and a capture of everything the game logs.
#pragma once

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::testing {

// Owns one scratch folder: the constructor creates it and the destructor deletes it with its
// contents. Copying is deleted because a second owner would remove the folder while the first
// still uses it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vdd-platform-XXXXXX").string();
        // mkdtemp overwrites the six trailing X characters in place, so it needs a writable
        // buffer, and the pattern holds the real folder name only after this call.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempDir() {
        // The error_code overloads keep cleanup from throwing out of the destructor; a failed
        // removal is ignored.
        std::error_code ec;
        // A test may have taken permissions away from the folder. Owner access is added back
        // first, since removal has to list and modify it. Only the top folder is changed, not
        // nested ones.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the content is flushed before
    // the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Returns the bytes unchanged. A file that cannot be opened gives an empty string, the same result
// as an empty file.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets or unsets environment variables, restoring every one on destruction.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(std::initializer_list<std::pair<const char*, std::optional<std::string>>> values) {
        for (const auto& [name, value] : values) Set(name, value);
    }
    ~ScopedEnv() {
        // Undoing in reverse makes repeated changes to one name unwind to the value before the
        // first. If a variable is unset and then set to "1" and "2", the saved values are nullopt
        // and "1"; applying "1" and then nullopt leaves it unset.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) Apply(it->first, it->second);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void Set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = getenv(name.c_str());
        // The value is copied before Apply runs, because the pointer from getenv may not survive a
        // change to the variable. nullopt records that it was unset, which differs from set but
        // empty.
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        Apply(name, value);
    }

private:
    static void Apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Routes the default logger into memory for the scope, at trace level, then puts the old one back.
class LogCapture {
public:
    LogCapture() : m_previous(spdlog::default_logger()) {
        // The ring keeps the latest 1000 messages; older ones drop out of Lines, All and
        // CountAtLeast.
        m_sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(1000);
        auto logger = std::make_shared<spdlog::logger>("capture", m_sink);
        logger->set_level(spdlog::level::trace);
        logger->set_pattern("%l %v");
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const { return m_sink->last_formatted(); }
    std::string All() const {
        std::string all;
        // Formatted lines already end with a newline, so plain concatenation keeps them apart.
        for (const auto& line : Lines()) all += line;
        return all;
    }
    size_t CountAtLeast(spdlog::level::level_enum level) const {
        size_t n = 0;
        // Counts from the raw messages, whose levels compare by rising severity, so asking for
        // warn also counts error and critical.
        for (const auto& message : m_sink->last_raw()) n += message.level >= level ? 1 : 0;
        return n;
    }

private:
    std::shared_ptr<spdlog::logger> m_previous;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_sink;
};

}  // namespace platform::testing
