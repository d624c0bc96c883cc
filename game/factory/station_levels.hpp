#pragma once

#include <optional>
#include <string>

// The values of one level of a station's upgrade table, each slot with the price of that level.
struct StationLevel {
    int slot1 = 0, slot2 = 0, slot3 = 0;
    int price1 = 0, price2 = 0, price3 = 0;

    // Value and price of slot 1, 2 or 3 (0 for any other).
    int value(int slot) const { return slot == 1 ? slot1 : slot == 2 ? slot2 : slot == 3 ? slot3 : 0; }
    int price(int slot) const { return slot == 1 ? price1 : slot == 2 ? price2 : slot == 3 ? price3 : 0; }
};

// Row `level` of the upgrade table of station dictID; nullopt when the station has no table or the row
// is missing.
std::optional<StationLevel> StationLevelRow(int dictID, int level);
// The number of rows of station dictID's upgrade table (0 for a station without one).
int StationLevelCount(int dictID);

// The resource name of product `productID` of a product station (1 body, 4 colour, 5 motor,
// 6 suspension); nullopt for any other station or a missing row.
std::optional<std::string> StationProductName(int dictID, int productID);

// One level of an entrance gate: milliseconds between two released parts and the price of the level.
struct GateLevel {
    int speed = 0;
    int price = 0;
};

// Row `level` of the level table of a gate of that raw material (0 metal, 1 threads, 2 plastic);
// nullopt when the row is missing.
std::optional<GateLevel> GateLevelRow(int gateType, int level);
// The highest gate level: the highest row id of the metal gates' table, for every gate.
int GateLevelLimit();
