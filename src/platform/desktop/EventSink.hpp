// The desktop's measurement sink: every analytics and attribution event as one JSON line in a file
// of the state folder, and the same events sent in batches to the game services' /sendEvents.
//
// The event file is `events.jsonl`; past `rotateBytes` it becomes `events.1.jsonl` (and that one
// `events.2.jsonl`, ...), keeping `keepRotated` old files. Events also gather into an open batch,
// sealed when it is full or `batchSeconds` old; a sealed batch is a file of the `outbox` folder
// (a JSON array, named so that names sort oldest first) until the server has taken it, so a batch
// survives a crash or a run without a server and goes out on a later run. At most
// `maxPendingBatches` wait there: the oldest go first when there are more. One batch is in flight at a
// time; a failure waits `retrySeconds`, doubling up to `maxRetrySeconds`. Without an endpoint nothing
// is sent and the outbox only fills up to its cap. Every call returns at once except Flush, which is
// for the end of the run. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/WebRequest.hpp"

namespace platform {

struct EventSinkOptions {
    size_t rotateBytes = 4u << 20;
    int keepRotated = 2;
    size_t batchMaxEvents = 200;
    size_t batchMaxBytes = 24u << 10;  // the server takes 32 KiB of events a request
    double batchSeconds = 10;
    size_t maxPendingBatches = 64;
    double retrySeconds = 15;
    double maxRetrySeconds = 600;
};

class EventSink {
public:
    // `folder` is created when missing; an unwritable folder keeps the events in memory batches only.
    // `now` gives seconds on a steady clock (tests step it); `web` none: Services().web when sending.
    explicit EventSink(std::string folder, EventSinkOptions options = {},
                       std::function<double()> now = nullptr, IWebRequests* web = nullptr);
    ~EventSink();
    EventSink(const EventSink&) = delete;
    EventSink& operator=(const EventSink&) = delete;

    // Where batches go: `address` + "sendEvents", as `gameCode` for `userId`; an empty address sends
    // nothing.
    void SetEndpoint(const std::string& address, const std::string& gameCode, const std::string& userId);
    // Adds "seq" (order in this run) and "at" (UTC milliseconds) and keeps the event.
    void Record(nlohmann::json event);
    // Seals a batch that is due, finishes a send that is done, starts the next one.
    void Update();
    // Seals the open batch and sends what waits until all is taken or `seconds` have passed, polling
    // the web requests itself (the frame loop no longer does).
    void Flush(double seconds);

    std::string EventFile() const;
    std::string OutboxFolder() const;
    size_t PendingBatches() const;
    bool Sending() const { return m_inFlight != nullptr; }

private:
    void Seal();
    void StartSend();
    void Rotate();
    std::vector<std::string> Outbox() const;
    IWebRequests* Web() const;

    std::string m_folder;
    EventSinkOptions m_options;
    std::function<double()> m_now;
    IWebRequests* m_web;
    bool m_writable = false;
    std::string m_address, m_gameCode, m_userId;
    int64_t m_seq = 0;
    nlohmann::json m_batch = nlohmann::json::array();
    size_t m_batchBytes = 0;
    double m_batchOpened = 0;
    int m_sealed = 0;  // batches sealed in this run, for unique names
    std::shared_ptr<WebRequest> m_inFlight;
    std::string m_inFlightFile;
    bool m_outboxMayHold = true;  // so an idle frame does not list the folder
    double m_nextTry = 0;
    double m_backoff = 0;
};

class IAnalytics;
class IAttribution;
// The desktop kits over one sink. The analytics reads its remote configuration from the services'
// /remoteconfig at Start and keeps the last good answer in `configFolder`/remoteconfig.json: with
// no answer (the server away, or slower than `remoteWaitSeconds`) the cached one is used, so
// start-up does not wait for nothing; with neither, the configuration never becomes ready. `web`
// none: Services().web.
std::unique_ptr<IAnalytics> MakeDesktopAnalytics(std::shared_ptr<EventSink> sink, std::string configFolder,
                                                 double remoteWaitSeconds = 2.0,
                                                 std::function<double()> now = nullptr,
                                                 IWebRequests* web = nullptr);
std::unique_ptr<IAttribution> MakeDesktopAttribution(std::shared_ptr<EventSink> sink);

}  // namespace platform
