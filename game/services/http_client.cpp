#include "game/services/http_client.hpp"

// Not built yet: no transport, so no request is sent and no listener is called.
void HTTPClient::SendRequest(const std::string&, const RequestData&, RequestListener) {}
