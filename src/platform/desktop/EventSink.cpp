/*
 * Keeps events twice: as lines in a local file that rotates by size, and in batches meant for the
 * server. Record stamps an event, writes its line and adds it to the open batch; Seal turns the
 * batch into an outbox file once it is full or old enough. Update settles the finished request and
 * sends the oldest file next, one at a time. Nothing is sent before SetEndpoint has given an
 * address. There is no locking, so all calls belong on one thread.
 */
#include "platform/desktop/EventSink.hpp"

#include <openssl/evp.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Services.hpp"

namespace platform {
namespace fs = std::filesystem;

namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int64_t UtcMillis() {
    if (HasServices() && Services().clock) return Services().clock->Now().utc.time_since_epoch().count();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string B64(const std::string& text) {
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

EventSink::EventSink(std::string folder, EventSinkOptions options, std::function<double()> now,
                     IWebRequests* web)
    : m_folder(std::move(folder)),
      m_options(options),
      m_now(now ? std::move(now) : SteadySeconds),
      m_web(web) {
    std::error_code ec;
    fs::create_directories(fs::path(m_folder) / "outbox", ec);
    // Sending reads from outbox files, so without a writable folder Record writes no line and Seal
    // discards the batch.
    m_writable = !ec && !m_folder.empty();
    if (!m_writable) spdlog::warn("analytics: {} cannot be written; events are not kept on disk", m_folder);
    m_batchOpened = m_now();
}

EventSink::~EventSink() {
    // What was not sent waits in the outbox for the next run.
    Seal();
}

void EventSink::SetEndpoint(const std::string& address, const std::string& gameCode,
                            const std::string& userId) {
    m_address = address;
    m_gameCode = gameCode;
    m_userId = userId;
}

std::string EventSink::EventFile() const {
    return (fs::path(m_folder) / "events.jsonl").string();
}

std::string EventSink::OutboxFolder() const {
    return (fs::path(m_folder) / "outbox").string();
}

// Asked for at each use, so services set up after construction are still found.
IWebRequests* EventSink::Web() const {
    if (m_web) return m_web;
    return HasServices() ? Services().web : nullptr;
}

void EventSink::Record(nlohmann::json event) {
    event["seq"] = ++m_seq;
    event["at"] = UtcMillis();
    // Replaces invalid UTF-8, which would make a plain dump throw.
    const std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (m_writable) {
        std::error_code ec;
        const auto size = fs::file_size(EventFile(), ec);
        // The + 1 is the newline. With a limit of 1000 and a file of 950 bytes, a 49-byte line
        // still fits and a 50-byte line rotates first. A missing file sets `ec` and needs no
        // rotation.
        if (!ec && size + line.size() + 1 > m_options.rotateBytes) Rotate();
        std::ofstream out(EventFile(), std::ios::app | std::ios::binary);
        out << line << '\n';
    }
    // The age of a batch counts from its first event, not from the last Seal.
    if (m_batch.empty()) m_batchOpened = m_now();
    m_batch.push_back(std::move(event));
    m_batchBytes += line.size() + 1;
    if (m_batch.size() >= m_options.batchMaxEvents || m_batchBytes >= m_options.batchMaxBytes) Seal();
}

void EventSink::Rotate() {
    std::error_code ec;
    const fs::path dir(m_folder);
    auto name = [&](int i) {
        return dir / (i == 0 ? "events.jsonl" : "events." + std::to_string(i) + ".jsonl");
    };
    fs::remove(name(m_options.keepRotated), ec);
    // Runs from the oldest down so that no file is overwritten before it has moved. With
    // keepRotated = 2, events.2 is removed, events.1 becomes events.2, and events.jsonl becomes
    // events.1.
    for (int i = m_options.keepRotated - 1; i >= 0; --i) fs::rename(name(i), name(i + 1), ec);
    if (m_options.keepRotated <= 0) fs::remove(name(0), ec);
}

std::vector<std::string> EventSink::Outbox() const {
    std::vector<std::string> names;
    std::error_code ec;
    // Half-written files end in ".part" and are passed over. A folder that cannot be read gives an
    // empty list.
    for (fs::directory_iterator it(OutboxFolder(), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

size_t EventSink::PendingBatches() const {
    return Outbox().size();
}

void EventSink::Seal() {
    if (m_batch.empty()) return;
    const std::string text = m_batch.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    m_batch = nlohmann::json::array();
    m_batchBytes = 0;
    if (!m_writable) return;
    // UTC time first so that names sort oldest first across runs; the counter orders one millisecond.
    char name[64];
    // Zero padding makes text order equal number order, as in 1700000000000-000007.json.
    std::snprintf(name, sizeof name, "%013lld-%06d.json", static_cast<long long>(UtcMillis()), ++m_sealed);
    const fs::path tmp = fs::path(OutboxFolder()) / (std::string(name) + ".part");
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) return;
    }
    std::error_code ec;
    fs::rename(tmp, fs::path(OutboxFolder()) / name, ec);
    m_outboxMayHold = true;
    // The cap: the oldest batches give way (the event file still has them).
    auto names = Outbox();
    for (size_t i = 0; names.size() - i > m_options.maxPendingBatches; ++i) {
        // The file in flight is spared: its answer is still to come, and Update decides its fate.
        if (names[i] == m_inFlightFile) continue;
        fs::remove(fs::path(OutboxFolder()) / names[i], ec);
        spdlog::warn("analytics: the outbox is full; batch {} dropped unsent", names[i]);
    }
}

void EventSink::StartSend() {
    IWebRequests* web = Web();
    // m_outboxMayHold saves listing the folder on each Update; Seal sets it again when a file is
    // added.
    if (m_address.empty() || !web || m_inFlight || !m_outboxMayHold || m_now() < m_nextTry) return;
    const auto names = Outbox();
    if (names.empty()) {
        m_outboxMayHold = false;
        return;
    }
    // The name doubles as the batch ID, so a retry carries the same ID as the first attempt.
    m_inFlightFile = names.front();
    const std::string events = ReadAll(fs::path(OutboxFolder()) / m_inFlightFile);
    m_inFlight = web->PostForm(m_address + "sendEvents", {{"gameCode", B64(m_gameCode)},
                                                          {"userID", B64(m_userId)},
                                                          {"batchID", B64(m_inFlightFile)},
                                                          {"events", B64(events)}});
}

void EventSink::Update() {
    if (!m_batch.empty() && m_now() - m_batchOpened >= m_options.batchSeconds) Seal();
    if (m_inFlight && m_inFlight->IsDone()) {
        const auto request = std::move(m_inFlight);
        m_inFlight = nullptr;
        std::error_code ec;
        // A batch the server refuses as malformed would be refused for ever: it goes too.
        const bool refused = request->result == WebResult::ProtocolError && request->responseCode == 400;
        // Success alone is not enough: the body must be exactly "1". Other outcomes keep the file
        // for a retry.
        if ((request->result == WebResult::Success && request->text == "1") || refused) {
            if (refused) spdlog::warn("analytics: the server refused batch {}", m_inFlightFile);
            fs::remove(fs::path(OutboxFolder()) / m_inFlightFile, ec);
            m_backoff = 0;
            m_nextTry = 0;
        } else {
            // With retrySeconds = 10 and a maximum of 60, the pauses are 10, 20, 40, 60, 60. An
            // accepted or refused batch resets them.
            m_backoff =
                m_backoff == 0 ? m_options.retrySeconds : std::min(m_backoff * 2, m_options.maxRetrySeconds);
            m_nextTry = m_now() + m_backoff;
        }
        m_inFlightFile.clear();
    }
    // Comes last so that a batch just sealed, or the one after a finished request, goes out in the
    // same call.
    StartSend();
}

// Seals the open batch and lifts any retry pause, then drives Update and the web client itself
// until the time is up. A request still open at that point keeps its file in the outbox.
void EventSink::Flush(double seconds) {
    Seal();
    m_nextTry = 0;
    const double until = m_now() + seconds;
    IWebRequests* web = Web();
    while (web && !m_address.empty()) {
        Update();
        if (!m_inFlight) break;  // all taken, or the server failed once: the rest waits for next run
        if (m_now() >= until) break;
        web->Poll();
        if (!m_inFlight->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace platform
