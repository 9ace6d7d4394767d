// Captures what the game logs during a test, with the game time each line was written at.
#pragma once

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Runtime.hpp"

namespace testbed {

struct LogLine {
    std::string text;
    double gameTime;
    spdlog::level::level_enum level;
};

// The base class holds its mutex while it calls sink_it_, so the push_back below needs no lock of
// its own. Reading `lines` from outside takes no lock.
class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<LogLine> lines;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // A time of -1 marks a line logged while no runtime exists, such as during the set-up of a
        // fixture that declares its capture before its runtime.
        const double t = engine::Runtime::HasCurrent() ? engine::Runtime::Current().time().time : -1;
        lines.push_back({std::string(msg.payload.data(), msg.payload.size()), t, msg.level});
    }
    void flush_() override {}
};

class LogCapture {
public:
    // The old default logger is saved in the initialiser list, before the body replaces it, so the
    // destructor can put it back. Nested captures must therefore end in reverse order. Messages
    // below `level` are dropped by the logger and don't reach the sink.
    explicit LogCapture(spdlog::level::level_enum level = spdlog::level::debug)
        : m_previous(spdlog::default_logger()), m_sink(std::make_shared<CaptureSink>()) {
        auto logger = std::make_shared<spdlog::logger>("capture", m_sink);
        logger->set_level(level);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(m_previous); }

    const std::vector<LogLine>& Lines() const { return m_sink->lines; }
    // Index of the first line equal to `text` at or after `from`, or -1.
    int Find(const std::string& text, int from = 0) const {
        for (size_t i = static_cast<size_t>(std::max(from, 0)); i < m_sink->lines.size(); ++i)
            if (m_sink->lines[i].text == text) return static_cast<int>(i);
        return -1;
    }
    bool Contains(const std::string& fragment) const {
        return std::any_of(m_sink->lines.begin(), m_sink->lines.end(),
                           [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
    }
    // Gives the time of the first exact match. The answer -1 means either that no such line exists
    // or that it was logged without a runtime; Find tells the two apart.
    double TimeOf(const std::string& text) const {
        const int i = Find(text);
        return i < 0 ? -1 : m_sink->lines[static_cast<size_t>(i)].gameTime;
    }

private:
    std::shared_ptr<spdlog::logger> m_previous;
    std::shared_ptr<CaptureSink> m_sink;
};

}  // namespace testbed
