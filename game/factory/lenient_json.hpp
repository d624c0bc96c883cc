#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

// What a lenient read found wrong with a text.
struct JsonDamage {
    int unreadable = 0;      // values that could not be read
    std::size_t firstAt = 0; // offset of the first of them
    std::string first;       // its text, shortened
    bool cutOff = false;     // the text ends inside a value
};

// Reads JSON text as far as it can be read. A value that cannot be read (NaN, 1e400, a stray word)
// reads as null in its place, so that the entries around it keep their positions; a text cut off
// ends its open arrays and objects where it stops, without the number or string the cut ran into.
// Returns a discarded value when the text holds no value at all.
nlohmann::json ReadLenientJson(std::string_view text, JsonDamage& damage);
