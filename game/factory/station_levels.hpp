#pragma once

#include <optional>
#include <string>

// The values of one level of a station's upgrade table.
struct StationLevel {
    int slot1 = 0, slot2 = 0, slot3 = 0;
};

// Row `level` of the upgrade table of station dictID; nullopt when the station has no table or the row
// is missing.
std::optional<StationLevel> StationLevelRow(int dictID, int level);

// The resource name of product `productID` of a product station (1 body, 4 colour, 5 motor,
// 6 suspension); nullopt for any other station or a missing row.
std::optional<std::string> StationProductName(int dictID, int productID);
