// Feeds arbitrary bytes to the backend client's reply envelope and to the account sync's reading of
// its data, as a hostile or broken server could send them: nothing may crash or throw.
#include "game/player/player_sync.hpp"
#include "game/services/http_client.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        HTTPClient::ResponseData response;
        if (HTTPClient::ParseEnvelope(body, response) && response.data) (void)parseSyncReply(*response.data);
        (void)parseSyncReply(body);
    } catch (...) {
        std::abort();
    }
    return 0;
}
