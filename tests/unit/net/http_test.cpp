/*
 * Exercises httpGet(), httpPost() and httpLogSafeUrl(), mostly against an httplib server running
 * on its own thread. A test picks a behaviour by its path, such as a redirect, a stalled answer or
 * an oversized body, builds the address with url() and checks the HttpResult that comes back.
 * Server, thread, port and the flag that frees stalled handlers are static and shared by the
 * suite, so its set-up must finish before the first request. The last test stands outside the
 * fixture, as its addresses and time-out are to be refused without a server.
 */
#include "engine/log/log.h"
#include "engine/net/http.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace hb {
namespace {

// A real server on a random loopback port, shared by the whole suite.
class HttpGetTest : public ::testing::Test {
protected:
    // Routes are registered before the thread starts listening, and the port is bound on this
    // thread so that port_ is known before any test calls url().
    static void SetUpTestSuite() {
        // Cleared again for every set-up, so /slow stays slow when the suite is repeated.
        releaseSlow_ = false;
        server_ = new httplib::Server();
        auto& s = *server_;
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello, house", "text/plain");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // Hold the answer until the suite ends (or 5 s), far beyond the client's time-out.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // Polling the flag lets the suite end within about 10 ms of being released, instead of
            // waiting out the 5 s.
            while (!releaseSlow_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        s.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        // It redirects to itself without end, so only the client's own limit on redirects can stop
        // it.
        s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        s.Get("/tofile", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        s.Get("/toftp",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("ftp://127.0.0.1/x"); });
        // Exactly at the limit, which still has to be accepted.
        s.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(kHttpMaxBody, 'a'), "text/plain");
        });
        s.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            // Streamed without a length, so only the running count can stop it.
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                // An end at twice the cap keeps the stream finite even if the client never hangs
                // up, yet lies well past the point where it must.
                if (offset > 2 * kHttpMaxBody) {
                    sink.done();
                    return true;
                }
                const std::string chunk(64 * 1024, 'z');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        // Header and body come back joined by a bar, so one comparison covers both.
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        s.Post("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
        // GET and POST routes are separate in httplib, so the stalled answer has to be registered
        // for each.
        s.Post("/slow", [](const httplib::Request&, httplib::Response& res) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!releaseSlow_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        // A failed bind gives a negative port, which the check below catches before a thread is
        // started.
        port_ = s.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = new std::thread([] { server_->listen_after_bind(); });
        // Waits up to about a second, 500 times 2 ms, for the other thread to begin serving.
        for (int i = 0; i < 500 && !s.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(s.is_running());
    }
    // The order matters: stalled handlers are released first, or the join could wait up to 5 s for
    // them, and the server is deleted only after the thread running it has ended.
    static void TearDownTestSuite() {
        releaseSlow_ = true;
        server_->stop();
        thread_->join();
        delete thread_;
        delete server_;
    }

    static std::string url(const std::string& path) {
        return fmt::format("http://127.0.0.1:{}{}", port_, path);
    }

    static inline httplib::Server* server_ = nullptr;
    static inline std::thread* thread_ = nullptr;
    static inline int port_ = 0;
    // Atomic because the server's threads read it while the test thread writes it.
    static inline std::atomic<bool> releaseSlow_ = false;
};

TEST_F(HttpGetTest, StatusBodyAndRedirects) {
    // An empty body in a failing case means the body is not checked. An empty error matches any
    // text in find(), so successful cases check separately that the error is empty.
    struct Case {
        std::string path;
        bool ok;
        long status;
        std::string body;
        std::string error;
    };
    // A 404 counts as a failure but keeps its status and body. Where a redirect is not followed,
    // the status stays that of the redirect itself, 302.
    const std::vector<Case> cases = {
        {"/hello", true, 200, "hello, house", ""}, {"/missing", false, 404, "no such thing", "HTTP 404"},
        {"/moved", true, 200, "hello, house", ""}, {"/loop", false, 302, "", "more than 5 redirects"},
        {"/tofile", false, 302, "", "file"},       {"/toftp", false, 302, "", "ftp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const HttpResult r = httpGet(url(c.path), 2000);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        EXPECT_EQ(r.status, c.status);
        if (c.ok || !c.body.empty()) {
            EXPECT_EQ(r.body, c.body);
        }
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        if (c.ok) {
            EXPECT_TRUE(r.error.empty()) << r.error;
        }
    }
}

TEST_F(HttpGetTest, SlowServerTimesOutPromptly) {
    const auto start = std::chrono::steady_clock::now();
    // The handler holds its answer for 5 s, so the 2 s bound below lies between a 200 ms time-out
    // that works and one that is ignored.
    const HttpResult r = httpGet(url("/slow"), 200);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
    // Generous bound: the point is "about the time-out", not "whenever the server answers".
    EXPECT_LT(took, std::chrono::milliseconds(2000));
}

TEST_F(HttpGetTest, PostSendsItsBodyAndTakesNoRedirect) {
    const HttpResult r = httpPost(url("/echo"), R"({"events":[]})", "application/json", 2000);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, R"(application/json|{"events":[]})");

    // A redirected POST would come back as a GET: the answer is not taken for a delivery.
    const HttpResult moved = httpPost(url("/moved"), "x", "text/plain", 2000);
    EXPECT_FALSE(moved.ok);
    EXPECT_EQ(moved.status, 302);
    // The limit on schemes holds for sending as well as for fetching.
    EXPECT_FALSE(httpPost("file:///etc/hostname", "x", "text/plain", 2000).ok);
}

TEST_F(HttpGetTest, ACancelledPostEndsBeforeItsTimeOut) {
    std::atomic<bool> cancel = false;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    // If the flag were ignored, the handler would answer after 5 s and the request would succeed,
    // long before the 60 s time-out.
    const HttpResult r = httpPost(url("/slow"), "x", "text/plain", 60000, &cancel);
    // The thread writes to a local variable, and destroying it unjoined would terminate the
    // process.
    canceller.join();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "cancelled"); // not "timed out after 60000 ms"
}

TEST_F(HttpGetTest, BodyCap) {
    // Together the two requests fix the boundary: a body of kHttpMaxBody bytes passes, and a
    // longer one fails without keeping more than that.
    const HttpResult exact = httpGet(url("/exact"), 5000);
    EXPECT_TRUE(exact.ok) << exact.error;
    EXPECT_EQ(exact.body.size(), kHttpMaxBody);

    const HttpResult endless = httpGet(url("/endless"), 5000);
    EXPECT_FALSE(endless.ok);
    EXPECT_NE(endless.error.find("body larger than"), std::string::npos) << endless.error;
    EXPECT_LE(endless.body.size(), kHttpMaxBody);
}

TEST_F(HttpGetTest, QueryStringStaysOutOfLogs) {
    LogCapture log;
    // Only standard error is silenced. The capture still receives the lines, and the setting is
    // global, so it is turned on again after the request.
    setLogToStderr(false);
    const HttpResult r = httpGet(url("/missing?api_key=SECRET123&x=1"), 2000);
    setLogToStderr(true);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(log.contains(fmt::format("http://127.0.0.1:{}/missing", port_)));
    EXPECT_FALSE(log.contains("SECRET123"));
    // The error text is checked too, since a caller may well log it.
    EXPECT_EQ(r.error.find("SECRET123"), std::string::npos);
    // User and password, query and fragment are dropped, while host, port and path stay so that
    // the line remains useful.
    EXPECT_EQ(httpLogSafeUrl("https://user:pw@cfg.example.com:8443/a/b.json?key=k#frag"),
              "https://cfg.example.com:8443/a/b.json");
}

// Addresses come from content and the network: a local file is never read, whatever the
// spelling, and neither is any other protocol.
TEST(HttpGet, RefusesFilesOtherSchemesAndBadInput) {
    // The file really exists, so an empty body shows that it was refused and not merely missing.
    const fs::path file = fs::temp_directory_path() / fmt::format("hb_http_{}.json", ::getpid());
    std::ofstream(file) << "{\"ads\": false}";
    // Only the last case overrides the time-out. Its address is well formed, so the zero alone has
    // to cause the error.
    struct Case {
        std::string address;
        std::string error;
        int timeoutMs = 500;
    };
    const std::vector<Case> cases = {
        {"file://" + file.string(), "not allowed"},
        {"FILE://" + file.string(), "not allowed"},
        {"file://localhost" + file.string(), "not allowed"},
        {"ftp://127.0.0.1/x", "not allowed"},
        {"gopher://127.0.0.1/x", "not allowed"},
        {"dict://127.0.0.1/x", "not allowed"},
        {"not a url", "not a valid address"},
        {"127.0.0.1/x", "not a valid address"},
        {"http://127.0.0.1:1/", "time-out must be positive", 0},
    };
    setLogToStderr(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const HttpResult r = httpGet(c.address, c.timeoutMs);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.body.empty()) << r.body;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
    setLogToStderr(true);
    fs::remove(file);
}

} // namespace
} // namespace hb
