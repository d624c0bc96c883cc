#pragma once

#include "engine/core/routine.hpp"
#include "engine/platform/http_transport.hpp"
#include "game/core/vorn_behavior.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The game's one way to its backend: a script named by the caller gets a form of text fields and
// answers with a JSON envelope. Reached as G::O->HTTPClient. With no `host` nothing is sent.
class HTTPClient : public VornBehavior {
public:
    enum class RequestStatus { OK = 0, NoConnection = 1, ServerNotResponding = 2, BadRequest = 3 };

    // A form of named text fields, sent in insertion order; storing a name again replaces its value.
    class RequestData {
    public:
        std::string& operator[](const std::string& name) {
            for (auto& field : fields_)
                if (field.first == name) return field.second;
            return fields_.emplace_back(name, std::string()).second;
        }
        const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
        const std::string* find(const std::string& name) const {
            for (const auto& field : fields_)
                if (field.first == name) return &field.second;
            return nullptr;
        }
        // name=value joined by "&", unescaped, in insertion order.
        std::string queryString() const;
        // The same, each field encoded (the request body, the GET query).
        std::string encoded() const;
        // The field's value stays out of the log.
        void markSecret(const std::string& name) { secret_.push_back(name); }
        // Every value of a field marked secret, for masking the log.
        std::vector<std::string> secretValues() const;

    private:
        std::vector<std::pair<std::string, std::string>> fields_;
        std::vector<std::string> secret_;
    };

    struct ResponseData {
        RequestStatus status = RequestStatus::OK;
        int result = 0;
        std::optional<std::string> data;
    };

    // The client keeps its listener only while the request runs: it lets go of it once the request
    // has ended, whether the listener was called or not.
    using RequestListener = std::function<void(const ResponseData&)>;

    // The base address the script names are appended to, ending in "/"; empty: no backend.
    std::string host;
    int timeoutSeconds = 30;
    bool enableLog = true;
    bool useGetTransport = false;
    // The client of the GET transport, made on the first frame when `useGetTransport` is set.
    std::unique_ptr<engine::HttpTransport> getClient;

    // Sends the form to host + method + ".php" and returns at once. The listener runs once, on the
    // main thread, when the request ends; a request that runs past `timeoutSeconds` is aborted and
    // calls nothing.
    virtual void SendRequest(const std::string& method, const RequestData& requestData,
                             RequestListener listener);
    // A GET of host + method + ".php?" + the encoded form, without the time limit's watchdog.
    void SendRequestGET(const std::string& method, const RequestData& requestData, RequestListener listener);

    void Log(const std::string& mess1, const std::string& mess2, const std::string& mess3) const;

    // Reads a reply envelope into result and data; false, leaving them as they were, when the body
    // is not a JSON object. Never throws.
    static bool ParseEnvelope(std::string_view body, ResponseData& response);
    // Why an address cannot serve as the backend's base address; none when it can. A real host
    // must use https; plain http is for a loopback address only.
    static std::optional<std::string> hostProblem(const std::string& address);

protected:
    void start() override;

private:
    // False, after saying so once, when there is no usable backend address.
    bool backendReady();
    void sendPost(const std::string& method, const RequestData& requestData, RequestListener listener);
    void sendGetVariant(const std::string& method, const RequestData& requestData, RequestListener listener);
    engine::Routine postRoutine(std::shared_ptr<engine::HttpTransfer> transfer, RequestListener listener,
                                std::vector<std::string> secrets);
    engine::Routine getRoutine(std::shared_ptr<engine::HttpTransfer> transfer, RequestListener listener,
                               std::vector<std::string> secrets, bool variant);

    engine::HttpTransport transport_;
    bool unusableHostLogged_ = false;
};
