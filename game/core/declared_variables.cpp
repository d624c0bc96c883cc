/*
 * Builds the list of player variables with their starting values, once, and hands out the same
 * list on each call. Fixed entries come first, then numbered families whose names are put together
 * in loops, then a run of names that all start at zero. The names are plain strings, so a misspelt
 * one is not caught at compile time.
 */
#include "game/core/declared_variables.hpp"

#include <string>

namespace {

// Starting values that are neither 0 nor 1 for the most part; the remaining defaults stand
// directly in the entries below.
constexpr double kStartMoney = 2000;
constexpr double kStartSteelPrice = 1;
constexpr double kFirstYear = 2022;

std::vector<DataVariableInitializer> build() {
    // Each entry holds a name, a number and a text. Most texts are empty; "temp_manager" and
    // "free_energy_time" start with the text "0" instead.
    std::vector<DataVariableInitializer> v = {
        // Shared by every factory.
        {"factory_id", 0, ""},
        {"keys", 0, ""},
        {"current_challenge", 0, ""},
        {"last_unlocked_challenge", 1, ""},
        {"ads_income", 0, ""},
        {"traffic_source", 0, ""},
        {"traffic_source_resolved", 0, ""},
        // One copy per factory.
        {"money", kStartMoney, ""},
        {"exp", 0, ""},
        {"energy", 0, ""},
        {"level", 1, ""},
        {"id", 0, ""},
        {"steel_price", kStartSteelPrice, ""},
        {"player_brand", 0, ""},
        {"username", 0, ""},
        {"temp_manager", 0, "0"},
        {"free_energy_time", 0, "0"},
        {"current_year", kFirstYear, ""},
        {"current_month", 1, ""},
        {"income_highscore", 0, ""},
        {"score_uploaded", 0, ""},
        {"keys_received", 0, ""},
        {"game_resets", 0, ""},
    };
    // Numbering starts at 1 and has no padding: "newspaper_stage1" to "newspaper_stage10".
    for (int stage = 1; stage <= 10; ++stage)
        v.push_back({"newspaper_stage" + std::to_string(stage), 0, ""});
    v.push_back({"stage10_products", 0, ""});
    for (int place = 1; place <= 3; ++place)
        v.push_back({"quests_completed" + std::to_string(place), 0, ""});
    for (int place = 1; place <= 3; ++place)
        v.push_back({"new_quests_completed" + std::to_string(place), 0, ""});
    // Flags and progress values that share the default 0 and an empty text; a variable needing
    // another default has to be added separately, as "sound_mode" is.
    for (const char* name : {"active_main_quest_id",
                             "active_main_quest_progress",
                             "active_extra_quest1",
                             "active_extra_progress1",
                             "active_extra_quest2",
                             "active_extra_progress2",
                             "active_quest_id",
                             "active_quest_progress",
                             "tutorial_step2",
                             "tutorial_step3",
                             "tutorial_last",
                             "tut_showed7",
                             "tut_showed9",
                             "tut_showed10",
                             "tut_showed11",
                             "tut_showed14",
                             "tut_showed15",
                             "first_conveyor",
                             "first_workshop",
                             "second_workshop",
                             "first_build_workshop_window",
                             "construction_window_opened",
                             "first_quest_reward",
                             "not_first_run",
                             "factory_save_data",
                             "adid_sent"})
        v.push_back({name, 0, ""});
    v.push_back({"sound_mode", 3, ""});
    return v;
}

} // namespace

const std::vector<DataVariableInitializer>& declaredVariables() {
    // Built on the first call, which C++ makes safe across threads, and kept until the program
    // ends, so callers may hold on to the reference.
    static const std::vector<DataVariableInitializer> v = build();
    return v;
}
