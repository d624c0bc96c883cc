#pragma once

#include "game/core/vorn_behavior.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The backend client; not built yet.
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

    private:
        std::vector<std::pair<std::string, std::string>> fields_;
    };

    struct ResponseData {
        RequestStatus status = RequestStatus::OK;
        int result = 0;
        std::optional<std::string> data;
    };

    using RequestListener = std::function<void(const ResponseData&)>;

    // Sends the form to the script `method`; the listener runs at most once, on the main thread.
    virtual void SendRequest(const std::string& method, const RequestData& requestData,
                             RequestListener listener);
};
