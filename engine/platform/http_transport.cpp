/*
 * Runs HTTP requests on one background thread with a libcurl multi handle, and offers helpers for
 * form text and URLs. start queues a transfer under mutex_ and wakes the thread, which the first
 * call creates. run takes the queue, drives the transfers and passes each outcome to finish, which
 * publishes the reply. Abort requests and shutdown are noticed between polls, and shutdown ends
 * whatever is still queued or running with an "aborted" reply.
 */
#include "engine/platform/http_transport.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {

// Counts transfers of all HttpTransport objects, from start until finish, so each transfer must
// reach finish exactly once.
std::atomic<int> gActive{0};

// While transfers run, the thread looks at abort requests this often.
constexpr int kBusyPollMs = 50;
// The long wait delays neither new requests nor shutdown, because start and the destructor wake
// the poll.
constexpr int kIdlePollMs = 1000;

bool curlReady() {
    // A function-local static runs the global set-up once even when threads race here; a failure
    // is remembered too.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

// Owns what one transfer needs while libcurl works on it. libcurl holds pointers to body and
// error, so the object must not move; that is why it lives behind a unique_ptr. Holding the
// transfer also keeps its request alive.
struct Easy {
    CURL* handle = nullptr;
    curl_slist* headers = nullptr;
    std::shared_ptr<HttpTransfer> transfer;
    std::string body;
    char error[CURL_ERROR_SIZE] = {};

    ~Easy() {
        // The handle goes first, as it still refers to the header list.
        if (handle) curl_easy_cleanup(handle);
        if (headers) curl_slist_free_all(headers);
    }
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    // Any other count would make libcurl fail the transfer with a write error.
    return size * count;
}

std::unique_ptr<Easy> makeEasy(std::shared_ptr<HttpTransfer> transfer) {
    auto e = std::make_unique<Easy>();
    e->transfer = std::move(transfer);
    const HttpRequest& r = e->transfer->request();
    e->handle = curl_easy_init();
    if (!e->handle) return nullptr;
    CURL* h = e->handle;
    curl_easy_setopt(h, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is returned as the reply with its 3xx status.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which do not suit a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, r.timeoutSeconds);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &e->body);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, e->error);
    curl_easy_setopt(h, CURLOPT_PRIVATE, e.get());
    if (r.method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // With an explicit size, a body containing zero bytes is sent whole. libcurl does not copy
        // the body, so it relies on the request held by the transfer.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, r.body.c_str());
        e->headers = curl_slist_append(e->headers, ("Content-Type: " + r.contentType).c_str());
        // An empty header removes it: the body goes out without waiting for "100 Continue".
        e->headers = curl_slist_append(e->headers, "Expect:");
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, e->headers);
    }
    return e;
}

HttpReply abortedReply() {
    HttpReply r;
    r.error = "aborted";
    return r;
}

} // namespace

HttpTransport::HttpTransport() = default;

HttpTransport::~HttpTransport() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (thread_.joinable()) {
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
        // The thread must have ended before the multi handle it uses is cleaned up.
        thread_.join();
    }
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<HttpTransfer> HttpTransport::start(HttpRequest request) {
    if (!curlReady()) throw std::runtime_error("libcurl could not be initialised");
    // multi_ has to exist before the thread starts, since run reads it once at the beginning. This
    // set-up is done outside the lock, so calls to start must not overlap.
    if (!multi_) {
        multi_ = curl_multi_init();
        if (!multi_) throw std::runtime_error("libcurl could not make a transfer set");
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    auto transfer = std::make_shared<HttpTransfer>(std::move(request));
    // Raised before queueing; otherwise the thread could finish the transfer first and take the
    // count below zero.
    gActive.fetch_add(1);
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(transfer);
    }
    // If the thread is not polling yet, the wake-up makes its next poll return at once, so the
    // request is not left waiting.
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    return transfer;
}

int HttpTransport::activeTransfers() {
    return gActive.load();
}

void HttpTransport::finish(HttpTransfer& transfer, HttpReply reply) {
    transfer.reply_ = std::move(reply);
    // The release store comes after the reply is written, so a thread that sees done_ through an
    // acquire load also sees the complete reply.
    transfer.done_.store(true, std::memory_order_release);
    gActive.fetch_sub(1);
}

void HttpTransport::run() {
    CURLM* multi = static_cast<CURLM*>(multi_);
    std::vector<std::unique_ptr<Easy>> running;
    // Takes the handle out of the multi handle before erase destroys it, and returns the next
    // iterator so that loops can go on.
    auto end = [&](std::vector<std::unique_ptr<Easy>>::iterator it, HttpReply reply) {
        curl_multi_remove_handle(multi, (*it)->handle);
        finish(*(*it)->transfer, std::move(reply));
        return running.erase(it);
    };
    for (;;) {
        std::vector<std::shared_ptr<HttpTransfer>> fresh;
        bool stop = false;
        {
            std::lock_guard lock(mutex_);
            // Swapping empties the queue in one short step, so start is not blocked while requests
            // are set up.
            fresh.swap(incoming_);
            stop = stopping_;
        }
        for (auto& t : fresh) {
            if (stop) {
                finish(*t, abortedReply());
                continue;
            }
            std::unique_ptr<Easy> e = makeEasy(t);
            if (!e || curl_multi_add_handle(multi, e->handle) != CURLM_OK) {
                HttpReply r;
                r.error = "the request could not be set up";
                finish(*t, std::move(r));
                continue;
            }
            running.push_back(std::move(e));
        }
        for (auto it = running.begin(); it != running.end();)
            it = stop || (*it)->transfer->abortWanted_.load(std::memory_order_acquire)
                     ? end(it, abortedReply())
                     : it + 1;
        if (stop) return;

        int still = 0;
        curl_multi_perform(multi, &still);
        int left = 0;
        // libcurl's message is no longer valid once its handle is removed, so the result is read
        // before end is called.
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = std::find_if(running.begin(), running.end(),
                                   [&](const auto& e) { return e->handle == msg->easy_handle; });
            if (it == running.end()) continue;
            HttpReply r;
            // CURLE_OK means a response arrived, whatever its status: a 404 counts as answered.
            // Otherwise error is filled, from libcurl's detailed text if there is one, and body
            // may hold a partial download.
            if (msg->data.result == CURLE_OK) {
                long status = 0;
                curl_easy_getinfo((*it)->handle, CURLINFO_RESPONSE_CODE, &status);
                r.answered = true;
                r.status = static_cast<int>(status);
            } else {
                r.error = (*it)->error[0] ? (*it)->error : curl_easy_strerror(msg->data.result);
            }
            r.body = std::move((*it)->body);
            end(it, std::move(r));
        }
        // Returns early on socket activity or a wake-up; the timeout only bounds the wait.
        curl_multi_poll(multi, nullptr, 0, running.empty() ? kIdlePollMs : kBusyPollMs, nullptr);
    }
}

std::string formEncode(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Works byte by byte, so "a b/é" in UTF-8 becomes "a+b%2F%C3%A9". The unsigned type keeps c >>
    // 4 within 0 to 15 for bytes above 127.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
            c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::optional<UrlParts> parseUrl(const std::string& url) {
    if (!curlReady()) return std::nullopt;
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    std::optional<UrlParts> out;
    // The flag lets URLs with schemes unknown to libcurl parse as well, leaving the caller to
    // judge the scheme. Text that does not parse gives nullopt.
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        auto part = [u](CURLUPart which) {
            char* text = nullptr;
            std::string value;
            if (curl_url_get(u, which, &text, 0) == CURLUE_OK && text) value = text;
            curl_free(text);
            return value;
        };
        UrlParts p;
        p.scheme = part(CURLUPART_SCHEME);
        p.host = part(CURLUPART_HOST);
        p.hasQueryOrFragment = !part(CURLUPART_QUERY).empty() || !part(CURLUPART_FRAGMENT).empty() ||
                               url.find_first_of("?#") != std::string::npos;
        p.hasCredentials = !part(CURLUPART_USER).empty() || !part(CURLUPART_PASSWORD).empty();
        std::transform(p.scheme.begin(), p.scheme.end(), p.scheme.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        out = std::move(p);
    }
    curl_url_cleanup(u);
    return out;
}

bool isLoopbackHost(const std::string& host) {
    std::string h = host;
    std::transform(h.begin(), h.end(), h.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (h == "localhost" || h == "[::1]" || h == "::1") return true;
    // 127.a.b.c, each part a decimal byte.
    int parts = 0;
    std::size_t i = 0;
    // Running up to i == size makes a trailing dot yield an empty part, so "127.0.0.1." is
    // refused, as is an empty host.
    while (i <= h.size()) {
        std::size_t dot = h.find('.', i);
        std::string part = h.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
        // The three-digit limit is checked before stoi, so the conversion cannot overflow.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(part) > 255)
            return false;
        if (parts == 0 && part != "127") return false;
        ++parts;
        if (dot == std::string::npos) break;
        i = dot + 1;
    }
    // Short forms such as "127.1" have too few parts and do not count as loopback.
    return parts == 4;
}

} // namespace engine
