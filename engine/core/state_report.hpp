#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace engine {

// Sections of the state dump: each subsystem adds what a tester needs to see at exit.
using StateSection = std::function<nlohmann::ordered_json()>;

int addStateSection(const std::string& name, StateSection section);
void removeStateSection(int id);
// Every section in the order it was added; a section that throws reports its error instead.
nlohmann::ordered_json collectState();

} // namespace engine
