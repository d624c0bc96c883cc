#pragma once

#include "game/core/row_descriptor.hpp"

#include <array>
#include <cstdint>

// Row classes of the player database. Rows that belong to one factory carry its number in
// `factory`; amounts of money are 64-bit.
namespace MetricsTypes {

// clang-format off
#define CF_WORKSHOPS(C)                                                                                      \
    C(int, workshop_dict_id)                                                                                 \
    C(int, slot1_level)                                                                                      \
    C(int, slot2_level)                                                                                      \
    C(int, slot3_level)                                                                                      \
    C(int, factory)
// clang-format on
CF_ROW(workshops, CF_WORKSHOPS)
#undef CF_WORKSHOPS

// clang-format off
#define CF_BUILDINGS(C)                                                                                      \
    C(int, workshop_dict_id)                                                                                 \
    C(int, product_dict_id)                                                                                  \
    C(int, produced)                                                                                         \
    C(int, status)                                                                                           \
    C(int, factory)                                                                                          \
    C(int, UID)
// clang-format on
CF_ROW(buildings, CF_BUILDINGS)
#undef CF_BUILDINGS

#define CF_COMPLETED_QUESTS(C) C(int, factory)
CF_ROW(completed_quests, CF_COMPLETED_QUESTS)
#undef CF_COMPLETED_QUESTS

// clang-format off
#define CF_STATISTICS(C)                                                                                     \
    C(int, trademark_dict_id)                                                                                \
    C(int, year)                                                                                             \
    C(int, player_number)                                                                                    \
    C(int, car1)                                                                                             \
    C(int, car2)                                                                                             \
    C(int, car3)                                                                                             \
    C(int, car4)                                                                                             \
    C(int, car5)                                                                                             \
    C(std::int64_t, profit)                                                                                  \
    C(int, factory)
// clang-format on
// `cars` lets a car category's number index the counts; `sum` leaves car5 out on purpose:
// the statistics window shows four categories.
CF_ROW(
    statistics, CF_STATISTICS,
    std::array<int, 6> cars() const { return {0, car1, car2, car3, car4, car5}; } int sum()
        const { return car1 + car2 + car3 + car4; })
#undef CF_STATISTICS

#define CF_STAT_PRIZES(C) C(int, type) C(int, count) C(std::int64_t, amount) C(int, year) C(int, factory)
CF_ROW(stat_prizes, CF_STAT_PRIZES)
#undef CF_STAT_PRIZES

#define CF_ENTRANCE_GATES(C) C(int, level) C(int, factory) C(int, gate_id)
CF_ROW(entrance_gates, CF_ENTRANCE_GATES)
#undef CF_ENTRANCE_GATES

#define CF_OPENED_ZONES(C) C(int, factory) C(int, zone_id)
CF_ROW(opened_zones, CF_OPENED_ZONES)
#undef CF_OPENED_ZONES

// Row ids are factory numbers; the first factory (number 0) keeps row 1.
#define CF_FACTORIES(C) C(int, year) C(int, best_year)
CF_ROW(factories, CF_FACTORIES)
#undef CF_FACTORIES

// clang-format off
#define CF_CHALLENGES(C)                                                                                     \
    C(int, challenge_id)                                                                                     \
    C(int, month)                                                                                            \
    C(std::int64_t, current_value)                                                                           \
    C(std::int64_t, coins)                                                                                   \
    C(int, keys)                                                                                             \
    C(int, is_started)                                                                                       \
    C(int, starts_new)                                                                                       \
    C(int, wins_new)                                                                                         \
    C(int, loses_new)                                                                                        \
    C(int, is_processed)
// clang-format on
CF_ROW(challenges, CF_CHALLENGES)
#undef CF_CHALLENGES

#define CF_CHALLENGES_BEST(C) C(int, challenge_id) C(int, months)
CF_ROW(challenges_best, CF_CHALLENGES_BEST)
#undef CF_CHALLENGES_BEST

const std::vector<const db::RowDescriptor*>& allTypes();

} // namespace MetricsTypes
