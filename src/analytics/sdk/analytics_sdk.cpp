/*
 * Records progression events on disk and, when a collector address is set, delivers them over
 * HTTP. The main thread only appends to inbox_; the writer thread moves events from there to the
 * event log and the outbox, and the sender thread posts the front of the outbox in batches and
 * removes what was accepted. mutex_ guards the shared queues and counters, while fileMutex_ keeps
 * the outbox file in step with its list; where both are needed, fileMutex_ is taken first.
 * Settings, paths and the collector address are fixed before the threads start, so the threads
 * read them without a lock.
 */
#include "analytics/sdk/analytics_sdk.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/net/http.h"
#include "engine/scene/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unordered_set>

namespace analyticssdk {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string& collectorOverride() {
    static std::string url;
    return url;
}

bool httpAddress(const std::string& url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

// Negative waits become 0 and the rest is rounded to the nearest millisecond: 1.25 s gives 1250
// ms.
std::chrono::milliseconds millis(double seconds) {
    return std::chrono::milliseconds(std::llround(std::max(0.0, seconds) * 1000));
}

} // namespace

void setCollectorUrlOverride(std::string url) {
    collectorOverride() = std::move(url);
}

Sdk& Sdk::get() {
    return hb::engine().module<Sdk>();
}

Sdk::~Sdk() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that a thread which has just tested its wait condition cannot miss
        // the wake-up and sleep on, which would make the joins below hang.
        stopping_ = true;
    }
    // Lets a request in progress end early, so the join of the sender need not wait for the full
    // request timeout.
    cancelRequest_ = true;
    writerWake_.notify_all();
    senderWake_.notify_all();
    // The writer finishes what was reported before it stops; the sender gives up its request.
    if (writer_.joinable()) writer_.join();
    if (sender_.joinable()) sender_.join();
}

void Sdk::configure(Settings s) {
    // The worker threads read settings_ without a lock, so it must not change once they run.
    if (started_) {
        hb::logWarning("Analytics: the SDK has started; its settings can no longer change");
        return;
    }
    settings_ = std::move(s);
}

// The first source that is not empty decides, in the order command line, environment, settings. A
// bad address from that source does not fall through to the next one: the result is empty, and
// with it no sender thread is started and no outbox is used.
std::string Sdk::chooseCollector() const {
    std::string url = collectorOverride();
    std::string source = "--analytics";
    if (url.empty()) {
        const char* env = std::getenv(kCollectorEnvironmentVariable);
        url = env ? env : "";
        source = kCollectorEnvironmentVariable;
    }
    if (url.empty()) {
        url = settings_.collectorUrl;
        source = "the SDK settings";
    }
    if (url.empty()) return {};
    if (!httpAddress(url)) {
        hb::logWarning(
            "Analytics: the collector address from {} is not http or https ({}); events stay local", source,
            hb::httpLogSafeUrl(url));
        return {};
    }
    return url;
}

void Sdk::Initialize() {
    if (started_) {
        hb::logWarning("Analytics: the SDK was initialized twice; the second call does nothing");
        return;
    }
    folder_ = settings_.folder.empty() ? hb::Application::dataDir() + "/analytics" : settings_.folder;
    logPath_ = folder_ + "/events.jsonl";
    outboxPath_ = folder_ + "/outbox.jsonl";
    collector_ = chooseCollector();
    // Both need at least 1. A queue limit of 0 would empty the outbox after every append, and a
    // batch size of 0 would make the sender post empty batches without end.
    settings_.maxQueuedEvents = std::max<size_t>(settings_.maxQueuedEvents, 1);
    settings_.batchSize = std::max<size_t>(settings_.batchSize, 1);
    retryWait_ = settings_.retryFirstSeconds;
    if (collector_.empty())
        hb::logInfo("Analytics: events go to {} (no collector)", logPath_);
    else
        hb::logInfo("Analytics: events go to {} and to the collector {}", logPath_,
                    hb::httpLogSafeUrl(collector_));
    // Everything the threads read has been set by this point; keep new settings above the two
    // thread starts.
    started_ = true;
    writer_ = std::thread([this] { writerLoop(); });
    if (!collector_.empty()) sender_ = std::thread([this] { senderLoop(); });
}

// Reporting (main thread) -------------------------------------------------------------------------

void Sdk::AddProgressionEvent(ProgressionStatus status, const std::string& progression01) {
    add(status, {progression01});
}

void Sdk::AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                              const std::string& progression02) {
    add(status, {progression01, progression02});
}

void Sdk::add(ProgressionStatus status, std::vector<std::string> texts) {
    // One bad text refuses the whole event, before it gets an id or is counted. The limit is in
    // bytes, so a text with non-ASCII letters reaches it with fewer characters.
    for (const std::string& t : texts)
        if (t.empty() || t.size() > kMaxProgressionText) {
            hb::logWarning("Analytics: a {} event with a text of {} bytes was refused (1 to {} allowed)",
                           statusText(status), t.size(), kMaxProgressionText);
            return;
        }
    // The id and the time are taken when the event is reported, so a delivery much later still
    // carries the original moment.
    ProgressionEvent e{newEventId(), utcNow(), status, std::move(texts)};
    {
        std::lock_guard lock(mutex_);
        // Only needed before the start, when no writer empties the inbox. With a limit of 3, a
        // fourth early event pushes out the first. The warning is given once, while
        // status_.dropped counts each loss.
        if (!started_ && inbox_.size() >= settings_.maxQueuedEvents) {
            inbox_.pop_front();
            ++status_.dropped;
            if (!earlyBoundWarned_)
                hb::logWarning("Analytics: {} events wait for the SDK to start; the oldest are dropped",
                               settings_.maxQueuedEvents);
            earlyBoundWarned_ = true;
        }
        inbox_.push_back(std::move(e));
        ++reported_;
    }
    writerWake_.notify_one();
}

// Waiting (quit and tests) ------------------------------------------------------------------------

bool Sdk::waitUntilWritten(std::chrono::milliseconds cap) {
    if (!started_) return false;
    std::unique_lock lock(mutex_);
    // The target is the count at the time of the call, so events reported during the wait do not
    // prolong it.
    const size_t target = reported_;
    // A shutdown also ends the wait, which is why the count is tested again afterwards: being
    // woken by stopping_ alone is not success.
    return progress_.wait_for(lock, cap, [&] { return written_ >= target || stopping_; }) &&
           written_ >= target;
}

bool Sdk::waitUntilDelivered(std::chrono::milliseconds cap) {
    if (!started_ || collector_.empty()) return false;
    std::unique_lock lock(mutex_);
    return progress_.wait_for(lock, cap, [&] {
        // An empty outbox is not enough by itself. It is also empty before the old file has been
        // loaded, while the writer holds a batch it has not yet passed on, and in the moment
        // between a delivery and the rewrite of the file; the other conditions rule these out.
        return outboxLoaded_ && written_ >= reported_ && outbox_.empty() && outboxRewrites_ == 0;
    });
}

Sdk::Status Sdk::status() const {
    std::lock_guard lock(mutex_);
    Status s = status_;
    // Counts the outbox only; events still in the inbox are not included.
    s.queued = outbox_.size();
    return s;
}

void Sdk::quitting() {
    // Bounds the delay at quit to two seconds. It waits for the disk and not for the collector;
    // what is left in the outbox file can be loaded by the next run.
    if (started_ && !waitUntilWritten(std::chrono::seconds(2)))
        hb::logWarning("Analytics: the last events were not all written to {} before the quit", folder_);
}

// Writer thread -----------------------------------------------------------------------------------

void Sdk::writerLoop() {
    std::error_code ec;
    // Continues the size count of an existing log, so the size limit holds across runs. A missing
    // file sets ec, and the count then starts at 0.
    logBytes_ = size_t(fs::file_size(logPath_, ec));
    if (ec) logBytes_ = 0;
    if (!collector_.empty()) loadOutbox();
    {
        std::lock_guard lock(mutex_);
        // Set even when there was nothing to load or the file could not be read; the sender waits
        // for this flag and would otherwise never send.
        outboxLoaded_ = true;
    }
    senderWake_.notify_one();
    progress_.notify_all();

    for (;;) {
        std::deque<ProgressionEvent> batch;
        bool stop = false;
        {
            std::unique_lock lock(mutex_);
            writerWake_.wait(lock, [&] { return stopping_ || !inbox_.empty(); });
            // Takes the whole inbox in one step, so the lock is free again during the slow file
            // work and reporting does not wait for the disk. stop is read under the same lock, and
            // the loop ends only after this last batch has been written.
            batch.swap(inbox_);
            stop = stopping_;
        }
        const size_t n = batch.size();
        if (n) writeEvents(std::move(batch));
        {
            std::lock_guard lock(mutex_);
            // Counts events the writer has dealt with, even if the disk refused them, so a failing
            // disk does not hold up those who wait.
            written_ += n;
        }
        progress_.notify_all();
        if (stop) return;
    }
}

void Sdk::loadOutbox() {
    std::string text, error;
    bool truncated = false;
    if (!readFileStart(outboxPath_, kMaxOutboxFileBytes, text, truncated, error)) {
        // Left as it is: what it holds may be read by a later run.
        hb::logWarning("Analytics: {}; the events waiting there are not sent by this run", error);
        return;
    }
    OutboxRead r = readOutboxText(text, settings_.maxQueuedEvents);
    if (truncated || !r.clean()) {
        hb::logWarning(
            "Analytics: {} was damaged: kept {} events, left out {} lines that were not events{}{}{}{}",
            outboxPath_, r.events.size(), r.badLines, r.badLines ? " (first: " + r.firstBadLine + ")" : "",
            r.cutShort ? ", its last line was cut short" : "",
            r.overBound ? fmt::format(", dropped the {} oldest over the limit", r.overBound) : "",
            truncated ? fmt::format(", ignored what lies past {} bytes", kMaxOutboxFileBytes) : "");
    }
    std::deque<ProgressionEvent> loaded(std::make_move_iterator(r.events.begin()),
                                        std::make_move_iterator(r.events.end()));
    std::lock_guard fileLock(fileMutex_);
    // A file that was not clean is written anew before anything is appended to it, so a torn
    // last line cannot swallow the next event.
    if (truncated || !r.clean()) rewriteOutboxFile(loaded);
    std::lock_guard lock(mutex_);
    if (!loaded.empty())
        hb::logInfo("Analytics: {} events from an earlier run wait for the collector", loaded.size());
    // Assigning is enough because nothing has been appended yet: only this thread adds to outbox_,
    // and its loop starts after the load.
    outbox_ = std::move(loaded);
}

bool Sdk::makeFolder() {
    // Made with the first event, not at start: a run that reports nothing leaves the data
    // folder as it found it.
    std::error_code ec;
    if (fs::is_directory(folder_, ec)) return true;
    fs::create_directories(folder_, ec);
    // The flag keeps a lasting failure from logging the same warning with every batch.
    if (ec && !folderFailing_)
        hb::logWarning("Analytics: cannot make the folder {} ({}); events are not kept on disk", folder_,
                       ec.message());
    folderFailing_ = bool(ec);
    return !ec;
}

// The log is written first because keepInOutbox takes over the batch. The result of makeFolder is
// not needed here: without a folder the appends fail and report it themselves.
void Sdk::writeEvents(std::deque<ProgressionEvent> batch) {
    makeFolder();
    writeEventLog(batch);
    if (!collector_.empty()) {
        keepInOutbox(std::move(batch));
        senderWake_.notify_one();
    }
}

void Sdk::writeEventLog(const std::deque<ProgressionEvent>& batch) {
    const std::string text = outboxText(batch);
    std::error_code ec;
    // With a limit of 1000 bytes, a log of 900 and a batch of 200 make 1100, so the log is moved
    // aside and the batch opens a new one. An empty log is not moved, so a single batch above the
    // limit is still written whole. Only one older log is kept, as each move replaces the last.
    if (logBytes_ > 0 && logBytes_ + text.size() > settings_.eventLogMaxBytes) {
        fs::rename(logPath_, folder_ + "/events.1.jsonl", ec);
        logBytes_ = 0;
    }
    std::string error;
    const bool ok = appendToFile(logPath_, text, false, error);
    if (ok) logBytes_ += text.size();
    if (!ok && !logFailing_) hb::logWarning("Analytics: the event log is not written: {}", error);
    logFailing_ = !ok;
    std::lock_guard lock(mutex_);
    if (ok) status_.logged += batch.size();
}

void Sdk::keepInOutbox(std::deque<ProgressionEvent> batch) {
    // Held through the append, the change of the list and the rewrite. Otherwise takeOutDelivered
    // could rewrite the file in between, and the file and the list would no longer agree.
    std::lock_guard fileLock(fileMutex_);
    std::string error;
    const bool ok = appendToFile(outboxPath_, outboxText(batch), true, error);
    if (!ok && !outboxFailing_)
        hb::logWarning("Analytics: the outbox is not written ({}); its events are kept in memory only",
                       error);
    outboxFailing_ = !ok;

    std::deque<ProgressionEvent> snapshot;
    bool over = false;
    {
        std::lock_guard lock(mutex_);
        for (ProgressionEvent& e : batch)
            outbox_.push_back(std::move(e));
        // With a limit of 3, an outbox of 2 and a batch of 2 there are 4 events, so the oldest is
        // dropped. The append above has left it in the file, hence the rewrite at the end.
        while (outbox_.size() > settings_.maxQueuedEvents) {
            outbox_.pop_front();
            ++status_.dropped;
            over = true;
        }
        if (over && !boundWarned_)
            hb::logWarning(
                "Analytics: the outbox holds its limit of {} events; the oldest are dropped until the "
                "collector takes events again",
                settings_.maxQueuedEvents);
        if (over) boundWarned_ = true;
        // Copied so that the file can be written after mutex_ is released; the main thread needs
        // that lock to report events.
        if (over) snapshot = outbox_;
    }
    if (over) rewriteOutboxFile(snapshot);
}

// Callers hold fileMutex_ and pass a copy of the list, or one that is not shared yet.
void Sdk::rewriteOutboxFile(const std::deque<ProgressionEvent>& outbox) {
    std::string error;
    const bool ok = replaceFile(outboxPath_, outboxText(outbox), error);
    if (!ok && !outboxFailing_)
        hb::logWarning("Analytics: the outbox is not written ({}); its events are kept in memory only",
                       error);
    outboxFailing_ = !ok;
}

// Sender thread -----------------------------------------------------------------------------------

void Sdk::senderLoop() {
    for (;;) {
        std::vector<ProgressionEvent> batch;
        {
            std::unique_lock lock(mutex_);
            for (;;) {
                if (stopping_) return;
                const bool ready = outboxLoaded_ && !outbox_.empty();
                // The state is tested again after every wake-up, so a new event that arrives
                // during a retry wait does not bring the next attempt forward.
                if (ready && Clock::now() >= nextTry_) break;
                if (ready)
                    senderWake_.wait_until(lock, nextTry_);
                else
                    senderWake_.wait(lock);
            }
            const size_t n = std::min(settings_.batchSize, outbox_.size());
            // Copied, not removed: the events stay in the outbox until the collector has accepted
            // them, so a failed request loses nothing. The lock is released before the request
            // because the writer and the main thread go on adding events meanwhile.
            batch.assign(outbox_.begin(), outbox_.begin() + std::ptrdiff_t(n));
            status_.requestInFlight = true;
        }
        const bool ok = sendBatch(batch);
        {
            std::lock_guard lock(mutex_);
            status_.requestInFlight = false;
        }
        if (ok) takeOutDelivered(batch);
        progress_.notify_all();
    }
}

bool Sdk::sendBatch(const std::vector<ProgressionEvent>& batch) {
    // Two events a and b give {"events":[a,b]}, each in the same form as a line of the files.
    std::string body = "{\"events\":[";
    for (size_t i = 0; i < batch.size(); ++i) {
        if (i) body += ',';
        body += eventLine(batch[i]);
    }
    body += "]}";
    const hb::HttpResult r =
        hb::httpPost(collector_, body, "application/json", settings_.requestTimeoutMs, &cancelRequest_);
    if (!r.ok) {
        // A request cancelled by the destructor is not the collector's failure, so it is neither
        // counted nor logged.
        if (!cancelRequest_) noteFailedRequest(r.error, batch.size());
        return false;
    }
    return true;
}

void Sdk::noteFailedRequest(const std::string& error, size_t events) {
    std::lock_guard lock(mutex_);
    ++status_.failedRequests;
    if (!collectorFailing_)
        hb::logWarning(
            "Analytics: the collector {} did not take {} events ({}); they stay in {} and are sent later",
            hb::httpLogSafeUrl(collector_), events, error, outboxPath_);
    collectorFailing_ = true;
    // The current wait is used first and doubled afterwards. With a first wait of 5 s and a
    // maximum of 60 s, the pauses are 5, 10, 20, 40, 60 and then 60 again.
    nextTry_ = Clock::now() + millis(retryWait_);
    retryWait_ = std::min(retryWait_ * 2, settings_.retryMaxSeconds);
}

void Sdk::takeOutDelivered(const std::vector<ProgressionEvent>& batch) {
    std::unordered_set<std::string> ids;
    // Matching by id and not by count protects newer events. If A, B and C were sent and the limit
    // dropped A meanwhile, B and C are removed and the loop stops at D; removing three from the
    // front would lose D unsent.
    for (const ProgressionEvent& e : batch)
        ids.insert(e.id);
    std::lock_guard fileLock(fileMutex_);
    std::deque<ProgressionEvent> snapshot;
    {
        std::lock_guard lock(mutex_);
        // The batch was the front of the outbox; the bound may have dropped part of it since.
        while (!outbox_.empty() && ids.count(outbox_.front().id)) {
            outbox_.pop_front();
        }
        status_.delivered += batch.size();
        if (collectorFailing_)
            hb::logInfo("Analytics: the collector {} takes events again", hb::httpLogSafeUrl(collector_));
        // One success resets the whole failure state: the next problem is logged again, the wait
        // starts over at its first value, and the cleared nextTry_ lets the next batch go out at
        // once.
        collectorFailing_ = false;
        boundWarned_ = false;
        retryWait_ = settings_.retryFirstSeconds;
        nextTry_ = {};
        snapshot = outbox_;
        ++outboxRewrites_; // the file is behind the list until the rewrite below is done
    }
    // Runs without mutex_ but still under fileMutex_, so the writer cannot append an event that
    // this older snapshot would then erase.
    rewriteOutboxFile(snapshot);
    std::lock_guard lock(mutex_);
    --outboxRewrites_;
}

} // namespace analyticssdk
