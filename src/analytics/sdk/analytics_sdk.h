// analytics/sdk/analytics_sdk: the game's own analytics SDK. The game hands it progression
// events (a status and one or two texts); it writes each one as a line to a local event log in
// the data folder and, when a collector address is set, sends them in batches to that collector
// over HTTP(S).
//
// Files, in <data folder>/analytics/:
//   events.jsonl     every event, one line each (analytics/sdk/progression_event.h); at
//                    kEventLogMaxBytes it moves to events.1.jsonl (replacing the one before), so
//                    the log never takes more than twice that on disk
//   outbox.jsonl     only with a collector: events it has not taken yet (analytics/sdk/outbox_file.h)
//
// The collector: off unless an address is given, first match wins:
//   1. the --analytics URL command-line flag (setCollectorUrlOverride),
//   2. the environment variable HOUSEBOUND_ANALYTICS_URL,
//   3. Settings::collectorUrl (tests).
// Only http and https addresses are used. Each batch is one POST of
//   {"events":[<event>,<event>,...]}          (Content-Type: application/json)
// with up to Settings::batchSize events, oldest first; any 2xx answer means "taken". Any other
// outcome (no server, an error status, a redirect, a time-out) keeps the batch and tries again
// after Settings::retryFirstSeconds, doubling up to retryMaxSeconds; events that arrive
// meanwhile wait in the outbox. One warning when the collector first fails, one info line when
// it takes events again.
//
// Bounds: the outbox keeps at most Settings::maxQueuedEvents; past that the oldest are dropped,
// with one warning until the collector takes events again. A corrupt outbox (lines that are not
// events, a last line cut by a crash, more events than the bound) loses only those lines: one
// warning, the rest are kept and sent, and the file is written anew.
//
// Threads: the game calls AddProgressionEvent on its main thread and it only puts the event in
// a list; a writer thread does every file step and a sender thread every request, so no frame
// ever waits on the disk or the network. Quitting waits for the writer (the local files) only;
// a request in flight is cancelled. Depends on analytics/sdk/outbox_file, engine net, app and log.
#pragma once

#include "analytics/sdk/outbox_file.h"
#include "analytics/sdk/progression_event.h"

#include "engine/scene/module.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace analyticssdk {

inline constexpr const char* kCollectorEnvironmentVariable = "HOUSEBOUND_ANALYTICS_URL";
inline constexpr size_t kEventLogMaxBytes = 1024 * 1024;

// Set by the command line before the game starts; empty means "no override".
void setCollectorUrlOverride(std::string url);

class Sdk : public hb::Module {
public:
    struct Settings {
        std::string folder;            // empty: <data folder>/analytics
        std::string collectorUrl;      // used when neither the flag nor the environment gives one
        size_t maxQueuedEvents = 1000; // outbox bound (events)
        size_t batchSize = 50;         // events per request
        int requestTimeoutMs = 5000;   // bound on one request, connecting included
        double retryFirstSeconds = 5;  // wait after the first failed request
        double retryMaxSeconds = 300;  // longest wait between tries
        size_t eventLogMaxBytes = kEventLogMaxBytes;
    };

    struct Status {
        size_t logged = 0;    // events written to the event log
        size_t queued = 0;    // events in the outbox
        size_t delivered = 0; // events the collector took
        size_t dropped = 0;   // events dropped at the bound
        size_t failedRequests = 0;
        bool requestInFlight = false;
    };

    Sdk() = default;
    ~Sdk() override;
    Sdk(const Sdk&) = delete;
    Sdk& operator=(const Sdk&) = delete;

    // The running game's SDK (one per engine).
    static Sdk& get();

    // Replaces the settings; only before Initialize.
    void configure(Settings s);
    // Starts the SDK: settles the files and the collector, and starts its threads. Once.
    void Initialize();
    bool initialized() const { return started_; }

    // Reports one progression event. Never waits. A text that is empty or longer than
    // kMaxProgressionText is refused with a warning. Events reported before Initialize wait
    // for it (up to maxQueuedEvents, the oldest dropped first).
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression01);
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                             const std::string& progression02);

    // For the quit and for tests, never for a frame: wait (at most CAP) until every event
    // reported so far is in the local files, or also taken by the collector. True when it was.
    bool waitUntilWritten(std::chrono::milliseconds cap);
    bool waitUntilDelivered(std::chrono::milliseconds cap);

    Status status() const;
    const std::string& eventLogPath() const { return logPath_; }
    const std::string& outboxPath() const { return outboxPath_; }
    // The collector in use ("" when off).
    const std::string& collectorUrl() const { return collector_; }

    void quitting() override;

private:
    void add(ProgressionStatus status, std::vector<std::string> texts);
    std::string chooseCollector() const;

    // Writer thread.
    void writerLoop();
    void loadOutbox();
    bool makeFolder();
    void writeEvents(std::deque<ProgressionEvent> batch);
    void writeEventLog(const std::deque<ProgressionEvent>& batch);
    void keepInOutbox(std::deque<ProgressionEvent> batch);
    // Sender thread.
    void senderLoop();
    bool sendBatch(const std::vector<ProgressionEvent>& batch);
    void takeOutDelivered(const std::vector<ProgressionEvent>& batch);
    void noteFailedRequest(const std::string& error, size_t events);
    // Writes the outbox file from OUTBOX; the caller holds fileMutex_.
    void rewriteOutboxFile(const std::deque<ProgressionEvent>& outbox);

    Settings settings_;
    std::string folder_, logPath_, outboxPath_, collector_;
    bool started_ = false;

    // mutex_ guards everything below it that both threads or the main thread touch; it is held
    // only for list work, never across a file step or a request. fileMutex_ keeps the outbox
    // file in step with outbox_: taken before mutex_ when both are needed.
    mutable std::mutex mutex_;
    std::mutex fileMutex_;
    std::condition_variable writerWake_, senderWake_, progress_;
    std::deque<ProgressionEvent> inbox_;  // reported, not yet written
    std::deque<ProgressionEvent> outbox_; // written, not yet taken by the collector
    size_t reported_ = 0, written_ = 0;
    size_t outboxRewrites_ = 0; // sent events taken out of outbox_ but not yet out of the file
    bool outboxLoaded_ = false;
    bool stopping_ = false;
    std::atomic<bool> cancelRequest_{false};
    std::chrono::steady_clock::time_point nextTry_{};
    double retryWait_ = 0;
    bool collectorFailing_ = false;
    bool boundWarned_ = false;
    bool earlyBoundWarned_ = false;
    bool folderFailing_ = false, logFailing_ = false, outboxFailing_ = false;
    size_t logBytes_ = 0;
    Status status_;

    std::thread writer_, sender_;
};

} // namespace analyticssdk
