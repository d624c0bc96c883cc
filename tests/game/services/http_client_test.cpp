// The backend client against a scripted loopback server.
#include "services_fixture.hpp"
#include "tests/support/test_backend.hpp"

#include "game/services/http_client.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

namespace {

using testing_backend::decodeForm;
using testing_backend::Reply;
using testing_backend::TestBackend;
using Status = HTTPClient::RequestStatus;
using Fields = std::vector<std::pair<std::string, std::string>>;

// A port nothing listens on: bound by the system, then let go.
int closedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
}

struct Call {
    HTTPClient::ResponseData response;
    std::thread::id thread;
};

class HttpClientTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        client = &world->createObject("Backend").addComponent<HTTPClient>();
        client->host = backend.baseUrl();
    }

    HTTPClient::RequestListener record() {
        return [this](const HTTPClient::ResponseData& r) {
            calls.push_back({r, std::this_thread::get_id()});
        };
    }

    HTTPClient::RequestData form(const Fields& fields) {
        HTTPClient::RequestData data;
        for (const auto& [name, value] : fields)
            data[name] = value;
        return data;
    }

    // Sends one form and waits for its listener.
    std::optional<HTTPClient::ResponseData> exchange(const Fields& fields = {{"action", "ping"}}) {
        calls.clear();
        client->SendRequest("gateway", form(fields), record());
        if (!tickUntil([this] { return !calls.empty(); })) return std::nullopt;
        return calls.front().response;
    }

    TestBackend backend;
    HTTPClient* client = nullptr;
    std::vector<Call> calls;
};

TEST_F(HttpClientTest, TheFormGoesOutInOrderEscapedAndTheEnvelopeComesBack) {
    backend.script({200, R"({"result":7,"data":"{\"action\":\"getUserData\"}"})"});
    HTTPClient::RequestData data;
    data["action"] = "getUserData";
    data["username"] = "Tom & Jerry = friends";
    data["lang"] = "Русский 👋";
    data["money"] = "10";
    data["action"] = "registerUser"; // a second store keeps the field's place
    client->SendRequest("gateway", data, record());
    ASSERT_TRUE(tickUntil([this] { return !calls.empty(); }));

    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/quill/gateway.php");
    EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_FALSE(requests[0].hasExpect);
    EXPECT_EQ(decodeForm(requests[0].body), (Fields{{"action", "registerUser"},
                                                    {"username", "Tom & Jerry = friends"},
                                                    {"lang", "Русский 👋"},
                                                    {"money", "10"}}));
    EXPECT_NE(requests[0].body.find("username=Tom+%26+Jerry+%3D+friends&"), std::string::npos)
        << requests[0].body;

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].response.status, Status::OK);
    EXPECT_EQ(calls[0].response.result, 7);
    EXPECT_EQ(calls[0].response.data, std::optional<std::string>(R"({"action":"getUserData"})"));
}

TEST_F(HttpClientTest, EachOutcomeMapsToItsStatus) {
    struct Case {
        const char* what;
        std::optional<Reply> reply; // none: nothing listens at the address
        Status status;
        std::optional<std::string> data;
    };
    const Case cases[] = {
        {"bad request", Reply{400, R"({"data":"x"})"}, Status::BadRequest, std::nullopt},
        {"server error", Reply{500, "oops"}, Status::ServerNotResponding, std::nullopt},
        {"redirect", Reply{302, "", "http://127.0.0.1:1/elsewhere"}, Status::ServerNotResponding,
         std::nullopt},
        {"empty body", Reply{200, ""}, Status::OK, std::nullopt},
        {"not JSON", Reply{200, "<html>"}, Status::OK, std::nullopt},
        {"unreachable", std::nullopt, Status::NoConnection, std::nullopt},
    };
    for (const Case& c : cases) {
        if (c.reply)
            backend.script(*c.reply);
        else
            client->host = "http://127.0.0.1:" + std::to_string(closedPort()) + "/quill/";
        const std::size_t before = backend.requests().size();
        auto response = exchange();
        ASSERT_TRUE(response) << c.what;
        EXPECT_EQ(response->status, c.status) << c.what;
        EXPECT_EQ(response->result, 0) << c.what;
        EXPECT_EQ(response->data, c.data) << c.what;
        // A redirect is not followed: the server saw the one request only.
        if (c.reply) {
            EXPECT_EQ(backend.requests().size(), before + 1) << c.what;
        }
    }
}

TEST_F(HttpClientTest, AReplyHeldPastTheLimitCallsNothingAndTheConnectionIsClosed) {
    client->timeoutSeconds = 1;
    backend.script({200, R"({"result":1})", "", true});
    client->SendRequest("gateway", form({{"action", "ping"}}), record());
    ASSERT_TRUE(backend.waitForRequests(1));

    run(0.8);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(backend.closedHolds(), 0) << "closed before the limit";
    run(0.25);
    EXPECT_TRUE(backend.waitForClosedHolds(1)) << "still open after the limit";

    backend.release();
    run(3.0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(engine::HttpTransport::activeTransfers(), 0);
}

TEST_F(HttpClientTest, OverlappingRequestsEachCallBackOnceOnTheMainThread) {
    backend.script({200, R"({"result":1,"data":"first"})", "", true});
    backend.script({200, R"({"result":2,"data":"second"})", "", true});
    client->SendRequest("gateway", form({{"n", "1"}}), record());
    client->SendRequest("gateway", form({{"n", "2"}}), record());
    ASSERT_TRUE(backend.waitForRequests(2));
    run(0.5);
    EXPECT_TRUE(calls.empty());
    backend.release();
    ASSERT_TRUE(tickUntil([this] { return calls.size() == 2; }));
    run(2.0);

    ASSERT_EQ(calls.size(), 2u);
    std::vector<int> results;
    for (const Call& c : calls) {
        results.push_back(c.response.result);
        EXPECT_EQ(c.thread, std::this_thread::get_id());
    }
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<int>{1, 2}));
}

TEST_F(HttpClientTest, WithoutABackendNothingIsSentAndTheLogSaysSoOnce) {
    client->host = "";
    engine::LogCapture log;
    client->SendRequest("gateway", form({{"action", "ping"}}), record());
    client->SendRequest("gateway", form({{"action", "ping"}}), record());
    run(1.0);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(backend.requests().empty());
    int said = 0;
    for (const auto& line : log.lines())
        said += line.text.find("backend not configured") != std::string::npos ? 1 : 0;
    EXPECT_EQ(said, 1);
}

TEST_F(HttpClientTest, AnAddressThatIsNotSafeSendsNothing) {
    client->host = "http://example.org/quill/";
    engine::LogCapture log;
    client->SendRequest("gateway", form({{"action", "ping"}}), record());
    run(0.5);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "plain http is accepted for a loopback address only"));
}

TEST_F(HttpClientTest, TheBackendAddressRules) {
    struct Case {
        const char* address;
        bool usable;
    };
    const Case cases[] = {
        {"https://api.example.org/quill/", true},
        {"HTTPS://api.example.org/", true},
        {"http://127.0.0.1:8080/quill/", true},
        {"http://127.12.0.1/quill/", true},
        {"http://localhost/quill/", true},
        {"http://[::1]:9000/quill/", true},
        {"http://example.org/quill/", false},
        {"http://127.0.0.1.example.org/quill/", false},
        {"ftp://example.org/quill/", false},
        {"https://example.org/quill", false},
        {"https://user:secret@example.org/quill/", false},
        {"https://example.org/quill/?x=1", false},
        {"https://example.org/quill/#top", false},
        {"example.org/quill/", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!HTTPClient::hostProblem(c.address).has_value(), c.usable) << c.address;
}

TEST_F(HttpClientTest, TheGetTransportEncodesEveryField) {
    client->useGetTransport = true;
    world->tick(); // the GET client is made on the first frame
    struct Case {
        Reply reply;
        Status status;
        int result;
    };
    const Case cases[] = {
        {{200, R"({"result":3,"data":"ok"})"}, Status::OK, 3},
        {{200, "not json"}, Status::ServerNotResponding, 0},
        {{400, R"({"result":3})"}, Status::BadRequest, 0},
        {{503, ""}, Status::ServerNotResponding, 0},
    };
    for (const Case& c : cases) {
        backend.script(c.reply);
        auto response = exchange({{"action", "feedback"}, {"text", "great game&id=5"}});
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, c.status) << c.reply.status;
        EXPECT_EQ(response->result, c.result) << c.reply.status;
    }
    const auto requests = backend.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().method, "GET");
    EXPECT_EQ(requests.back().path, "/quill/gateway.php");
    // The player's text cannot add a field of its own.
    EXPECT_EQ(decodeForm(requests.back().query),
              (Fields{{"action", "feedback"}, {"text", "great game&id=5"}}));

    calls.clear();
    backend.script({200, R"({"result":4})"});
    client->SendRequestGET("feedback", form({{"a", "1 2"}}), record());
    ASSERT_TRUE(tickUntil([this] { return !calls.empty(); }));
    EXPECT_EQ(calls[0].response.result, 4);
    EXPECT_EQ(backend.requests().back().path, "/quill/feedback.php");
    EXPECT_EQ(backend.requests().back().query, "a=1+2");
}

TEST_F(HttpClientTest, ASecretFieldStaysOutOfTheLog) {
    const std::string secret = "38400000-8cf0-11bd-b23e-10b96e40000d";
    backend.script({200, R"({"result":1,"data":"echo 38400000-8cf0-11bd-b23e-10b96e40000d"})"});
    engine::LogCapture log;
    HTTPClient::RequestData data;
    data["action"] = "setADID";
    data["username"] = secret;
    data.markSecret("username");
    client->SendRequest("gateway", data, record());
    ASSERT_TRUE(tickUntil([this] { return !calls.empty(); }));
    EXPECT_EQ(decodeForm(backend.requests()[0].body)[1].second, secret);
    EXPECT_TRUE(log.contains("REQUEST: " + backend.baseUrl() + "gateway.php"));
    EXPECT_TRUE(log.contains("REQUEST RESPONSE: 200"));
    EXPECT_FALSE(log.contains(secret));
}

TEST(Envelope, KeysAreReadInTheirOrder) {
    struct Case {
        const char* body;
        bool object;
        int result;
        std::optional<std::string> data;
    };
    const Case cases[] = {
        {R"({"result":1,"data":"x"})", true, 1, "x"},
        {R"({"country_code":"RU","data":"x"})", true, 0, "x"},
        {R"({"data":"x","country_code":"RU"})", true, 0, "x"},
        {R"({"result":2,"countryCode":"DE"})", true, 2, "DE"},
        {R"({"country_code":"RU","countryCode":"DE"})", true, 0, "RU"},
        {R"({"data":{"id":5}})", true, 0, R"({"id":5})"},
        {R"({"data":[1,2],"result":"7"})", true, 0, "[1,2]"},
        {R"({"data":null,"result":2.0})", true, 2, "null"},
        {R"({"result":2.5})", true, 0, std::nullopt},
        {R"({"result":99999999999})", true, 0, std::nullopt},
        {R"({"other":1})", true, 0, std::nullopt},
        {R"([1,2])", false, 0, std::nullopt},
        {"", false, 0, std::nullopt},
        {R"({"data":"unterminated)", false, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        HTTPClient::ResponseData r;
        EXPECT_EQ(HTTPClient::ParseEnvelope(c.body, r), c.object) << c.body;
        EXPECT_EQ(r.result, c.result) << c.body;
        EXPECT_EQ(r.data, c.data) << c.body;
    }
    // A reply nested deeper than any of the game's is refused, not walked.
    HTTPClient::ResponseData r;
    EXPECT_FALSE(HTTPClient::ParseEnvelope(
        "{\"data\":" + std::string(100000, '[') + std::string(100000, ']') + "}", r));
}

} // namespace
