#pragma once

// A scripted backend for tests: an HTTP server on 127.0.0.1 at a port of the system's choosing that
// records every request and answers with the replies scripted for it, in order.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_backend {

struct Request {
    std::string method;
    std::string path;  // "/quill/gateway.php"
    std::string query; // the raw query of a GET
    std::string body;
    std::string contentType;
    bool hasExpect = false;
};

struct Reply {
    Reply(int code = 200, std::string text = R"({"result":1})", std::string redirect = {}, bool held = false)
        : status(code), body(std::move(text)), location(std::move(redirect)), hold(held) {}
    int status;
    std::string body;
    std::string location; // for a redirect
    // Held replies go out only after release(); their connection is watched meanwhile.
    bool hold;
};

// Fields of a form body or query, in their order, decoded.
inline std::vector<std::pair<std::string, std::string>> decodeForm(const std::string& text) {
    auto decode = [](const std::string& s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '+') {
                out += ' ';
            } else if (s[i] == '%' && i + 2 < s.size()) {
                out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += s[i];
            }
        }
        return out;
    };
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t amp = text.find('&', start);
        std::string part = text.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        std::size_t eq = part.find('=');
        fields.emplace_back(decode(part.substr(0, eq)),
                            eq == std::string::npos ? "" : decode(part.substr(eq + 1)));
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return fields;
}

class TestBackend {
public:
    TestBackend() {
        // A client that hangs up makes a write fail; without this the signal would end the test.
        std::signal(SIGPIPE, SIG_IGN);
        auto handler = [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); };
        server_.Get(".*", handler);
        server_.Post(".*", handler);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Stopping a server that has not begun to listen would leave the thread waiting for ever.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~TestBackend() {
        release();
        server_.stop();
        thread_.join();
    }

    TestBackend(const TestBackend&) = delete;
    TestBackend& operator=(const TestBackend&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/quill/"; }

    // The next request gets the first scripted reply; with none left, the default one.
    void script(Reply reply) {
        std::lock_guard lock(mutex_);
        scripted_.push_back(std::move(reply));
    }
    void setDefault(Reply reply) {
        std::lock_guard lock(mutex_);
        default_ = std::move(reply);
    }

    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // Real time is the only clock another thread can be waited on with; the bound keeps a broken
    // run from hanging.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, [&] { return requests_.size() >= count; });
    }
    bool waitForClosedHolds(int count, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, [&] { return closedHolds_ >= count; });
    }
    int closedHolds() const {
        std::lock_guard lock(mutex_);
        return closedHolds_;
    }
    // Lets every held reply go.
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    void answer(const httplib::Request& req, httplib::Response& res) {
        Reply reply;
        {
            std::lock_guard lock(mutex_);
            Request r;
            r.method = req.method;
            r.path = req.path;
            r.body = req.body;
            r.contentType = req.get_header_value("Content-Type");
            r.hasExpect = req.has_header("Expect");
            auto q = req.target.find('?');
            if (q != std::string::npos) r.query = req.target.substr(q + 1);
            requests_.push_back(std::move(r));
            if (!scripted_.empty()) {
                reply = std::move(scripted_.front());
                scripted_.pop_front();
            } else {
                reply = default_;
            }
            changed_.notify_all();
        }
        res.status = reply.status;
        if (!reply.location.empty()) res.set_header("Location", reply.location);
        if (!reply.hold) {
            res.set_content(reply.body, "application/json");
            return;
        }
        // The headers go out at once; the body waits. A blank a little while tells whether the
        // client is still there (JSON allows leading blanks).
        res.set_chunked_content_provider(
            "application/json", [this, body = reply.body](size_t, httplib::DataSink& sink) {
                std::unique_lock lock(mutex_);
                if (changed_.wait_for(lock, std::chrono::milliseconds(20), [this] { return released_; })) {
                    lock.unlock();
                    sink.write(body.data(), body.size());
                    sink.done();
                    return true;
                }
                lock.unlock();
                if (sink.write(" ", 1)) return true;
                std::lock_guard again(mutex_);
                ++closedHolds_;
                changed_.notify_all();
                return false;
            });
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Request> requests_;
    std::deque<Reply> scripted_;
    Reply default_;
    bool released_ = false;
    int closedHolds_ = 0;
};

} // namespace testing_backend
