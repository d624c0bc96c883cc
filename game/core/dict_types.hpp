#pragma once

#include "game/core/row_descriptor.hpp"

#include <cstdint>

// Row classes of the design database, read by the game and never written.
namespace DictTypes {

using db::Text;

// clang-format off
#define CF_WORKSHOPS(C)                                                                                      \
    C(Text, pic)                                                                                             \
    C(Text, name)                                                                                            \
    C(int, build_price)                                                                                      \
    C(int, quest_id)                                                                                         \
    C(Text, slot1)                                                                                           \
    C(Text, slot2)                                                                                           \
    C(Text, slot3)                                                                                           \
    C(Text, pic1)                                                                                            \
    C(Text, pic2)                                                                                            \
    C(Text, pic3)                                                                                            \
    C(int, overload_num)                                                                                     \
    C(Text, incoming_1)                                                                                      \
    C(Text, incoming_2)                                                                                      \
    C(Text, incoming_3)                                                                                      \
    C(int, new_quest_id)
// clang-format on
CF_ROW(Workshops, CF_WORKSHOPS)
#undef CF_WORKSHOPS

// One row per level of a station kind, each slot a value with its price.
// clang-format off
#define CF_WORKSHOP_UPGRADE(C)                                                                               \
    C(int, slot1_value)                                                                                      \
    C(int, slot1_price)                                                                                      \
    C(int, slot2_value)                                                                                      \
    C(int, slot2_price)                                                                                      \
    C(int, slot3_value)                                                                                      \
    C(int, slot3_price)
// clang-format on
CF_ROW(Workshop_body_press, CF_WORKSHOP_UPGRADE)
CF_ROW(Workshop_welding, CF_WORKSHOP_UPGRADE)
CF_ROW(Workshop_assembly, CF_WORKSHOP_UPGRADE)
CF_ROW(Workshop_bodyandmotor, CF_WORKSHOP_UPGRADE)
CF_ROW(Workshop_final_assembly, CF_WORKSHOP_UPGRADE)
CF_ROW(Workshop_motor_press, CF_WORKSHOP_UPGRADE)
CF_ROW(Workshop_painting, CF_WORKSHOP_UPGRADE)
CF_ROW(Workshop_suspension_press, CF_WORKSHOP_UPGRADE)
CF_ROW(Workshop_suspensionandmotor, CF_WORKSHOP_UPGRADE)
CF_ROW(Workshop_wheels, CF_WORKSHOP_UPGRADE)
CF_ROW(Workshop_seatmanufacturing, CF_WORKSHOP_UPGRADE)
CF_ROW(Workshop_seatInstalling, CF_WORKSHOP_UPGRADE)
CF_ROW(Workshop_scanner, CF_WORKSHOP_UPGRADE)
CF_ROW(Workshop_dashboard, CF_WORKSHOP_UPGRADE)
CF_ROW(Workshop_dashboardinstalling, CF_WORKSHOP_UPGRADE)
#undef CF_WORKSHOP_UPGRADE

#define CF_CAR_BODY(C) C(Text, pic) C(Text, name) C(int, required_level)
CF_ROW(car_body, CF_CAR_BODY)
#undef CF_CAR_BODY

#define CF_CAR_PARTS(C) C(int, Stage) C(int, Car) C(int, Price) C(Text, Pic)
CF_ROW(Car_Parts, CF_CAR_PARTS)
#undef CF_CAR_PARTS

#define CF_CAR_PRICE_FACTOR(C) C(int, body) C(int, suspention) C(int, motor) C(int, coefficient)
CF_ROW(Car_price_factor, CF_CAR_PRICE_FACTOR)
#undef CF_CAR_PRICE_FACTOR

#define CF_CAR_COLORS(C) C(Text, color_name)
CF_ROW(Car_colors, CF_CAR_COLORS)
#undef CF_CAR_COLORS

#define CF_CAR_PART_KIND(C) C(int, required_level) C(Text, pic) C(Text, name)
CF_ROW(Car_suspension, CF_CAR_PART_KIND)
CF_ROW(Car_Motor, CF_CAR_PART_KIND)
#undef CF_CAR_PART_KIND

// clang-format off
#define CF_QUEST(C)                                                                                          \
    C(int, place)                                                                                            \
    C(int, type)                                                                                             \
    C(int, stage)                                                                                            \
    C(int, car)                                                                                              \
    C(int, motor)                                                                                            \
    C(int, suspention)                                                                                       \
    C(int, target_number)                                                                                    \
    C(int, prize_type)                                                                                       \
    C(int, prize_number)                                                                                     \
    C(int, sort_id)                                                                                          \
    C(int, no_next)
// clang-format on
CF_ROW(Quest, CF_QUEST)

#define CF_TRADEMARKS(C) C(Text, pic) C(Text, name)
CF_ROW(Trademarks, CF_TRADEMARKS)
#undef CF_TRADEMARKS

// clang-format off
#define CF_TRADEMARKS_STAT(C)                                                                                \
    C(int, min_year)                                                                                         \
    C(int, max_year)                                                                                         \
    C(int, car1_min)                                                                                         \
    C(int, car1_max)                                                                                         \
    C(int, car2_min)                                                                                         \
    C(int, car2_max)                                                                                         \
    C(int, car3_min)                                                                                         \
    C(int, car3_max)                                                                                         \
    C(int, car4_min)                                                                                         \
    C(int, car4_max)                                                                                         \
    C(int, car5_min)                                                                                         \
    C(int, car5_max)
// clang-format on
CF_ROW(Trademarks_stat, CF_TRADEMARKS_STAT)
#undef CF_TRADEMARKS_STAT

#define CF_CABIN_UPGRADE(C) C(int, speed) C(int, price)
CF_ROW(Cabin_upgrade_price, CF_CABIN_UPGRADE)

#define CF_CABIN_OPEN(C) C(int, price)
CF_ROW(Cabin_open_price, CF_CABIN_OPEN)
#undef CF_CABIN_OPEN

#define CF_NEWSPAPER(C) C(int, year) C(int, type) C(Text, pic) C(Text, comment) C(int, steel_price)
CF_ROW(Newspaper, CF_NEWSPAPER)
#undef CF_NEWSPAPER

#define CF_MAP_ZONES(C) C(int, type) C(int, price) C(int, cell_num)
CF_ROW(MapZones, CF_MAP_ZONES)
#undef CF_MAP_ZONES

CF_ROW(Quest_New, CF_QUEST)
#undef CF_QUEST

CF_ROW(Cabin_plastic_upgrade_price, CF_CABIN_UPGRADE)
CF_ROW(Cabin_thread_upgrade_price, CF_CABIN_UPGRADE)
#undef CF_CABIN_UPGRADE

// clang-format off
#define CF_QUEST_MAPS(C)                                                                                     \
    C(int, type)                                                                                             \
    C(Text, scene)                                                                                           \
    C(int, target_year)                                                                                      \
    C(std::int64_t, target_money)                                                                            \
    C(int, target_stage)                                                                                     \
    C(int, stage_number)
// clang-format on
CF_ROW(Quest_Maps, CF_QUEST_MAPS)
#undef CF_QUEST_MAPS

// Declaration order, which the schema upgrade follows.
const std::vector<const db::RowDescriptor*>& allTypes();

} // namespace DictTypes
