// The challenges list and its cards on the real factory interface, and the rules of what a card shows.
#include "gui_fixture.hpp"

#include "engine/ui/layout.hpp"
#include "game/core/dict_types.hpp"
#include "game/gui/challenge_windows.hpp"
#include "game/gui/window_style.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a map row with just the fields the card rules read. Types 1 and 3 are measured in money,
// 2 in parts made out of stage_number, and 5 in years held out. Goals that a type doesn't use are
// passed as 0.
DictTypes::Quest_Maps mapOf(int type, int targetYear, std::int64_t money, int stage, int number) {
    DictTypes::Quest_Maps m;
    m.type = type;
    m.target_year = targetYear;
    m.target_money = money;
    m.target_stage = stage;
    m.stage_number = number;
    return m;
}

// Only the last digit decides: 1 takes "year", 2 to 4 take "years2-4", the rest "years". So 21
// goes with 1, 2023 with 3, and 10 with 0.
TEST(ChallengeRules, YearWordsByTheLastDigit) {
    struct Case {
        int n;
        const char* key;
    } cases[] = {{1, "year"},   {2, "years2-4"}, {3, "years2-4"},    {4, "years2-4"}, {5, "years"},
                 {10, "years"}, {21, "year"},    {2023, "years2-4"}, {2025, "years"}, {0, "years"}};
    for (const Case& c : cases)
        EXPECT_EQ(challenge_rules::yearWordKey(c.n), c.key) << c.n;
}

// The fill is progress over goal, held at 1: 4000 of 2500 would be 1.6. A time map counts months
// against years times 12 and shows calendar years from 2022, a begun year counting as whole: 30
// months are 2.5 years, so 2025. A goal of zero gives an empty bar instead of a division by zero.
TEST(ChallengeRules, ProgressByMapType) {
    struct Case {
        const char* what;
        DictTypes::Quest_Maps map;
        std::int64_t v;
        const char* text;
        // Stays empty for maps that aren't measured in time, since their text needs no unit.
        const char* word;
        float fill;
    } cases[] = {
        {"a stage map", mapOf(2, 2, 0, 4, 100), 40, "40 / 100", "", 0.4f},
        {"a money map", mapOf(1, 2, 25000, 0, 0), 5000, "5000 / 25000", "", 0.2f},
        {"a money map past its goal", mapOf(3, 2, 2500, 0, 0), 4000, "4000 / 2500", "", 1.0f},
        {"a time map of 3 years, 30 months in", mapOf(5, 3, 0, 0, 0), 30, "2025 / 2025", "years",
         30.0f / 36.0f},
        {"a time map of 2 years, not begun", mapOf(5, 2, 0, 0, 0), 0, "2022 / 2024", "years2-4", 0.0f},
        {"a stage map without a count", mapOf(2, 2, 0, 4, 0), 40, "40 / 0", "", 0.0f},
        {"a time map without years", mapOf(5, 0, 0, 0, 0), 5, "2023 / 2022", "years2-4", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto p = challenge_rules::progressOf(c.map, c.v);
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.yearWordKey, c.word);
        EXPECT_FLOAT_EQ(p.fill, c.fill);
    }
    EXPECT_TRUE(challenge_rules::countsMonths(mapOf(5, 3, 0, 0, 0)));
    // A money map also carries a target year, so the type has to decide and not the presence of
    // years.
    EXPECT_FALSE(challenge_rules::countsMonths(mapOf(3, 3, 2500, 0, 0)));
}

TEST(ChallengeRules, AnUnknownTypeTakesTheFirstColour) {
    // Indexed by map type: type 4 reads 3. The fallback is colour 0 itself and not the table's
    // first entry, which is 1 here, so the two can't be confused.
    const std::vector<int> table{1, 0, 1, 2, 3, 1};
    EXPECT_EQ(challenge_rules::colourIndexOf(4, table), 3);
    // Capturing starts after the valid lookup, so the two warnings come from 7 and -1, one for
    // each side of the table.
    engine::LogCapture log;
    EXPECT_EQ(challenge_rules::colourIndexOf(7, table), 0);
    EXPECT_EQ(challenge_rules::colourIndexOf(-1, table), 0);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 2);
}

// Puts three maps of different types in the dictionary, lets a test store progress and records,
// then opens the real window and reads its cards.
class ChallengesListTest : public gui_test::GuiFixture {
protected:
    void onGlobalBuilt() override {
        // Map 1 earns money, 2 makes parts, 3 holds out for 3 years.
        const DictTypes::Quest_Maps maps[] = {mapOf(1, 2, 25000, 0, 0), mapOf(2, 2, 0, 4, 400),
                                              mapOf(5, 3, 0, 0, 0)};
        for (const auto& m : maps) {
            auto row = std::make_shared<DictTypes::Quest_Maps>(m);
            // The count is read before the row is added, hence the + 1: in an empty table the
            // scenes become FChallenge1 to FChallenge3.
            row->scene = "FChallenge" +
                         std::to_string(global->Dictionary->GetTableData<DictTypes::Quest_Maps>().size() + 1);
            global->Dictionary->AddRowData(row);
        }
    }

    // Stores a map's saved run. Value and month are separate because a time map's card reads the
    // month, while the others read the value. Call it before openList, which builds the cards from
    // what is stored.
    void addRow(int map, std::int64_t value, int month, int started) {
        auto r = std::make_shared<MetricsTypes::challenges>();
        r->challenge_id = map;
        r->current_value = value;
        r->month = month;
        r->is_started = started;
        metrics().AddRowData(r);
    }
    void addBest(int map, int months) {
        auto b = std::make_shared<MetricsTypes::challenges_best>();
        b->challenge_id = map;
        b->months = months;
        metrics().AddRowData(b);
    }

    // Ticks once after opening so that the window is built, then collects its cards in list order.
    // Children waiting to be destroyed are skipped, as they can still hang in the list. If the
    // window didn't open, the result is empty, so check the size before indexing.
    std::vector<ChallengesBlock*> openList() {
        popups->ShowChallenges();
        world->tick();
        std::vector<ChallengesBlock*> cards;
        auto* list = dynamic_cast<ChallengesPopup*>(lastWindow(popups->layoutCenter));
        EXPECT_NE(list, nullptr);
        if (!list) return cards;
        for (engine::GameObject* c : list->content->children())
            if (!c->pendingDestroy()) cards.push_back(c->getComponent<ChallengesBlock>());
        return cards;
    }

    static std::string sprite(const ChallengesBlock& b) {
        return b.gameObject().getComponent<engine::UiImage>()->sprite;
    }
};

TEST_F(ChallengesListTest, OneCardPerMapLockedBeyondTheLastUnlocked) {
    startUi();
    setVar("last_unlocked_challenge", 2, true);
    const auto cards = openList();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_FALSE(cards[0]->isLocked);
    EXPECT_FALSE(cards[1]->isLocked);
    EXPECT_TRUE(cards[2]->isLocked);
    EXPECT_EQ(sprite(*cards[0]), "Ui/Challenges/Block0"); // money maps take colour 0
    EXPECT_EQ(sprite(*cards[1]), "Ui/Challenges/Block1");
    EXPECT_EQ(sprite(*cards[2]), "Ui/Challenges/Block4");
    EXPECT_TRUE(shown(cards[2]->lockedBlock));
    EXPECT_FALSE(shown(cards[2]->activeBlock));
    EXPECT_EQ(label(cards[1]->challengeNumber), "2");
    // Runs the layout now; the sizes read below depend on it.
    engine::forceRebuild(*canvas);
    for (const ChallengesBlock* c : cards) {
        auto* r = c->gameObject().getComponent<engine::RectTransform>();
        ASSERT_NE(r, nullptr);
        EXPECT_FLOAT_EQ(r->height(), 340.0f);
        EXPECT_GT(r->width(), 1000.0f);
    }

    // A locked card looks it, and does nothing when tapped.
    auto face = [](const ChallengesBlock* c) {
        return c->switchButton->getComponent<engine::UiImage>()->color;
    };
    EXPECT_EQ(face(cards[2]), window_style::kLocked);
    EXPECT_EQ(face(cards[1]), window_style::kButton);
    // Gives a switch somewhere to go, so that staying in Factory2 shows the lock at work and not a
    // missing scene.
    world->scenes().registerScene("Janus", [](engine::Scene&) {});
    tapAndWait(*cards[2]->switchButton);
    // Called past the button as well: the method itself has to refuse a locked map, whatever the
    // button lets through.
    cards[2]->SwitchChallenge();
    EXPECT_EQ(var("current_challenge", true), 0);
    EXPECT_EQ(world->scenes().activeScene()->name(), "Factory2");
}

TEST_F(ChallengesListTest, ProgressWonRecordAndTheRunningMark) {
    startUi();
    setVar("last_unlocked_challenge", 3, true);
    setVar("current_challenge", 2, true);
    // Not running and with a record, so the card shows the win. Its record of 30 months is 2.5
    // years, rounded up to 3, which takes "years2-4".
    addRow(1, 0, 30, 0);
    addBest(1, 30);
    addRow(2, 40, 5, 1);
    addBest(2, 20); // won before, started again: progress
    // The value is 0 and the month 30, so a card that read the wrong field would show an empty bar
    // instead of 30 / 36.
    addRow(3, 0, 30, 1);
    const auto cards = openList();
    ASSERT_EQ(cards.size(), 3u);

    EXPECT_TRUE(shown(cards[0]->finishedBlock));
    EXPECT_FALSE(shown(cards[0]->activeBlock));
    EXPECT_EQ(label(cards[0]->recordText), "<sprite=0> 3 years2-4");
    // The <sprite=0> in the record text is an index into this list, so both must agree for the cup
    // to appear.
    EXPECT_EQ(cards[0]->recordText->getComponent<engine::Text>()->inlineSprites,
              std::vector<std::string>{"Ui/Challenges/Cup0"});

    EXPECT_TRUE(shown(cards[1]->activeBlock));
    EXPECT_EQ(label(cards[1]->progressText), "40 / 400");
    EXPECT_FLOAT_EQ(cards[1]->progressFill->fillAmount, 0.1f);
    EXPECT_TRUE(shown(cards[1]->currentBlock));
    EXPECT_FALSE(shown(cards[0]->currentBlock));

    // The time map reads its months played.
    EXPECT_EQ(label(cards[2]->progressText), "2025 / 2025 years");
    EXPECT_NEAR(cards[2]->progressFill->fillAmount, 30.0f / 36.0f, 1e-5f);
}

TEST_F(ChallengesListTest, TappingACardStoresTheMapAndGoesThroughTheSwitchScene) {
    startUi();
    world->scenes().registerScene("Janus", [](engine::Scene&) {});
    const auto cards = openList();
    tapAndWait(*cards[0]->switchButton);
    EXPECT_EQ(var("current_challenge", true), 1);
    // The tap leads to the switch scene and not straight to the map's own FChallenge1; the stored
    // number carries the choice across.
    EXPECT_EQ(world->scenes().activeScene()->name(), "Janus");
}

TEST_F(ChallengesListTest, TheListIsBuiltAfreshEachTimeItOpens) {
    startUi();
    auto first = openList();
    ASSERT_EQ(first.size(), 3u);
    // Marks an old card, so that a rebuild that kept it can be told from one that made new ones.
    first[0]->gameObject().setName("Stale");
    auto* list = dynamic_cast<ChallengesPopup*>(lastWindow(popups->layoutCenter));
    // Replaces the cards, so the pointers in first must not be used from here on.
    list->UpdateContents();
    world->tick();
    int live = 0;
    for (engine::GameObject* c : list->content->children())
        if (!c->pendingDestroy()) {
            ++live;
            EXPECT_NE(c->name(), "Stale");
        }
    // Exactly three again: old cards left in place would raise the count, and a rebuild that only
    // cleared would leave none.
    EXPECT_EQ(live, 3);
}

} // namespace
