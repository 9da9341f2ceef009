// net: blocking HTTP(S) GET for remote configuration, and POST for sending reports.
// One libcurl easy handle per call, so calls on different threads do not share state.
// Only http and https addresses are accepted, for the first request and for every redirect:
// an address from content or from a server never reads a local file (file://) or speaks another
// protocol. Redirects are followed (at most kHttpMaxRedirects), bodies are capped at
// kHttpMaxBody. Logged addresses keep scheme, host and path only: query strings may carry keys.
// Depends on libcurl and log.
//
//   HttpResult r = httpGet("https://cfg.example.com/ads.json", 3000);
//   if (r.ok) useConfig(r.body); // else r.error says why, and a warning was logged
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace hb {

inline constexpr int kHttpMaxRedirects = 5;
inline constexpr size_t kHttpMaxBody = 4 * 1024 * 1024; // bytes

struct HttpResult {
    bool ok = false;   // a 2xx response
    long status = 0;   // HTTP status of the final response; 0 when there was no response
    std::string body;  // the response body, also for non-2xx answers (up to kHttpMaxBody)
    std::string error; // empty when ok; otherwise what failed, e.g. "HTTP 404" or a time-out
};

// Starts libcurl's one-time set-up (TLS libraries, their configuration: about a millisecond) on a
// worker thread, so that a first request made soon after start-up finds it done or under way
// instead of doing it all then; the set-up is waited for when this goes out of scope, so a caller
// that returns before any request does not leave it running into the process's exit (where the
// TLS library's exit handlers would meet it half done). Optional: without it the first request
// does the set-up itself.
//
//   int runGame() { HttpPreparation curlReady; ... }
class HttpPreparation {
public:
    HttpPreparation();
    ~HttpPreparation();
    HttpPreparation(const HttpPreparation&) = delete;
    HttpPreparation& operator=(const HttpPreparation&) = delete;
};

// Fetch URL. TIMEOUTMS (milliseconds, > 0) bounds both connecting and the whole transfer.
// Never throws; every failure is reported in the result and as one warning line.
HttpResult httpGet(const std::string& url, int timeoutMs);

// POST BODY (of CONTENTTYPE, e.g. "application/json") to URL. Same schemes, time-out and answer
// cap as httpGet, but redirects are not followed: a redirected POST would be re-sent as a GET
// and the caller would take the redirect's answer for a delivery. CANCEL, when set, is polled
// during the transfer; once it reads true the call ends (within about a second, as often as curl
// checks) with the error "cancelled"
// (a program that quits need not wait out a slow server). Meant for worker threads: it blocks.
HttpResult httpPost(const std::string& url, const std::string& body, const std::string& contentType,
                    int timeoutMs, const std::atomic<bool>* cancel = nullptr);

// URL reduced to scheme://host[:port]/path for logs: no user, password, query or fragment.
// Returns "<bad url>" when URL does not parse.
std::string httpLogSafeUrl(const std::string& url);

} // namespace hb
