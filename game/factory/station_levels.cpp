#include "game/factory/station_levels.hpp"

#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"

namespace {

template <class T> std::optional<StationLevel> levelOf(int level) {
    if (!G::O || !G::O->Dictionary) return std::nullopt;
    bool exists = false;
    auto row = G::O->Dictionary->GetRowData<T>(level, exists);
    if (!exists || !row) return std::nullopt;
    return StationLevel{row->slot1_value, row->slot2_value, row->slot3_value};
}

template <class T> std::optional<std::string> textOf(int id, db::Text T::*field) {
    if (!G::O || !G::O->Dictionary) return std::nullopt;
    bool exists = false;
    auto row = G::O->Dictionary->GetRowData<T>(id, exists);
    if (!exists || !row || !((*row).*field)) return std::nullopt;
    return *((*row).*field);
}

} // namespace

std::optional<StationLevel> StationLevelRow(int dictID, int level) {
    using namespace DictTypes;
    switch (dictID) {
    case 1:
        return levelOf<Workshop_body_press>(level);
    case 2:
        return levelOf<Workshop_welding>(level);
    case 3:
        return levelOf<Workshop_assembly>(level);
    case 4:
        return levelOf<Workshop_painting>(level);
    case 5:
        return levelOf<Workshop_motor_press>(level);
    case 6:
        return levelOf<Workshop_suspension_press>(level);
    case 7:
        return levelOf<Workshop_suspensionandmotor>(level);
    case 8:
        return levelOf<Workshop_wheels>(level);
    case 9:
        return levelOf<Workshop_bodyandmotor>(level);
    case 10:
        return levelOf<Workshop_final_assembly>(level);
    case 11:
        return levelOf<Workshop_seatmanufacturing>(level);
    case 12:
        return levelOf<Workshop_seatInstalling>(level);
    case 13:
        return levelOf<Workshop_scanner>(level);
    case 14:
        return levelOf<Workshop_dashboard>(level);
    case 15:
        return levelOf<Workshop_dashboardinstalling>(level);
    default:
        return std::nullopt;
    }
}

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
