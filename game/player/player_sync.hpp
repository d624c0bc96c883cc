#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the account sync reads from the "data" of a gateway reply.
struct SyncReply {
    std::string action;
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> syncDiff;
};

// None when the text is not a JSON object. A number that is not a whole number, or a text that
// is not a decimal integer, counts as absent. Never throws.
std::optional<SyncReply> parseSyncReply(std::string_view data);
