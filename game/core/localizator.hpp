#pragma once

#include "game/core/vorn_object.hpp"

#include <optional>
#include <string>

// Sets the UI text of its object from a `Generic` key once, when the object starts. A key without
// a text leaves the text as it was and logs a warning.
class Localizator : public VornObject {
public:
    // Unset: nothing happens; an empty key is looked up like any other.
    std::optional<std::string> genericTextID;

protected:
    void start() override;
};
