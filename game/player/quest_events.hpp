#pragma once

// The kinds of progress event; the same numbers fill the `type` column of the quest rows. Events
// carry them as plain integers.
struct QuestEventType {
    static constexpr int Income = 1;
    static constexpr int StageReached = 2;
    static constexpr int WorkshopLevel = 3;
    static constexpr int BuildingCount = 4;
    static constexpr int GateLevel = 5;
    static constexpr int MonthProfit = 6;
    static constexpr int YearProfit = 7;
    static constexpr int Repair = 8;
    static constexpr int Painting = 9;
    static constexpr int ScrapCollected = 10;
    static constexpr int ZonesOpened = 11;
    static constexpr int GateCount = 12;
    static constexpr int ChallengeWon = 13;

    // Types whose progress keeps the maximum of the reported values; every other type adds.
    static constexpr bool keepsMaximum(int type) {
        return (type >= WorkshopLevel && type <= YearProfit) || type == ZonesOpened || type == GateCount;
    }
};

// One quest place: the active sort id and its progress live in these variables.
struct QuestPlaceVariables {
    int place;
    const char* idVariable;
    const char* progressVariable;
};

inline constexpr QuestPlaceVariables kQuestPlaces[3] = {
    {1, "active_main_quest_id", "active_main_quest_progress"},
    {2, "active_extra_quest1", "active_extra_progress1"},
    {3, "active_extra_quest2", "active_extra_progress2"},
};
