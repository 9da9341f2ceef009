#include "engine/net/http.h"

#include "engine/log/log.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace hb {

namespace {

struct UrlParts {
    std::string scheme;
    std::string safe; // scheme://host[:port]/path
};

struct CurlUrlFree {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlEasyFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct CurlListFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

std::string urlPart(CURLU* u, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(u, part, &text, 0) != CURLUE_OK || !text) return {};
    std::string out = text;
    curl_free(text);
    return out;
}

bool splitUrl(const std::string& url, UrlParts& out) {
    std::unique_ptr<CURLU, CurlUrlFree> u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return false;
    out.scheme = urlPart(u.get(), CURLUPART_SCHEME);
    const std::string port = urlPart(u.get(), CURLUPART_PORT);
    out.safe = out.scheme + "://" + urlPart(u.get(), CURLUPART_HOST) + (port.empty() ? "" : ":" + port) +
               urlPart(u.get(), CURLUPART_PATH);
    return !out.scheme.empty();
}

CURLcode globalInit() {
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    // A call while HttpPreparation's thread runs this waits for it here.
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result;
}

// The thread HttpPreparation starts; joined by the first request or when the preparation ends,
// always before the process exits (where the TLS library's exit handlers would meet it).
struct Preparer {
    std::mutex m;
    std::thread t;
    void join() {
        std::lock_guard lock(m);
        if (t.joinable()) t.join();
    }
};
Preparer& preparer() {
    static Preparer p;
    return p;
}

struct Sink {
    std::string* body;
    bool overflow = false;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    if (sink->body->size() + bytes > kHttpMaxBody) {
        sink->overflow = true;
        return 0; // makes curl stop with a write error
    }
    sink->body->append(data, bytes);
    return bytes;
}

// The caller owns the message a person sees (it knows what the document was for); this line is
// for tracing the client itself.
HttpResult failed(std::string_view method, const std::string& logUrl, std::string error, long status = 0,
                  std::string body = {}) {
    logDebug("http: {} {} failed: {}", method, logUrl, error);
    return HttpResult{false, status, std::move(body), std::move(error)};
}

// What one call asks of curl. A POST has a body and follows no redirect.
struct Request {
    std::string_view method; // "GET" or "POST"
    const std::string& url;
    int timeoutMs;
    const std::string* body = nullptr;
    const std::string* contentType = nullptr;
    const std::atomic<bool>* cancel = nullptr;
};

// Curl's progress callback: a non-zero answer aborts the transfer.
int checkCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel->load() ? 1 : 0;
}

HttpResult perform(const Request& rq) {
    const std::string& url = rq.url;
    const int timeoutMs = rq.timeoutMs;
    UrlParts parts;
    if (!splitUrl(url, parts)) return failed(rq.method, "<bad url>", "not a valid address");
    // Addresses come from content and from the network: never let one read the local disk.
    if (parts.scheme != "http" && parts.scheme != "https")
        return failed(rq.method, parts.safe,
                      fmt::format("scheme '{}' is not allowed (http, https only)", parts.scheme));
    if (timeoutMs <= 0)
        return failed(rq.method, parts.safe, fmt::format("time-out must be positive, got {} ms", timeoutMs));
    preparer().join();
    if (const CURLcode rc = globalInit(); rc != CURLE_OK)
        return failed(rq.method, parts.safe, fmt::format("curl unavailable: {}", curl_easy_strerror(rc)));

    std::unique_ptr<CURL, CurlEasyFree> curl(curl_easy_init());
    if (!curl) return failed(rq.method, parts.safe, "curl unavailable");
    CURL* c = curl.get();

    std::unique_ptr<curl_slist, CurlListFree> headers;
    std::string body;
    Sink sink{&body};
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // The same two schemes again inside curl, and for redirects: a server must not be able to
    // bounce us onto the local disk or another protocol.
#if LIBCURL_VERSION_NUM >= 0x075500 // 7.85: protocol lists as text
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(c, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    if (rq.body) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, rq.body->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(rq.body->size()));
        const std::string type =
            "Content-Type: " + (rq.contentType ? *rq.contentType : std::string("text/plain"));
        headers.reset(curl_slist_append(nullptr, type.c_str()));
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    } else {
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, long(kHttpMaxRedirects));
    }
    if (rq.cancel) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, checkCancel);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, rq.cancel);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }
    // Time-outs without signals: safe off the main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kHttpMaxBody));
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, ""); // the cap applies to the decoded body
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Housebound");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);

    if (rc != CURLE_OK) {
        std::string error;
        if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED)
            error = fmt::format("body larger than {} bytes", kHttpMaxBody);
        else if (rc == CURLE_OPERATION_TIMEDOUT)
            error = fmt::format("timed out after {} ms", timeoutMs);
        else if (rc == CURLE_ABORTED_BY_CALLBACK)
            error = "cancelled";
        else if (rc == CURLE_TOO_MANY_REDIRECTS)
            error = fmt::format("more than {} redirects", kHttpMaxRedirects);
        else
            error = errorText[0] ? errorText : curl_easy_strerror(rc);
        return failed(rq.method, parts.safe, std::move(error), status);
    }
    if (status >= 200 && status < 300) {
        logDebug("http: {} {} -> {} ({} bytes)", rq.method, parts.safe, status, body.size());
        return HttpResult{true, status, std::move(body), {}};
    }
    return failed(rq.method, parts.safe, fmt::format("HTTP {}", status), status, std::move(body));
}

} // namespace

std::string httpLogSafeUrl(const std::string& url) {
    UrlParts parts;
    return splitUrl(url, parts) ? parts.safe : "<bad url>";
}

HttpPreparation::HttpPreparation() {
    Preparer& p = preparer();
    std::lock_guard lock(p.m);
    if (!p.t.joinable()) p.t = std::thread([] { globalInit(); });
}

HttpPreparation::~HttpPreparation() {
    preparer().join();
}

HttpResult httpGet(const std::string& url, int timeoutMs) {
    return perform(Request{"GET", url, timeoutMs});
}

HttpResult httpPost(const std::string& url, const std::string& body, const std::string& contentType,
                    int timeoutMs, const std::atomic<bool>* cancel) {
    return perform(Request{"POST", url, timeoutMs, &body, &contentType, cancel});
}

} // namespace hb
