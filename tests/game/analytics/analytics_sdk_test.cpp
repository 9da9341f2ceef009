// The analytics SDK on its own: the event log's lines, the outbox file, and a real collector on
// loopback that takes events, is down, is slow, comes back, or meets a full outbox.
#include "analytics/sdk/analytics_sdk.h"
#include "analytics/sdk/outbox_file.h"
#include "collector_server.h"

#include "engine/log/log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using analyticssdk::OutboxRead;
using analyticssdk::parseEventLine;
using analyticssdk::ProgressionEvent;
using analyticssdk::ProgressionStatus;
using analyticssdk::readOutboxText;
using analyticssdk::Sdk;
using hbtest::CollectorServer;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a check for zero lines passes both for an
// empty file and for one that does not exist. Binary mode keeps the bytes as they were written.
std::string readText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> out;
    std::istringstream in(readText(path));
    // Blank lines are skipped, but a last line without a newline is still returned, so a cut line
    // would show up in the comparisons.
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

// The last progression text of each event line in PATH.
std::vector<std::string> textsIn(const std::string& path) {
    std::vector<std::string> out;
    for (const std::string& l : lines(path)) {
        auto e = parseEventLine(l);
        // A line that is no event becomes a marker text holding that line. The comparison then
        // fails and shows the bad line, and the number of entries stays right.
        out.push_back(e ? e->progression.back() : "<not an event: " + l + ">");
    }
    return out;
}

// Polls PRED for up to ten seconds: a bound on a hang, not a measurement.
bool eventually(const std::function<bool()>& pred) {
    for (int i = 0; i < 1000; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(10ms);
    }
    // One more check after the last sleep, so a condition that came true during it still counts.
    return pred();
}

// Both ends are included: numbered(4, 8) gives the five texts from Level4Completed to
// Level8Completed.
std::vector<std::string> numbered(int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i)
        v.push_back("Level" + std::to_string(i) + "Completed");
    return v;
}

// Each test works in its own temporary folder with its own Sdk object instead of the shared
// Sdk::get(), so no events or settings pass from one test to the next.
class AnalyticsSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        hb::setLogToStderr(false);
        ASSERT_EQ(std::getenv(analyticssdk::kCollectorEnvironmentVariable), nullptr)
            << "these tests choose their own collector";
        std::string tmpl = (fs::temp_directory_path() / "hb-analytics-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, which is why it needs a writable buffer.
        // The path is stored in folder only after the directory exists.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder = tmpl;
    }
    void TearDown() override {
        // The SDK must be gone before its folder is removed, because its writer may still have
        // files open or events to write there.
        sdk.reset();
        std::error_code ec;
        // The error code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(folder, ec);
        hb::setLogToStderr(true);
    }

    // A fresh SDK on the test's folder; retries come quickly so a test sees several.
    Sdk& startSdk(const std::string& collector = {}, size_t maxQueued = 1000) {
        // This assignment destroys any earlier SDK, so a reference returned by a previous call
        // must not be used after it.
        sdk = std::make_unique<Sdk>();
        Sdk::Settings s;
        s.folder = folder;
        s.collectorUrl = collector;
        s.maxQueuedEvents = maxQueued;
        s.retryFirstSeconds = 0.02;
        s.retryMaxSeconds = 0.1;
        // One hanging request can last two seconds, well inside the ten seconds the tests wait for
        // delivery.
        s.requestTimeoutMs = 2000;
        // The settings go in before Initialize(), which starts work on the folder and the
        // collector they name.
        sdk->configure(s);
        sdk->Initialize();
        return *sdk;
    }
    // Everything is sent with the same status and first text, so the last text alone identifies an
    // event. That is the text textsIn() and the server's texts() return.
    void report(const std::vector<std::string>& texts) {
        for (const std::string& t : texts)
            sdk->AddProgressionEvent(ProgressionStatus::Complete, "Cat Mode", t);
    }
    std::string outbox() const { return folder + "/outbox.jsonl"; }
    std::string eventLog() const { return folder + "/events.jsonl"; }

    hb::LogCapture log;
    std::string folder;
    // A test may reset this early to stand for the game quitting. Calling startSdk() again then
    // acts as the next run on the same folder.
    std::unique_ptr<Sdk> sdk;
};

TEST_F(AnalyticsSdkTest, EachEventIsOneJsonLineOfTheEventLog) {
    Sdk& s = startSdk();
    s.AddProgressionEvent(ProgressionStatus::Start, "Main_Menu");
    s.AddProgressionEvent(ProgressionStatus::Complete, "Maid Mode", "Level3Completed");
    s.AddProgressionEvent(ProgressionStatus::Fail, "Cat Mode", "Level0Failed");
    ASSERT_TRUE(s.waitUntilWritten(10s));

    const std::vector<std::string> got = lines(eventLog());
    // An assertion, because the loop below indexes three lines without checking.
    ASSERT_EQ(got.size(), 3u) << readText(eventLog());
    struct Row {
        const char* status;
        std::vector<std::string> progression;
    } rows[] = {{"start", {"Main_Menu"}},
                {"complete", {"Maid Mode", "Level3Completed"}},
                {"fail", {"Cat Mode", "Level0Failed"}}};
    for (size_t i = 0; i < 3; ++i) {
        // The line is parsed as plain JSON as well as with parseEventLine(), so a mistake shared
        // by the SDK's writer and reader would still be caught.
        const auto doc = nlohmann::json::parse(got[i]);
        EXPECT_EQ(doc["status"], rows[i].status) << got[i];
        EXPECT_EQ(doc["progression"].get<std::vector<std::string>>(), rows[i].progression) << got[i];
        EXPECT_TRUE(parseEventLine(got[i]).has_value()) << got[i];
        EXPECT_EQ(doc["id"].get<std::string>().size(), 16u);
    }
    EXPECT_NE(nlohmann::json::parse(got[0])["id"], nlohmann::json::parse(got[1])["id"]);
    EXPECT_FALSE(fs::exists(outbox())) << "without a collector nothing waits to be sent";
    EXPECT_EQ(s.status().logged, 3u);
}

TEST_F(AnalyticsSdkTest, ATextThatIsEmptyOrTooLongIsRefusedWithAWarning) {
    Sdk& s = startSdk();
    s.AddProgressionEvent(ProgressionStatus::Start, "");
    // One character over the limit is the shortest text that must be refused, here in the second
    // position.
    s.AddProgressionEvent(ProgressionStatus::Start, "Cat Mode",
                          std::string(analyticssdk::kMaxProgressionText + 1, 'x'));
    s.AddProgressionEvent(ProgressionStatus::Start, "Tutorial");
    ASSERT_TRUE(s.waitUntilWritten(10s));
    EXPECT_EQ(textsIn(eventLog()), std::vector<std::string>{"Tutorial"});
    EXPECT_TRUE(log.contains("was refused"));
}

TEST_F(AnalyticsSdkTest, TheEventLogMovesAsideAtItsLimitSoItStaysBounded) {
    // Built by hand because startSdk() has no parameter for the size limit of the event log.
    sdk = std::make_unique<Sdk>();
    Sdk::Settings set;
    set.folder = folder;
    set.eventLogMaxBytes = 400; // about three lines
    sdk->configure(set);
    sdk->Initialize();
    for (const std::string& t : numbered(1, 10)) {
        report({t});
        // Waiting after each event has them written one by one, so the limit is reached several
        // times: ten events at about three to a file.
        ASSERT_TRUE(sdk->waitUntilWritten(10s));
    }
    EXPECT_LE(fs::file_size(eventLog()), 400u);
    // file_size throws when the file is missing, so this line also proves that a move took place.
    // The bound holds for the old file too, so the move comes before a line that would pass the
    // limit.
    EXPECT_LE(fs::file_size(folder + "/events.1.jsonl"), 400u);
    const std::vector<std::string> newest = textsIn(eventLog());
    ASSERT_FALSE(newest.empty());
    EXPECT_EQ(newest.back(), "Level10Completed");
}

TEST_F(AnalyticsSdkTest, TheCollectorTakesEveryEventInOrderAndTheOutboxEmpties) {
    CollectorServer server;
    ASSERT_TRUE(server.start());
    Sdk& s = startSdk(server.url());
    report(numbered(1, 120)); // more than two batches
    ASSERT_TRUE(s.waitUntilDelivered(10s));
    // Comparing the whole list shows that no event was lost, repeated or reordered where one batch
    // ends and the next begins.
    EXPECT_EQ(server.texts(), numbered(1, 120));
    EXPECT_EQ(lines(outbox()).size(), 0u);
    EXPECT_EQ(lines(eventLog()).size(), 120u) << "the local log keeps everything";
    EXPECT_EQ(s.status().delivered, 120u);
}

TEST_F(AnalyticsSdkTest, ACollectorThatIsDownKeepsTheEventsOnDiskWithOneWarningAndGetsThemWhenBack) {
    CollectorServer server;
    ASSERT_TRUE(server.start());
    // Down before the SDK starts, so that even the first request is answered with 503.
    server.setDown(true);
    Sdk& s = startSdk(server.url());
    report(numbered(1, 3));
    // Three failures are needed for the single-warning check below to mean anything. With delays
    // between 0.02 and 0.1 s they come quickly.
    ASSERT_TRUE(eventually([&] { return s.status().failedRequests >= 3; }))
        << "retried later, more than once";
    EXPECT_EQ(textsIn(outbox()), numbered(1, 3)) << "kept on disk while the collector is down";
    EXPECT_EQ(log.count("did not take"), 1) << "one warning for the whole outage";
    report(numbered(4, 5)); // wait behind the first ones

    server.setDown(false);
    ASSERT_TRUE(s.waitUntilDelivered(10s));
    EXPECT_EQ(server.texts(), numbered(1, 5)) << "queued events first, in order";
    EXPECT_EQ(lines(outbox()).size(), 0u);
    EXPECT_EQ(log.count("takes events again"), 1);
}

TEST_F(AnalyticsSdkTest, EventsKeptWhileNoCollectorAnsweredAreSentByTheNextRun) {
    // Here the connection itself fails, unlike the outage test above, where a server answers with
    // 503.
    startSdk("http://127.0.0.1:1/collect"); // nothing listens there
    report(numbered(1, 2));
    ASSERT_TRUE(eventually([&] { return sdk->status().failedRequests >= 1; }));
    // Only what is in the outbox file can reach the next run, so both events must be on disk
    // before the SDK is destroyed.
    ASSERT_TRUE(sdk->waitUntilWritten(10s));
    sdk.reset(); // the game quits

    CollectorServer server;
    ASSERT_TRUE(server.start());
    Sdk& s = startSdk(server.url());
    // Reported after the two stored events were picked up, so it has to arrive third.
    report({"Level3Completed"});
    ASSERT_TRUE(s.waitUntilDelivered(10s));
    EXPECT_EQ(server.texts(), numbered(1, 3));
    EXPECT_TRUE(log.contains("2 events from an earlier run"));
}

// The game's side returns at once while a request hangs: the request runs on the sender thread,
// and new events reach the disk meanwhile through the writer.
TEST_F(AnalyticsSdkTest, ASlowCollectorHoldsNoCallerAndNoWrite) {
    CollectorServer server;
    ASSERT_TRUE(server.start());
    server.hold();
    Sdk& s = startSdk(server.url());
    report({"Level1Completed"});
    // The first event must already be inside the hanging request, so that the next three are
    // reported while it is unanswered.
    ASSERT_TRUE(eventually([&] { return server.holdingARequest(); }));

    report(numbered(2, 4)); // would not return if reporting waited on the request
    ASSERT_TRUE(s.waitUntilWritten(10s));
    EXPECT_TRUE(server.holdingARequest()) << "the first request is still unanswered";
    // The server counts a request as held even if the client has given up on it. This is the SDK's
    // own view that it is still waiting.
    EXPECT_TRUE(s.status().requestInFlight);
    // Level1Completed is listed too: an event leaves the outbox when the collector has taken it,
    // not when it is sent.
    EXPECT_EQ(textsIn(outbox()), numbered(1, 4)) << "written while the request hangs";

    server.release();
    ASSERT_TRUE(s.waitUntilDelivered(10s));
    EXPECT_FALSE(server.heldTooLong());
    EXPECT_EQ(server.texts(), numbered(1, 4));
}

TEST_F(AnalyticsSdkTest, AFullOutboxDropsTheOldestWithOneWarning) {
    CollectorServer server;
    ASSERT_TRUE(server.start());
    server.setDown(true);
    Sdk& s = startSdk(server.url(), 5);
    // Eight events against a limit of five: the first three are dropped and Level4Completed to
    // Level8Completed remain.
    report(numbered(1, 8));
    ASSERT_TRUE(s.waitUntilWritten(10s));
    EXPECT_EQ(textsIn(outbox()), numbered(4, 8));
    EXPECT_EQ(s.status().dropped, 3u);
    EXPECT_EQ(log.count("holds its limit of 5 events"), 1);

    // A request the sender made before the oldest were dropped may still be on its way; on a busy
    // machine the collector can read it after coming back up and take the dropped events after all.
    // Every request started from here on carries only what the outbox holds.
    ASSERT_TRUE(eventually([&] { return !s.status().requestInFlight; }));
    server.setDown(false);
    ASSERT_TRUE(s.waitUntilDelivered(10s));
    EXPECT_EQ(server.texts(), numbered(4, 8));
    EXPECT_EQ(lines(eventLog()).size(), 8u) << "the local log is not the outbox: it keeps all";
}

TEST_F(AnalyticsSdkTest, ACorruptOutboxLosesOnlyItsBadLinesWithOneWarning) {
    const std::string good1 =
        R"({"id":"00000000000000a1","time":"2026-12-23T10:00:00.000Z","status":"start","progression":["Cat Mode","GameplayStartWithLevel1"]})";
    const std::string good2 =
        R"({"id":"00000000000000a2","time":"2026-12-23T10:01:00.000Z","status":"fail","progression":["Cat Mode","Level1Failed"]})";
    fs::create_directories(folder);
    // Five lines in all: a good event, broken text, an object without the needed fields, a second
    // good event and one cut off in the middle. That makes the two kept and three left out in the
    // expected warning.
    std::ofstream(outbox()) << good1 << "\n\x01garbage{\n"
                            << R"({"id":"zz","status":"start"})"
                            << "\n"
                            << good2 << "\n"
                            << R"({"id":"00000000000000a3","time":"2026-12-23T10:0)"; // cut by a crash
    // The event log starts with one line. Events recovered from the outbox are not logged again,
    // so the test ends with two lines, not four.
    std::ofstream(eventLog()) << good1 << "\n";

    CollectorServer server;
    ASSERT_TRUE(server.start());
    // While the collector refuses events, the repaired outbox stays on disk and can be read before
    // delivery empties it.
    server.setDown(true);
    Sdk& s = startSdk(server.url());
    // A failed request shows that the SDK has loaded the outbox and had something to send.
    ASSERT_TRUE(eventually([&] { return s.status().failedRequests >= 1; }));
    EXPECT_EQ(log.count("was damaged"), 1);
    EXPECT_TRUE(log.contains("kept 2 events, left out 3 lines"));
    EXPECT_EQ(textsIn(outbox()), (std::vector<std::string>{"GameplayStartWithLevel1", "Level1Failed"}))
        << "written anew without the bad lines";

    report({"Level2Completed"}); // appended to a clean file, not to the cut line
    server.setDown(false);
    ASSERT_TRUE(s.waitUntilDelivered(10s));
    EXPECT_EQ(server.texts(),
              (std::vector<std::string>{"GameplayStartWithLevel1", "Level1Failed", "Level2Completed"}));
    EXPECT_EQ(lines(eventLog()).size(), 2u) << "the event log is left as it was, plus the new event";
}

// The reader alone, on the shapes a crash or a hand edit leaves.
TEST(OutboxText, ReadsWhatIsAnEventAndCountsTheRest) {
    const ProgressionEvent a{"00000000000000a1", "t1", ProgressionStatus::Start, {"Tutorial"}};
    const ProgressionEvent b{
        "00000000000000b2", "t2", ProgressionStatus::Fail, {"Maid Mode", "Level2Failed"}};
    const std::string la = analyticssdk::eventLine(a), lb = analyticssdk::eventLine(b);
    struct Case {
        const char* name;
        std::string text;
        // The most events the reader may return. With a bound of 1 and two events, the later one
        // is kept and over is 1.
        size_t bound;
        std::vector<ProgressionEvent> events;
        size_t bad;
        // True when the text does not end in a newline, whether or not the last line can be read.
        // A whole event without its newline gives bad 0 and cut true; twenty characters of one
        // give bad 1 and cut true.
        bool cut;
        size_t over;
    } cases[] = {
        {"empty", "", 10, {}, 0, false, 0},
        {"two events", la + "\n" + lb + "\n", 10, {a, b}, 0, false, 0},
        {"blank lines skipped", "\n" + la + "\n\n", 10, {a}, 0, false, 0},
        {"a bad line between", la + "\nnot json\n" + lb + "\n", 10, {a, b}, 1, false, 0},
        {"last line cut inside", la + "\n" + lb.substr(0, 20), 10, {a}, 1, true, 0},
        {"last line cut after its brace", la + "\n" + lb, 10, {a, b}, 0, true, 0},
        {"a JSON array is no event", "[1,2]\n" + la + "\n", 10, {a}, 1, false, 0},
        {"a wrong status",
         R"({"id":"00000000000000a1","time":"t","status":"won","progression":["x"]})"
         "\n",
         10,
         {},
         1,
         false,
         0},
        {"three texts",
         R"({"id":"00000000000000a1","time":"t","status":"start","progression":["x","y","z"]})"
         "\n",
         10,
         {},
         1,
         false,
         0},
        {"over the bound keeps the newest", la + "\n" + lb + "\n", 1, {b}, 0, false, 1},
    };
    for (const Case& c : cases) {
        const OutboxRead r = readOutboxText(c.text, c.bound);
        EXPECT_EQ(r.events, c.events) << c.name;
        EXPECT_EQ(r.badLines, c.bad) << c.name;
        EXPECT_EQ(r.cutShort, c.cut) << c.name;
        EXPECT_EQ(r.overBound, c.over) << c.name;
        // Writing the kept events out and reading them back must give the same events. A bound of
        // 10 leaves room for them all, so nothing is dropped on the second read.
        EXPECT_EQ(readOutboxText(analyticssdk::outboxText(r.events), 10).events, r.events)
            << c.name << ": round trip";
    }
}

} // namespace
