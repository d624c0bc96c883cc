#pragma once

// The market table: per factory and year one "statistics" row of the player's brand (player_number 1)
// and four rivals (2 to 5). Rows of a factory never touch another factory's rows.
//
// PlayerData::FillStatistics() and PlayerData::RegenerateStatistics() are defined in statistics.cpp
// (PlayerData declares them) and forward to the functions below with the current factory, the
// calendar's year and player_brand.

class DataManager;

namespace MarketStatistics {

// The Trademarks_stat position that gives the rival ranges of a year.
int yearCategory(int year);

// Adds the rows of every year of `factory` after its last one up to currentYear + 2, rivals drawn from
// the design ranges. Returns the number of years added: 0 when the factory is up to date, and 0 with
// an error logged (nothing written) when the design data has too few brands or range rows.
int fill(DataManager& metrics, DataManager& dictionary, int factory, int currentYear, int playerBrand);

// Deletes the rows of `factory` and fills them again (a new brand gets fresh years and rivals).
int regenerate(DataManager& metrics, DataManager& dictionary, int factory, int currentYear, int playerBrand);

} // namespace MarketStatistics
