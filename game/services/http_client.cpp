/*
 * Sends forms to the backend over HTTP and turns each reply into a status, a result number and an
 * optional text. A send first checks the base address, then builds the request, starts the
 * transfer and hands it to a coroutine that waits for the end, maps the reply and calls the
 * listener. The form POST counts its own time limit and drops a late request silently; the two GET
 * paths wait for the transport to finish. Values marked secret are collected before sending and
 * travel with the coroutine, so that both the request and the reply are masked in the log.
 */
#include "game/services/http_client.hpp"

#include "engine/core/log.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

// The same interval in two units, to be changed together: one is waited, the other is added up as
// an integer so that the total gathers no rounding error.
constexpr double kPollSeconds = 0.2;
constexpr int kPollMilliseconds = 200;
// Deeper replies are refused before parsing: this game's replies are flat, and writing a value
// back as text recurses once per level.
constexpr int kMaxJsonDepth = 64;
constexpr std::string_view kMask = "***";

using RequestStatus = HTTPClient::RequestStatus;

// Hides each secret both as it is and form-encoded, since the log shows plain queries as well as
// encoded addresses. An empty form is skipped because it would match at every position. The search
// resumes behind the inserted mask, so a secret made of asterisks is not found again inside it.
std::string masked(std::string text, const std::vector<std::string>& secrets) {
    for (const std::string& secret : secrets)
        for (const std::string& form : {secret, engine::formEncode(secret)}) {
            if (form.empty()) continue;
            for (std::size_t at = text.find(form); at != std::string::npos;
                 at = text.find(form, at + kMask.size()))
                text.replace(at, form.size(), kMask);
        }
    return text;
}

// Counts open brackets without parsing, ignoring those inside strings: {"a":[1]} gives 2,
// {"a":"[["} gives 1. Whether brackets match is left to the parser.
int nestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// A string as it is; any other value as its JSON text.
std::string textOf(const nlohmann::ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    // Compact output; the replace handler keeps dump from throwing on invalid UTF-8. A JSON null
    // becomes the text "null", not an absent value.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

int integerOf(const nlohmann::ordered_json& value) {
    constexpr auto kMin = std::numeric_limits<int>::min();
    constexpr auto kMax = std::numeric_limits<int>::max();
    // Unsigned comes first because is_number_integer is true for unsigned values too. Whatever
    // does not fit an int exactly becomes 0: 3000000000, 2.5 and the string "5" all do, while 2.0
    // gives 2.
    if (value.is_number_unsigned()) {
        auto v = value.get<std::uint64_t>();
        return v <= static_cast<std::uint64_t>(kMax) ? static_cast<int>(v) : 0;
    }
    if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        return v >= kMin && v <= kMax ? static_cast<int>(v) : 0;
    }
    if (value.is_number_float()) {
        double v = value.get<double>();
        return std::isfinite(v) && std::trunc(v) == v && v >= kMin && v <= kMax ? static_cast<int>(v) : 0;
    }
    return 0;
}

// The outcome of a request as the form POST maps it. Redirects are not followed, so a 3xx answer
// counts as a server that did not answer.
HTTPClient::ResponseData responseOf(const engine::HttpReply& reply) {
    // The status starts as OK and stays so for any 2xx reply, even if its body is empty or
    // unreadable; result is then 0 and data unset. So 204 is OK and 302 is ServerNotResponding.
    HTTPClient::ResponseData r;
    if (!reply.answered)
        r.status = RequestStatus::NoConnection;
    else if (reply.status == 400)
        r.status = RequestStatus::BadRequest;
    else if (reply.status < 200 || reply.status >= 300)
        r.status = RequestStatus::ServerNotResponding;
    else if (!reply.body.empty())
        HTTPClient::ParseEnvelope(reply.body, r);
    return r;
}

// The outcome as the GET transport maps it: only 200 with a readable envelope is OK.
HTTPClient::ResponseData getVariantResponseOf(const engine::HttpReply& reply) {
    HTTPClient::ResponseData r;
    if (!reply.answered)
        r.status = RequestStatus::NoConnection;
    else if (reply.status == 200)
        r.status =
            HTTPClient::ParseEnvelope(reply.body, r) ? RequestStatus::OK : RequestStatus::ServerNotResponding;
    else
        r.status = reply.status == 400 ? RequestStatus::BadRequest : RequestStatus::ServerNotResponding;
    return r;
}

const char* statusName(RequestStatus status) {
    switch (status) {
    case RequestStatus::OK:
        return "OK";
    case RequestStatus::NoConnection:
        return "NoConnection";
    case RequestStatus::ServerNotResponding:
        return "ServerNotResponding";
    case RequestStatus::BadRequest:
        return "BadRequest";
    }
    return "";
}

} // namespace

// Meant for reading in the log: a value containing "&" looks like two fields here. What is sent
// comes from encoded().
std::string HTTPClient::RequestData::queryString() const {
    std::string out;
    for (const auto& [name, value] : fields_)
        out += (out.empty() ? "" : "&") + name + "=" + value;
    return out;
}

std::string HTTPClient::RequestData::encoded() const {
    std::string out;
    for (const auto& [name, value] : fields_)
        out += (out.empty() ? "" : "&") + engine::formEncode(name) + "=" + engine::formEncode(value);
    return out;
}

std::vector<std::string> HTTPClient::RequestData::secretValues() const {
    std::vector<std::string> out;
    // A name may be marked before its field is set, or without one; such a name yields nothing.
    for (const std::string& name : secret_)
        if (const std::string* value = find(name)) out.push_back(*value);
    return out;
}

void HTTPClient::start() {
    if (useGetTransport) getClient = std::make_unique<engine::HttpTransport>();
}

void HTTPClient::Log(const std::string& mess1, const std::string& mess2, const std::string& mess3) const {
    if (enableLog) print(mess1, mess2, mess3);
}

// The address is judged anew on every call, so a host set later takes effect. One flag covers both
// messages: after either has been logged, neither is logged again.
bool HTTPClient::backendReady() {
    if (host.empty()) {
        if (!unusableHostLogged_)
            engine::logInfo("backend not configured: the game plays offline and sends nothing");
        unusableHostLogged_ = true;
        return false;
    }
    if (auto problem = hostProblem(host)) {
        if (!unusableHostLogged_)
            engine::logError("The backend address \"{}\" cannot be used ({}); nothing is sent", host,
                             *problem);
        unusableHostLogged_ = true;
        return false;
    }
    return true;
}

void HTTPClient::SendRequest(const std::string& method, const RequestData& requestData,
                             RequestListener listener) {
    if (!backendReady()) return;
    // Nothing thrown while the request is built or started reaches the caller, and in that case
    // the listener is not called.
    try {
        if (useGetTransport)
            sendGetVariant(method, requestData, std::move(listener));
        else
            sendPost(method, requestData, std::move(listener));
    } catch (...) {
        print("!!!!!!!!!!!!!!!!!!!!");
    }
}

void HTTPClient::sendPost(const std::string& method, const RequestData& requestData,
                          RequestListener listener) {
    const std::string address = host + method + ".php";
    const std::vector<std::string> secrets = requestData.secretValues();
    Log("REQUEST: " + address, masked(requestData.queryString(), secrets), "");
    Log("URI: " + address, "", "");
    engine::HttpRequest request;
    request.method = "POST";
    request.url = address;
    request.body = requestData.encoded();
    request.contentType = "application/x-www-form-urlencoded";
    // The transport gets one second more than postRoutine counts, 31 for the default 30, because
    // the limit belongs to the polling loop: it ends the request without calling the listener.
    request.timeoutSeconds = timeoutSeconds + 1;
    startRoutine(postRoutine(transport_.start(std::move(request)), std::move(listener), secrets));
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references to the caller's form or listener could dangle after the first wait.
engine::Routine HTTPClient::postRoutine(std::shared_ptr<engine::HttpTransfer> transfer,
                                        RequestListener listener, std::vector<std::string> secrets) {
    const int limitMilliseconds = timeoutSeconds * 1000;
    int waitedMilliseconds = 0;
    while (!transfer->done()) {
        co_await engine::wait(kPollSeconds);
        waitedMilliseconds += kPollMilliseconds;
        // Tested right after the wait, before done() is asked again. With 30 s the 150th wait of
        // 200 ms ends the request, even if the reply arrived during that wait.
        if (waitedMilliseconds >= limitMilliseconds) {
            transfer->abort();
            engine::logWarning("{}: no reply within {} s; the request is dropped", transfer->request().url,
                               timeoutSeconds);
            co_return;
        }
    }
    const engine::HttpReply& reply = transfer->reply();
    Log("REQUEST RESPONSE: " + std::to_string(reply.status), reply.error, masked(reply.body, secrets));
    const ResponseData response = responseOf(reply);
    if (listener) listener(response);
}

void HTTPClient::sendGetVariant(const std::string& method, const RequestData& requestData,
                                RequestListener listener) {
    // Without the client made in start() the request is dropped and the listener is not called.
    if (!getClient) return;
    const std::vector<std::string> secrets = requestData.secretValues();
    Log("REQUEST SENT: " + host + method, masked(requestData.queryString(), secrets), "");
    const std::string address = host + method + ".php?" + requestData.encoded();
    // In the GET form the fields are part of the address, so it is masked as well; the encoded
    // form of each secret is what matches here.
    Log("URI: " + masked(address, secrets), "", "");
    engine::HttpRequest request;
    request.url = address;
    request.timeoutSeconds = timeoutSeconds;
    startRoutine(getRoutine(getClient->start(std::move(request)), std::move(listener), secrets, true));
}

void HTTPClient::SendRequestGET(const std::string& method, const RequestData& requestData,
                                RequestListener listener) {
    if (!backendReady()) return;
    try {
        const std::vector<std::string> secrets = requestData.secretValues();
        Log("REQUEST: " + host + method + ".php?", masked(requestData.queryString(), secrets), "");
        engine::HttpRequest request;
        request.url = host + method + ".php?" + requestData.encoded();
        // The transport's timeout is the only limit on this path. However the transfer ends,
        // getRoutine calls the listener, unlike a POST that runs out of time.
        request.timeoutSeconds = timeoutSeconds;
        startRoutine(getRoutine(transport_.start(std::move(request)), std::move(listener), secrets, false));
    } catch (...) {
        print("!!!!!!!!!!!!!!!!!!!!");
    }
}

engine::Routine HTTPClient::getRoutine(std::shared_ptr<engine::HttpTransfer> transfer,
                                       RequestListener listener, std::vector<std::string> secrets,
                                       bool variant) {
    while (!transfer->done())
        co_await engine::nextFrame();
    const engine::HttpReply& reply = transfer->reply();
    ResponseData response;
    if (variant) {
        response = getVariantResponseOf(reply);
        Log(std::string("REQUEST RESPONSE: ") + statusName(response.status), masked(reply.body, secrets), "");
    } else {
        Log("REQUEST RESPONSE: " + std::to_string(reply.status), reply.error, masked(reply.body, secrets));
        response = responseOf(reply);
    }
    if (listener) listener(response);
}

bool HTTPClient::ParseEnvelope(std::string_view body, ResponseData& response) {
    if (nestingDepth(body) > kMaxJsonDepth) return false;
    // With exceptions switched off, malformed text gives a discarded value instead of a throw. The
    // response is first written after both checks, so a refused body leaves it unchanged.
    const auto json = nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return false;
    // Members come in document order. "data" overwrites a country code read earlier, and a country
    // code never replaces text already there: with "countryCode":"DE" followed by
    // "country_code":"FR" the result is "DE". Other keys are ignored.
    for (const auto& [key, value] : json.items()) {
        if (key == "result")
            response.result = integerOf(value);
        else if (key == "data")
            response.data = textOf(value);
        else if ((key == "countryCode" || key == "country_code") && !response.data)
            response.data = textOf(value);
    }
    return true;
}

std::optional<std::string> HTTPClient::hostProblem(const std::string& address) {
    const auto parts = engine::parseUrl(address);
    if (!parts || parts->host.empty()) return "not an absolute http or https address";
    if (parts->scheme != "https" && parts->scheme != "http") return "only https is accepted";
    if (parts->scheme == "http" && !engine::isLoopbackHost(parts->host))
        return "plain http is accepted for a loopback address only; use https";
    if (parts->hasCredentials) return "a user name or password does not belong in the address";
    // Script names are appended to the end of the address, so after a query or fragment they would
    // no longer be part of the path.
    if (parts->hasQueryOrFragment) return "the base address takes no query or fragment";
    // The script name is joined without a separator: a base ending in "api" and the method
    // "gateway" would give "apigateway.php".
    if (address.back() != '/') return "the base address must end with \"/\"";
    return std::nullopt;
}
