/*
 * Shows the challenges with their progress and lets the player switch to another. The list makes
 * one card per dictionary row; each card joins that row with the player's metrics, works out
 * whether it is locked, in progress or won, and draws that state. The rule functions hold the
 * arithmetic apart from the widgets. Switching stores the chosen id in the metrics and then loads
 * the factory scene. The goal popup reads the same dictionary row and fills the tags of a
 * localized sentence.
 */
#include "game/gui/challenge_windows.hpp"

#include "engine/core/log.hpp"
#include "engine/ui/graphics.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"
#include "game/core/l10n_types.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/metrics_types.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/window_style.hpp"
#include "game/player/factory_switch.hpp"
#include "game/player/player_data.hpp"

#include <algorithm>
#include <cmath>

namespace {

engine::Text* textOf(const engine::Ref<engine::GameObject>& o) {
    engine::GameObject* g = o.get();
    return g ? g->getComponent<engine::Text>() : nullptr;
}

// Gives null for a negative index or one past the end, so a card with a shorter sprite or colour
// list keeps its template look. The pointer leads into the vector and holds only while that is
// unchanged.
template <class T> const T* entry(const std::vector<T>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(index)]
                                                               : nullptr;
}

// A fill of part of whole, inside 0..1; nothing of nothing.
float fillOf(double part, double whole) {
    // Returning early for a zero target also avoids dividing by it. 5 of 20 gives 0.25, and 30 of
    // 20 is held at 1.
    if (whole <= 0.0 || part <= 0.0) return 0.0f;
    return static_cast<float>(std::clamp(part / whole, 0.0, 1.0));
}

} // namespace

// ---- rules ----

namespace challenge_rules {

// Returns a localization key chosen by the last digit alone: 1 gives "year", 3 gives "years2-4",
// 10 gives "years".
std::string yearWordKey(int number) {
    const int last = std::abs(number) % 10;
    if (last == 1) return "year";
    if (last >= 2 && last <= 4) return "years2-4";
    return "years";
}

int colourIndexOf(int mapType, const std::vector<int>& typeToColourIndex) {
    // The index found is not checked against the colour sets; Init looks each of them up through
    // entry(), which accepts any number.
    if (const int* k = entry(typeToColourIndex, mapType)) return *k;
    engine::logWarning("Challenge type {} has no colour; the first is used", mapType);
    return 0;
}

// Must agree with the order of cases in progressOf: Init uses it to choose between the months and
// the current value of a metrics row, and progressOf then reads that number in the matching unit.
bool countsMonths(const DictTypes::Quest_Maps& map) {
    return map.target_stage <= 0 && map.target_money <= 0;
}

Progress progressOf(const DictTypes::Quest_Maps& map, std::int64_t v) {
    Progress p;
    // A stage goal comes before a money goal if a map has both. target_stage only selects the
    // case; the amount to reach is stage_number.
    if (map.target_stage > 0) {
        p.text = std::to_string(v) + " / " + std::to_string(map.stage_number);
        p.fill = fillOf(static_cast<double>(v), map.stage_number);
        return p;
    }
    if (map.target_money > 0) {
        p.text = std::to_string(v) + " / " + std::to_string(map.target_money);
        p.fill = fillOf(static_cast<double>(v), static_cast<double>(map.target_money));
        return p;
    }
    // The remaining case counts v in months. With target_year 3 and v 13, 13 / 12 rounds up to 2,
    // so the text shows the first year plus 2 against the first year plus 3, and the bar stands at
    // 13 / 36, about 0.36. Month 12 still counts as 1.
    const int lastYear = map.target_year + kFirstYearOfFactory;
    const std::int64_t year =
        static_cast<std::int64_t>(std::ceil(static_cast<double>(v) / 12.0)) + kFirstYearOfFactory;
    p.yearWordKey = yearWordKey(lastYear);
    p.text = std::to_string(year) + " / " + std::to_string(lastYear);
    p.fill = fillOf(static_cast<double>(v), 12.0 * map.target_year);
    return p;
}

} // namespace challenge_rules

// ---- the card ----

void ChallengesBlock::Init(int blockId) {
    currentBlockId = blockId;
    DataManager& metrics = metricsDb();
    // The last unlocked id decides the lock and the current id decides the "playing" mark; the two
    // are independent.
    const int u = variableInt(metrics.GetVariable("last_unlocked_challenge", true).number);
    const int c = variableInt(metrics.GetVariable("current_challenge", true).number);
    auto m = dictionaryDb().GetRowData<DictTypes::Quest_Maps>(blockId);
    if (engine::UiImage* img = challengeImage.get()) img->sprite = "Quests/" + m->scene.value_or("");

    const bool months = challenge_rules::countsMonths(*m);
    std::int64_t v = 0;
    bool started = false;
    // If a challenge has several rows, the last one gives the value, while a single started row is
    // enough to count it as started.
    for (const auto& row : metrics.GetTableData<MetricsTypes::challenges>()) {
        if (row->challenge_id != blockId) continue;
        v = months ? row->month : row->current_value;
        started = started || row->is_started == 1;
    }
    // 0 stands for no record yet, which keeps the card out of the won state.
    int bestMonths = 0;
    for (const auto& best : metrics.GetTableData<MetricsTypes::challenges_best>())
        if (best->challenge_id == blockId) bestMonths = best->months;

    const int k = challenge_rules::colourIndexOf(m->type, typeToColourIndex);
    // Ids open in rising order: with 3 as the last unlocked, card 3 is open and card 4 is locked.
    isLocked = u < blockId;
    if (auto* card = gameObject().getComponent<engine::UiImage>())
        if (const std::string* sprite = entry(blockSprites, isLocked ? 4 : k)) card->sprite = *sprite;
    if (const engine::Rgba* colour = entry(colourVariants, k))
        for (const auto* t : {&finishedTitleText, &progressTitleText, &recordText})
            if (engine::Text* text = textOf(*t)) text->color = *colour;
    // Replaces the whole inline list with one sprite, the one the tag <sprite=0> refers to.
    auto useSprite = [](const engine::Ref<engine::GameObject>& t, const std::vector<std::string>& set,
                        int index) {
        if (engine::Text* text = textOf(t))
            if (const std::string* sprite = entry(set, index)) text->inlineSprites = {*sprite};
    };
    useSprite(finishedTitleText, cupAssets, k);
    useSprite(recordText, cupAssets, k);
    useSprite(progressTitleText, timerAssets, k);
    useSprite(progressText, timerAssets, k);
    if (engine::UiImage* fill = progressFill.get())
        if (const std::string* sprite = entry(fillSprites, k)) fill->sprite = *sprite;

    window_style::setShown(currentBlock, blockId == c);
    if (isLocked) {
        window_style::setShown(lockedBlock, true);
        window_style::setShown(finishedBlock, false);
        window_style::setShown(activeBlock, false);
    } else if (bestMonths <= 0 || started) {
        // In progress covers a challenge without a record and also a won one that has been started
        // again, so a replay shows its progress and not the old record.
        window_style::setShown(activeBlock, true);
        window_style::setShown(finishedBlock, false);
        window_style::setShown(lockedBlock, false);
        const auto progress = challenge_rules::progressOf(*m, v);
        // Stage and money goals leave the key empty and so get no word and no trailing space.
        const std::string word =
            progress.yearWordKey.empty() ? "" : " " + window_style::text(progress.yearWordKey);
        setLabel(progressText.get(), progress.text + word);
        if (engine::UiImage* fill = progressFill.get()) fill->fillAmount = progress.fill;
    } else {
        window_style::setShown(finishedBlock, true);
        window_style::setShown(activeBlock, false);
        window_style::setShown(lockedBlock, false);
        // Months are rounded up to whole years: a record of 25 months reads as 3. bestMonths is
        // above 0 here, so the number is at least 1.
        const int n = static_cast<int>(std::ceil(bestMonths / 12.0));
        setLabel(recordText.get(), "<sprite=0> " + std::to_string(n) + " " +
                                       window_style::text(challenge_rules::yearWordKey(n)));
    }
    if (engine::GameObject* b = switchButton.get()) {
        // The button sits in a scroll view, so its taps arrive through a separate plain button.
        // Disabling the ButtonAdvanced still stops them, because tap() asks isInteractable()
        // first.
        if (auto* button = b->getComponent<ButtonAdvanced>()) button->setEnabled(!isLocked);
        if (auto* face = b->getComponent<engine::UiImage>())
            face->color = isLocked ? window_style::kLocked : window_style::kButton;
    }
    setLabel(challengeNumber.get(), std::to_string(blockId));
}

void ChallengesBlock::SwitchChallenge() {
    if (isLocked || currentBlockId <= 0) return;
    // Stored before the scene load is requested, so that the scene can find the new choice when it
    // comes up.
    metricsDb().SetVariable("current_challenge", currentBlockId, true);
    loadSceneByName(world(), "Janus");
}

// ---- the list ----

void ChallengesPopup::UpdateContents() {
    engine::GameObject* list = content.get();
    if (!list) return;
    // The list is rebuilt from nothing on each call; otherwise a second call would add a second
    // set of cards.
    for (engine::GameObject* child : list->children())
        world().destroy(*child);
    for (const auto& map : dictionaryDb().GetTableData<DictTypes::Quest_Maps>()) {
        engine::GameObject& card = world().instantiate(challengePrefab, list);
        card.transform().localPosition = {0.0f, 0.0f, 0.0f};
        card.transform().localScale = {1.0f, 1.0f, 1.0f};
        if (auto* block = card.getComponent<ChallengesBlock>()) {
            // Caught for each card, so that one challenge with bad data loses its own card and the
            // rest of the list still appears.
            try {
                block->Init(map->id);
            } catch (const std::exception& e) {
                engine::logError("Challenge card {} cannot be shown: {}", map->id, e.what());
                world().destroy(card);
            }
        }
    }
}

// ---- the goal ----

void ChallengeInfoPopup::Init(int challengeId) {
    auto m = dictionaryDb().GetRowData<DictTypes::Quest_Maps>(challengeId);
    std::string part;
    // The first part whose Stage equals the target stage gives the name, and the search ends
    // there. With no such part, or no localization manager, the name stays empty.
    for (const auto& row : dictionaryDb().GetTableData<DictTypes::Car_Parts>()) {
        if (row->Stage != m->target_stage) continue;
        if (LocalizationManager* l10n = G::O ? G::O->L10n.get() : nullptr) {
            bool exists = false;
            part = l10n->GetText<L10nTypes::Car_Parts>(row->id, exists);
        }
        break;
    }
    // The map's type picks the sentence: type 2 reads "challenge_desc_2". All the values below are
    // offered whatever the type, and the tags in the sentence decide which ones appear.
    std::string text = window_style::text("challenge_desc_" + std::to_string(m->type));
    // One pass per tag, in this order, so that a value never has its own tags replaced.
    text = window_style::replaced(std::move(text), "@@NUMBER@@", part);
    text = window_style::replaced(std::move(text), "@@PART@@", std::to_string(m->stage_number));
    // Adds the same first year as the card's progress text, so both name the same final year.
    text = window_style::replaced(std::move(text), "@@YEAR@@",
                                  std::to_string(m->target_year + kFirstYearOfFactory));
    text = window_style::replaced(std::move(text), "@@COINS@@", std::to_string(m->target_money));
    setLabel(challengeDescription.get(), text);
}
