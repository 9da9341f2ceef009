// net: blocking HTTP(S) GET for remote configuration, plus file:// for local overrides.
// One libcurl easy handle per call, so calls on different threads do not share state.
// Redirects are followed (at most kHttpMaxRedirects, never onto file://), bodies are capped at
// kHttpMaxBody, and only http, https and file addresses are accepted. Logged addresses keep
// scheme, host and path only: query strings may carry keys. Depends on libcurl and log.
#pragma once

#include <cstddef>
#include <string>

namespace hb {

inline constexpr int kHttpMaxRedirects = 5;
inline constexpr size_t kHttpMaxBody = 4 * 1024 * 1024; // bytes

struct HttpResult {
    bool ok = false;   // 2xx response, or a file:// read that succeeded
    long status = 0;   // HTTP status of the final response; 0 for file:// or no response
    std::string body;  // the response body, also for non-2xx answers (up to kHttpMaxBody)
    std::string error; // empty when ok; otherwise what failed, e.g. "HTTP 404" or a time-out
};

// Fetch URL. TIMEOUTMS (milliseconds, > 0) bounds both connecting and the whole transfer.
// Never throws; every failure is reported in the result and as one warning line.
HttpResult httpGet(const std::string& url, int timeoutMs);

// URL reduced to scheme://host[:port]/path for logs: no user, password, query or fragment.
// Returns "<bad url>" when URL does not parse.
std::string httpLogSafeUrl(const std::string& url);

} // namespace hb
