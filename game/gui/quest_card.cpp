/*
 * Turns the number columns of a quest into the texts and sprite paths that a window displays,
 * without touching a window itself. A short-lived builder holds references to the quest, the texts
 * and the design tables, and its steps fill one result. The quest line and type decide whether the
 * description and picture are made by type or by production stage, and the type path hands stage
 * quests over to the stage path. The reward is added last and depends on the prize columns alone.
 */
#include "game/gui/quest_card.hpp"

#include "game/core/data_manager.hpp"
#include "game/core/l10n_types.hpp"
#include "game/core/localization_manager.hpp"
#include "game/gui/window_style.hpp"
#include "game/player/quest_events.hpp"

#include <initializer_list>
#include <string_view>

namespace {

constexpr const char* kUpgrade = "WorkShops/Upgrade/";

// Every occurrence of the placeholder, as plain text.
using window_style::replaced;

// Serves one quest: out_ is filled step by step and not cleared, so a second build() would start
// from the leftovers of the first.
class Builder {
public:
    Builder(const QuestFields& quest, QuestLine line, LocalizationManager& l10n, DataManager& design)
        : q_(quest), line_(line), l10n_(l10n), design_(design) {}

    QuestCardText build() {
        out_.title = generic("quest") + " " + std::to_string(q_.sort_id);
        if (line_ == QuestLine::Legacy)
            q_.type == QuestEventType::Income ? byType() : byStage();
        else
            byType();
        reward();
        return out_;
    }

private:
    std::string generic(const std::string& key) { return l10n_.GetText(key); }
    std::string partName(int rowId) { return l10n_.GetText<L10nTypes::Car_Parts>(rowId); }

    // The template with @@1 = the target and @@2, @@3, ... = the rest, in order.
    void describe(std::string text, std::initializer_list<std::string> rest = {}) {
        // The target goes in first, then n counts up from 2: with target 5 and rest {"door"},
        // "Make @@1 @@2" becomes "Make 5 door". A value whose placeholder is absent from the
        // template is dropped silently. "@@1" also matches the start of "@@10", so the scheme
        // holds for at most nine values.
        text = replaced(std::move(text), "@@1", std::to_string(q_.target_number));
        int n = 2;
        for (const std::string& value : rest)
            text = replaced(std::move(text), "@@" + std::to_string(n++), value);
        out_.description = std::move(text);
    }

    // The picture and text id of the last Car_Parts row of the quest's stage and kind; without one
    // the stage's default picture and text row 1.
    struct Part {
        std::string picture;
        int textId = 1;
    };
    // The row's Car column holds the kind within its stage, so callers pass the car for stages 2
    // to 4, the suspension for 5 and 6, and the motor for 7. A column of 0 is looked up as kind 1.
    // The loop doesn't stop at a match, which is why the last row wins.
    Part part(int kindColumn, const std::string& defaultPicture) {
        const int kind = kindColumn == 0 ? 1 : kindColumn;
        Part found{defaultPicture, 1};
        for (const auto& row : design_.GetTableData<DictTypes::Car_Parts>())
            if (row->Car == kind && row->Stage == q_.stage) found = {row->Pic.value_or(""), row->id};
        // The folder is added here for the default and the found picture alike, so callers pass
        // bare names.
        found.picture = kUpgrade + found.picture;
        return found;
    }
    // Maps 0 to 1 just as part() does, so the default picture and the row lookup agree:
    // "Stage_3_car_" with column 0 gives "Stage_3_car_1".
    static std::string numbered(const std::string& prefix, int kindColumn) {
        return prefix + std::to_string(kindColumn == 0 ? 1 : kindColumn);
    }

    // The offset leads from a car number to its row in the Car_Parts texts: car 2 with offset 28
    // reads row 30, with offset 32 row 34. Without a car number the text for any body is used.
    std::string bodyWord(int offset, const char* anyKey) {
        return q_.car > 0 ? partName(q_.car + offset) : generic(anyKey);
    }
    std::string suspensionWord() {
        return q_.suspention > 0 ? generic("quest10_suspension" + std::to_string(q_.suspention))
                                 : generic("any_suspension");
    }
    std::string engineWord() {
        return q_.motor > 0 ? generic("quest10_engine" + std::to_string(q_.motor)) : generic("any_engine");
    }

    // Stages 9, 10, 11 and 90: a car with its body, suspension and engine.
    void assembled(const std::string& suffix, int bodyOffset, const char* anyBody,
                   const std::string& prefix) {
        // The words fill @@2, @@3 and @@4 in this order. A column of 0 gives an "any" word here,
        // while the picture below falls back to kind 1.
        const std::string body = bodyWord(bodyOffset, anyBody);
        const std::string suspension = suspensionWord();
        const std::string engine = engineWord();
        // The suffix is joined on before the placeholders are filled, so it may contain
        // placeholders too.
        describe(generic("quest_assemble_number10") + suffix, {body, suspension, engine});
        out_.picture = part(q_.car, numbered(prefix, q_.car)).picture;
    }

    // The name comes from the row that part() found, so text and picture describe the same part;
    // without a row it is text row 1.
    void produced(const Part& p) {
        describe(generic("quest_produce_number"), {partName(p.textId)});
        out_.picture = p.picture;
    }

    // Serves legacy quests as well as new quests of type StageReached. Both lines share most
    // stages; only 91, 104 and 202 look at the line.
    void byStage() {
        const bool legacy = line_ == QuestLine::Legacy;
        const std::string stage = std::to_string(q_.stage);
        switch (q_.stage) {
        case 0:
            describe(generic("quest_sell_number"), {generic("steel")});
            out_.picture = kUpgrade + std::string("MetalBrick");
            return;
        case 1:
            describe(generic("quest_produce_number"), {partName(1)});
            out_.picture = kUpgrade + std::string("Stage_1");
            return;
        case 2:
        case 3:
        case 4:
            produced(part(q_.car, numbered("Stage_" + stage + "_car_", q_.car)));
            return;
        case 5:
            produced(part(q_.suspention, numbered("Chassis_", q_.suspention)));
            return;
        case 6:
            produced(part(q_.suspention, "Stage_6"));
            return;
        case 7:
            produced(part(q_.motor, numbered("Engine", q_.motor)));
            return;
        case 8: {
            // Suspension 2 reads text row 18. The chassis fills @@2 and the engine @@3, with no
            // body word as in the later assembly stages.
            const std::string chassis =
                q_.suspention > 0 ? partName(q_.suspention + 16) : generic("any_suspension2");
            describe(generic("quest_assemble_number8_new"), {chassis, engineWord()});
            out_.picture = kUpgrade + std::string("ChassisWheelsMotor1");
            return;
        }
        case 9:
            assembled("", 28, "any_chassis", "Stage_9_car_");
            return;
        case 10:
            assembled("", 32, "any_auto", "Stage_10_car_");
            return;
        case 11:
            assembled(" " + generic("scanner_tested"), 32, "any_auto", "Stage_10_car_");
            return;
        case 90:
            assembled(", " + generic("set_carseats"), 28, "any_chassis", "Stage_9_car_");
            return;
        case 91:
            // Legacy quests leave the switch here and get the general production text below, with
            // no picture set.
            if (legacy) break;
            // The car number enters the text key and the picture name as it stands; 0 is not
            // turned into 1 here.
            describe(generic("quest_assemble_number91_" + std::to_string(q_.car)));
            out_.picture = kUpgrade + ("stage91-car_" + std::to_string(q_.car));
            return;
        case 102:
            describe(generic("make_carseats"));
            out_.picture = kUpgrade + std::string("Seat");
            return;
        case 104:
            if (legacy) break;
            describe(generic("produce_dashboards"));
            out_.picture = kUpgrade + std::string("Dashboard");
            return;
        case 202:
            describe(generic("produce_dashboards"));
            out_.picture = kUpgrade + std::string(legacy ? "Workshop_dashboard" : "Dashboard");
            return;
        default:
            break;
        }
        // Reached by stages without a case and by the legacy breaks above. Only the target is
        // filled in, and the picture stays unset.
        describe(generic("quest_produce_number"));
    }

    std::string workshopPicture(int workshopId) {
        return kUpgrade + design_.GetRowData<DictTypes::Workshops>(workshopId)->pic.value_or("");
    }

    void byType() {
        const std::string target = std::to_string(q_.target_number);
        // The text key carries the type's number. Income, StageReached and the default case use
        // other keys.
        const std::string key = "quest_type" + std::to_string(q_.type);
        // The stage column changes its meaning with the type: a production stage for StageReached,
        // a workshop id for WorkshopLevel and BuildingCount, and a Car_colors row for Painting.
        switch (q_.type) {
        case QuestEventType::Income:
            describe(generic("quest_earn_money"), {generic("steel")});
            out_.picture = kUpgrade + std::string("Coins");
            return;
        case QuestEventType::StageReached:
            byStage();
            return;
        case QuestEventType::WorkshopLevel: {
            // The workshop's name comes first here, the target second.
            const std::string name = l10n_.GetText<L10nTypes::Workshops>(q_.stage);
            // describe() would put the target at @@1, so this case fills the text by hand: "@@1 to
            // level @@2" with "Press" and 3 becomes "Press to level 3".
            out_.description = replaced(replaced(generic(key), "@@1", name), "@@2", target);
            out_.picture = workshopPicture(q_.stage);
            out_.extraIcon = "WorkShops/UpgradeIcon";
            return;
        }
        case QuestEventType::BuildingCount:
            describe(generic(key), {l10n_.GetText<L10nTypes::Workshops>(q_.stage)});
            out_.picture = workshopPicture(q_.stage);
            out_.extraIcon = "WorkShops/QtyIcon";
            return;
        case QuestEventType::GateLevel:
            describe(generic(key));
            out_.picture = kUpgrade + std::string("Budka");
            out_.extraIcon = "WorkShops/UpgradeIcon";
            return;
        case QuestEventType::MonthProfit:
            describe(generic(key));
            out_.picture = kUpgrade + std::string("Coins");
            out_.extraIcon = "WorkShops/TimeIcon";
            return;
        case QuestEventType::YearProfit:
            describe(generic(key));
            out_.picture = kUpgrade + std::string("Coins");
            out_.extraIcon = "WorkShops/YearIcon";
            return;
        case QuestEventType::Repair:
            describe(generic(key));
            out_.picture = kUpgrade + std::string("Workshop_body_press");
            out_.extraIcon = "WorkShops/FixIcon";
            return;
        case QuestEventType::Painting: {
            // The design row supplies only the picture name; the colour's displayed name comes
            // from the text table under the same id.
            const auto colour = design_.GetRowData<DictTypes::Car_colors>(q_.stage);
            describe(generic(key), {l10n_.GetText<L10nTypes::Car_colors>(q_.stage)});
            out_.picture = kUpgrade + ("Color" + colour->color_name.value_or(""));
            return;
        }
        case QuestEventType::ScrapCollected:
            describe(generic(key));
            out_.picture = kUpgrade + std::string("Scrap");
            return;
        case QuestEventType::ZonesOpened:
            // The text names no number.
            out_.description = generic(key);
            out_.picture = kUpgrade + std::string("ShopExpand");
            return;
        case QuestEventType::GateCount:
            describe(generic(key));
            out_.picture = kUpgrade + std::string("Budka");
            out_.extraIcon = "WorkShops/QtyIcon";
            return;
        case QuestEventType::ChallengeWon:
            describe(generic(key));
            out_.picture = kUpgrade + std::string("ChallengeIconForQuest");
            out_.extraIcon = "WorkShops/UpgradeIcon";
            return;
        default:
            describe(generic("quest_produce_number"));
            return;
        }
    }

    // For type 1 prize_number is an amount; for types 2 to 5 it is the id of a row in the table
    // that belongs to the type. Any other type leaves the reward at None.
    void reward() {
        const int x = q_.prize_number;
        switch (q_.prize_type) {
        case 1:
            out_.reward = QuestCardText::Reward::Money;
            out_.rewardText = std::to_string(x);
            return;
        case 2:
            out_.reward = QuestCardText::Reward::Workshop;
            out_.rewardText = l10n_.GetText<L10nTypes::Workshops>(x);
            out_.rewardPicture =
                "WorkShops/Damage/" + design_.GetRowData<DictTypes::Workshops>(x)->pic.value_or("");
            return;
        case 3:
            // The fetched row is a temporary that lives until the end of the statement, so the
            // reference to its pic stays valid throughout the call.
            partReward<L10nTypes::car_body>(design_.GetRowData<DictTypes::car_body>(x)->pic);
            return;
        case 4:
            partReward<L10nTypes::Car_Motor>(design_.GetRowData<DictTypes::Car_Motor>(x)->pic);
            return;
        case 5:
            partReward<L10nTypes::Car_suspension>(design_.GetRowData<DictTypes::Car_suspension>(x)->pic);
            return;
        default:
            return;
        }
    }
    // Names selects the text table to match the design table the caller took pic from; both are
    // read with the same prize_number.
    template <class Names> void partReward(const db::Text& pic) {
        out_.reward = QuestCardText::Reward::Part;
        out_.rewardText = l10n_.GetText<Names>(q_.prize_number);
        out_.rewardPicture = "Car_Body/" + pic.value_or("");
    }

    const QuestFields& q_;
    QuestLine line_;
    LocalizationManager& l10n_;
    DataManager& design_;
    QuestCardText out_;
};

} // namespace

QuestCardText questCardText(const QuestFields& quest, QuestLine line, LocalizationManager& l10n,
                            DataManager& design) {
    // The quest may be a temporary made by questFields(). The Builder keeps only a reference to
    // it, which is enough because the Builder is gone when this statement ends.
    return Builder(quest, line, l10n, design).build();
}
