/*
 * Keeps one process-wide table of named callbacks and runs them on request to build a single JSON
 * object, where a section that throws a std::exception yields an error entry and the rest still
 * report.
 */
#include "engine/core/state_report.hpp"

#include <map>

namespace engine {

namespace {
struct Entry {
    std::string name;
    StateSection section;
};
std::map<int, Entry>& sections() {
    static std::map<int, Entry> s;
    return s;
}
int nextId = 1;
} // namespace

int addStateSection(const std::string& name, StateSection section) {
    int id = nextId++;
    // Ids only grow, so the map's key order is the order of addition.
    sections()[id] = {name, std::move(section)};
    return id;
}

void removeStateSection(int id) {
    sections().erase(id);
}

nlohmann::ordered_json collectState() {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (auto& [id, e] : sections()) {
        try {
            out[e.name] = e.section();
        } catch (const std::exception& ex) {
            out[e.name] = {{"error", ex.what()}};
        }
    }
    return out;
}

} // namespace engine
