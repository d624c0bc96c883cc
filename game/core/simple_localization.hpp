#pragma once

#include "engine/core/object.hpp"

#include <string>
#include <string_view>

// Sets the UI text of its object to prefix + the `Generic` text of GenericKey + postfix once, when
// the object starts, upper-cased for the device's culture when doCaps is set. A missing text
// is not caught here.
class SimpleLocalization : public engine::Component {
public:
    std::string GenericKey;
    std::string prefix;
    std::string postfix;
    bool doCaps = false;

protected:
    void start() override;
};

// Upper-cases UTF-8 text by the rules of a culture ("tr-TR" turns i into İ); an unknown culture
// uses the root rules.
std::string toUpperForCulture(std::string_view text, const std::string& cultureName);
