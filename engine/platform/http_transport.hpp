#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

struct HttpRequest {
    std::string method = "GET"; // "GET" or "POST"
    std::string url;
    std::string body;         // POST only
    std::string contentType;  // POST only
    long timeoutSeconds = 30; // the whole exchange, connecting included
};

struct HttpReply {
    // False when no HTTP answer came: unreachable, timed out or aborted.
    bool answered = false;
    int status = 0;    // HTTP status code; 0 without an answer
    std::string error; // the transport's error text; empty when the exchange went through
    std::string body;
};

// One request on its way. The transport's thread fills the reply; the owner polls done().
class HttpTransfer {
public:
    explicit HttpTransfer(HttpRequest request) : request_(std::move(request)) {}
    bool done() const { return done_.load(std::memory_order_acquire); }
    // Valid once done().
    const HttpReply& reply() const { return reply_; }
    // Ends the exchange and closes its connection; the reply then says it was aborted.
    void abort() { abortWanted_.store(true, std::memory_order_release); }
    const HttpRequest& request() const { return request_; }

private:
    friend class HttpTransport;
    HttpRequest request_;
    HttpReply reply_;
    std::atomic<bool> done_{false};
    std::atomic<bool> abortWanted_{false};
};

// Runs requests on a thread of its own (libcurl), so the caller never waits. Only http and https;
// redirects are not followed and no "Expect: 100-continue" is sent. Destroying the transport
// aborts what still runs.
class HttpTransport {
public:
    HttpTransport();
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // Throws std::runtime_error when the transport cannot run (no thread, no libcurl).
    std::shared_ptr<HttpTransfer> start(HttpRequest request);

    // Transfers started and not yet ended, over every transport of the process.
    static int activeTransfers();

private:
    void run();
    static void finish(HttpTransfer& transfer, HttpReply reply);

    std::mutex mutex_;
    std::vector<std::shared_ptr<HttpTransfer>> incoming_;
    bool stopping_ = false;
    void* multi_ = nullptr;
    std::thread thread_;
};

// The form encoding of a name or value (application/x-www-form-urlencoded): letters, digits and
// "*-._" stay, a space becomes "+", every other byte "%XX".
std::string formEncode(std::string_view text);

struct UrlParts {
    std::string scheme; // lower case
    std::string host;
    bool hasQueryOrFragment = false;
    bool hasCredentials = false; // a user name or password before the host
};
// None when the text is not an absolute URL.
std::optional<UrlParts> parseUrl(const std::string& url);
// "localhost", 127.0.0.0/8 and ::1.
bool isLoopbackHost(const std::string& host);

} // namespace engine
