#pragma once

#include "game/core/dict_types.hpp"

#include <optional>
#include <string>

class DataManager;
class LocalizationManager;

// What a quest card (a quest of the new line) or the detail popup of a legacy quest says about its
// quest: the title, the description with its placeholders filled in, the pictures and the reward.

// The two quest tables draw a few stages differently.
enum class QuestLine { New, Legacy };

// The columns the texts are built from; both quest tables have them.
struct QuestFields {
    int type = 0;
    int stage = 0;
    int car = 0;
    int suspention = 0;
    int motor = 0;
    int target_number = 0;
    int prize_type = 0;
    int prize_number = 0;
    int sort_id = 0;
};

template <class QuestRow> QuestFields questFields(const QuestRow& row) {
    return {row.type,          row.stage,      row.car,          row.suspention, row.motor,
            row.target_number, row.prize_type, row.prize_number, row.sort_id};
}

struct QuestCardText {
    enum class Reward { None, Money, Workshop, Part };

    std::string title;
    std::string description;
    // The main picture; unset where the quest names none, so the window keeps what it shows.
    std::optional<std::string> picture;
    // The small icon beside the picture (new quests only); unset: hidden.
    std::optional<std::string> extraIcon;
    Reward reward = Reward::None;
    // The amount of a money prize, or the name of the workshop or part the quest unlocks.
    std::string rewardText;
    // The picture of the workshop or part (empty for money).
    std::string rewardPicture;
};

// The texts of a quest. A missing text or design row (a prize, workshop or colour the quest names)
// throws the localization's or the database layer's error.
QuestCardText questCardText(const QuestFields& quest, QuestLine line, LocalizationManager& l10n,
                            DataManager& design);

// The new quest line draws each `type` its own way; a legacy quest of type 1 is drawn like it and
// every other legacy quest by its production stage.
inline QuestCardText questCardText(const DictTypes::Quest_New& quest, LocalizationManager& l10n,
                                   DataManager& design) {
    return questCardText(questFields(quest), QuestLine::New, l10n, design);
}
inline QuestCardText questCardText(const DictTypes::Quest& quest, LocalizationManager& l10n,
                                   DataManager& design) {
    return questCardText(questFields(quest), QuestLine::Legacy, l10n, design);
}
