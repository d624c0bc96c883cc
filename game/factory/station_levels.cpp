/*
 * Answers level, price and name queries by mapping a numeric station or gate id to a typed
 * dictionary table and reading one row, or the whole table for counts and limits. The public
 * functions choose the row type, and the templates above them do the reading. Each query goes
 * through the global dictionary; without it, lookups return an empty optional and counts return 0.
 */
#include "game/factory/station_levels.hpp"

#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"

#include <algorithm>

namespace {

template <class T> std::optional<StationLevel> levelOf(int level) {
    if (!G::O || !G::O->Dictionary) return std::nullopt;
    bool exists = false;
    auto row = G::O->Dictionary->GetRowData<T>(level, exists);
    // Both the flag and the row pointer must hold before the fields are read.
    if (!exists || !row) return std::nullopt;
    // The values fill StationLevel by position, so this order must match its field order.
    return StationLevel{row->slot1_value, row->slot2_value, row->slot3_value,
                        row->slot1_price, row->slot2_price, row->slot3_price};
}

template <class T> int countOf() {
    if (!G::O || !G::O->Dictionary) return 0;
    // This is the number of rows, not the highest level id; the two differ when ids have gaps.
    return static_cast<int>(G::O->Dictionary->GetTableData<T>().size());
}

template <class T> std::optional<GateLevel> gateLevelOf(int level) {
    if (!G::O || !G::O->Dictionary) return std::nullopt;
    bool exists = false;
    auto row = G::O->Dictionary->GetRowData<T>(level, exists);
    if (!exists || !row) return std::nullopt;
    return GateLevel{row->speed, row->price};
}

// Calls f with a null pointer typed as the row of station dictID's upgrade table (only its type
// counts); fallback for a station without a table.
template <class R, class F> R withLevelTable(int dictID, R fallback, F&& f) {
    using namespace DictTypes;
    // Each case hands f a different pointer type, so a templated lambda deduces its row type from
    // the argument. For example, dictID 4 with level 2 ends in levelOf<Workshop_painting>(2). The
    // pointer is null and must never be dereferenced by f.
    switch (dictID) {
    case 1:
        return f(static_cast<Workshop_body_press*>(nullptr));
    case 2:
        return f(static_cast<Workshop_welding*>(nullptr));
    case 3:
        return f(static_cast<Workshop_assembly*>(nullptr));
    case 4:
        return f(static_cast<Workshop_painting*>(nullptr));
    case 5:
        return f(static_cast<Workshop_motor_press*>(nullptr));
    case 6:
        return f(static_cast<Workshop_suspension_press*>(nullptr));
    case 7:
        return f(static_cast<Workshop_suspensionandmotor*>(nullptr));
    case 8:
        return f(static_cast<Workshop_wheels*>(nullptr));
    case 9:
        return f(static_cast<Workshop_bodyandmotor*>(nullptr));
    case 10:
        return f(static_cast<Workshop_final_assembly*>(nullptr));
    case 11:
        return f(static_cast<Workshop_seatmanufacturing*>(nullptr));
    case 12:
        return f(static_cast<Workshop_seatInstalling*>(nullptr));
    case 13:
        return f(static_cast<Workshop_scanner*>(nullptr));
    case 14:
        return f(static_cast<Workshop_dashboard*>(nullptr));
    case 15:
        return f(static_cast<Workshop_dashboardinstalling*>(nullptr));
    default:
        return fallback;
    }
}

// The member pointer lets one function read a different text column from each table. A missing row
// and an unset text both give nullopt; a set text is returned as a copy.
template <class T> std::optional<std::string> textOf(int id, db::Text T::*field) {
    if (!G::O || !G::O->Dictionary) return std::nullopt;
    bool exists = false;
    auto row = G::O->Dictionary->GetRowData<T>(id, exists);
    if (!exists || !row || !((*row).*field)) return std::nullopt;
    return *((*row).*field);
}

} // namespace

std::optional<StationLevel> StationLevelRow(int dictID, int level) {
    // The fallback is a typed empty optional because R is deduced from it; a bare nullopt would
    // deduce the wrong return type.
    return withLevelTable(dictID, std::optional<StationLevel>{},
                          [level]<class T>(T*) { return levelOf<T>(level); });
}

int StationLevelCount(int dictID) {
    return withLevelTable(dictID, 0, []<class T>(T*) { return countOf<T>(); });
}

// Just four stations have a product table here; any other dictID gives nullopt, even one that has
// upgrade levels.
std::optional<std::string> StationProductName(int dictID, int productID) {
    using namespace DictTypes;
    switch (dictID) {
    case 1:
        return textOf<car_body>(productID, &car_body::pic);
    case 4:
        return textOf<Car_colors>(productID, &Car_colors::color_name);
    case 5:
        return textOf<Car_Motor>(productID, &Car_Motor::pic);
    case 6:
        return textOf<Car_suspension>(productID, &Car_suspension::pic);
    default:
        return std::nullopt;
    }
}

std::optional<GateLevel> GateLevelRow(int gateType, int level) {
    using namespace DictTypes;
    switch (gateType) {
    case 1:
        return gateLevelOf<Cabin_thread_upgrade_price>(level);
    case 2:
        return gateLevelOf<Cabin_plastic_upgrade_price>(level);
    default:
        // Every gateType other than 1 and 2 lands here, so an unknown type still reads a table,
        // unlike an unknown station.
        return gateLevelOf<Cabin_upgrade_price>(level);
    }
}

// Takes the largest id instead of the row count: ids 1, 2 and 5 give 5, not 3. Null rows are
// skipped, and an empty table gives 0.
int GateLevelLimit() {
    if (!G::O || !G::O->Dictionary) return 0;
    int highest = 0;
    for (const auto& r : G::O->Dictionary->GetTableData<DictTypes::Cabin_upgrade_price>())
        if (r) highest = std::max(highest, r->id);
    return highest;
}
