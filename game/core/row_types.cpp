/*
 * Gathers the row descriptors of each data namespace into one list and lets code pick a list by
 * the namespace's name. Each allTypes function owns its list as a function-local static, so the
 * list is built on the first call and later calls return the same vector. typesInNamespace sits on
 * top of them and hands out pointers to those vectors without copying. A row type can be found
 * this way only if its descriptor is listed here by hand.
 */
#include "game/core/dict_types.hpp"
#include "game/core/l10n_types.hpp"
#include "game/core/metrics_types.hpp"

namespace DictTypes {
const std::vector<const db::RowDescriptor*>& allTypes() {
    // Building on first use means the descriptor() calls do not depend on the order in which other
    // source files initialise their globals. The language also makes this first initialisation
    // thread-safe.
    static const std::vector<const db::RowDescriptor*> types{
        &Workshops::descriptor(),
        &Workshop_body_press::descriptor(),
        &Workshop_welding::descriptor(),
        &Workshop_assembly::descriptor(),
        &Workshop_bodyandmotor::descriptor(),
        &Workshop_final_assembly::descriptor(),
        &Workshop_motor_press::descriptor(),
        &Workshop_painting::descriptor(),
        &Workshop_suspension_press::descriptor(),
        &Workshop_suspensionandmotor::descriptor(),
        &Workshop_wheels::descriptor(),
        &Workshop_seatmanufacturing::descriptor(),
        &Workshop_seatInstalling::descriptor(),
        &Workshop_scanner::descriptor(),
        &Workshop_dashboard::descriptor(),
        &Workshop_dashboardinstalling::descriptor(),
        &car_body::descriptor(),
        &Car_Parts::descriptor(),
        &Car_price_factor::descriptor(),
        &Car_colors::descriptor(),
        &Car_suspension::descriptor(),
        &Car_Motor::descriptor(),
        &Quest::descriptor(),
        &Trademarks::descriptor(),
        &Trademarks_stat::descriptor(),
        &Cabin_upgrade_price::descriptor(),
        &Cabin_open_price::descriptor(),
        &Newspaper::descriptor(),
        &MapZones::descriptor(),
        &Quest_New::descriptor(),
        &Cabin_plastic_upgrade_price::descriptor(),
        &Cabin_thread_upgrade_price::descriptor(),
        &Quest_Maps::descriptor(),
    };
    return types;
}
} // namespace DictTypes

namespace MetricsTypes {
const std::vector<const db::RowDescriptor*>& allTypes() {
    static const std::vector<const db::RowDescriptor*> types{
        &workshops::descriptor(),       &buildings::descriptor(),   &completed_quests::descriptor(),
        &statistics::descriptor(),      &stat_prizes::descriptor(), &entrance_gates::descriptor(),
        &opened_zones::descriptor(),    &factories::descriptor(),   &challenges::descriptor(),
        &challenges_best::descriptor(),
    };
    return types;
}
} // namespace MetricsTypes

namespace L10nTypes {
const std::vector<const db::RowDescriptor*>& allTypes() {
    // Names such as Car_Parts and Workshops are also in the DictTypes list. Lookup begins in the
    // enclosing namespace, so an entry copied from one list to another can name a different type.
    static const std::vector<const db::RowDescriptor*> types{
        &Generic::descriptor(),          &About::descriptor(),          &Car_Parts::descriptor(),
        &Newspaper_header::descriptor(), &Newspaper_main::descriptor(), &Trademarks::descriptor(),
        &car_body::descriptor(),         &Car_colors::descriptor(),     &Car_Motor::descriptor(),
        &Car_suspension::descriptor(),   &Workshops::descriptor(),      &RateGameAnswers::descriptor(),
    };
    return types;
}
} // namespace L10nTypes

namespace db {
// The match is exact and case-sensitive: "DictTypes" gives a list, "dicttypes" gives null, so
// callers must test the result. The vector is static and must not be deleted. A new namespace
// needs a branch here besides its own allTypes.
const std::vector<const RowDescriptor*>* typesInNamespace(std::string_view dataTypesNamespace) {
    if (dataTypesNamespace == "DictTypes") return &DictTypes::allTypes();
    if (dataTypesNamespace == "MetricsTypes") return &MetricsTypes::allTypes();
    if (dataTypesNamespace == "L10nTypes") return &L10nTypes::allTypes();
    return nullptr;
}
} // namespace db
