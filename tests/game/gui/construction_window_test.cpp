/*
 * Checks the build menu: the price and count on its entries, the lock behind a main quest, the
 * pointing hand, the hold on floor and camera, and the refusal of a station the player cannot pay
 * for. The fixture puts two stations and a quest into the dictionary before the interface starts.
 * A test then sets buildings, money or variables, opens the menu through the popup manager and
 * reads the entry it finds by workshop id. That order matters, since the entries are compared with
 * the state at the opening. The floor's lock and construction mode are static, so the base fixture
 * resets them around each test.
 */
#include "gui_fixture.hpp"

#include "game/core/metrics_types.hpp"
#include "game/gui/bonus_windows.hpp"
#include "game/gui/construction_window.hpp"
#include "game/player/player_data.hpp"

#include <gtest/gtest.h>

using namespace gui_test;

namespace {

class ConstructionWindowTest : public GuiFixture {
protected:
    // Workshops rows 1 and 2 (station 2 locked behind main quest 5, whose sort_id is 7), before the UI.
    void SetUp() override {
        GuiFixture::SetUp();
        for (int id : {1, 2}) {
            auto w = std::make_shared<DictTypes::Workshops>();
            w->id = id;
            w->name = "Workshop_" + std::to_string(id);
            w->pic = w->name;
            w->build_price = 1000;
            // Station 1 gets 0, which stands for no quest: its entry is expected to be unlocked
            // from the start.
            w->new_quest_id = id == 2 ? 5 : 0;
            dictionary->AddRowData(w);
        }
        auto q = std::make_shared<DictTypes::Quest_New>();
        // The id and sort_id differ on purpose: the lock opens by the id, 5, while its caption
        // shows the sort_id, 7.
        q->id = 5;
        q->sort_id = 7;
        dictionary->AddRowData(q);
    }

    // Puts the row straight into the player's list, with no payment and no object on the floor.
    // The menu counts rows that match both the workshop id and the open factory.
    void addBuildingRow(int uid, int dictID, int factory) {
        auto row = std::make_shared<MetricsTypes::buildings>();
        row->UID = uid;
        row->workshop_dict_id = dictID;
        row->factory = factory;
        player->buildingsData.push_back(row);
    }

    // Opens the menu and runs its first frame.
    ConstructionWindow* open() {
        popups->ShowConstruictionWindow();
        world->tick();
        engine::GameObject* c = popups->layoutCenter.get();
        if (!c || c->childCount() == 0) return nullptr;
        return c->child(c->childCount() - 1)->getComponent<ConstructionWindow>();
    }

    // Ids 1 and 2 are the stations from SetUp; ids -5 to -1 are the belts and other pieces, which
    // have no workshop row here. Null when no entry has the id.
    static ConstructionItem* entry(ConstructionWindow& w, int id) {
        for (ConstructionItem* i : w.gameObject().getComponentsInChildren<ConstructionItem>(true))
            if (i->dict_workshop_id == id) return i;
        return nullptr;
    }
};

// The price is buildPrice times 1.5 to the power of count, rounded down once at the end. 333 with
// two built gives 333 x 2.25 = 749.25, so 749; rounding after each step would give 499 and then
// 748.
TEST(ConstructionItemPrice, GrowsByHalfForEachBuiltStationRoundedDownUpToTheLargestMoneyValue) {
    struct Case {
        int buildPrice, count;
        // Needs 64 bits: 24878997722 does not fit a 32-bit int.
        std::int64_t price;
    };
    // Counts 73 and 74 lie on either side of the cap, as another half on 7155861248802102 goes
    // past kMaxMoney. At 5000 the power is beyond a double's range, so these cases check that the
    // result stops at the cap with the sign of the build price and that a price of zero stays
    // zero.
    for (const Case& c :
         {Case{1000, 0, 1000}, Case{1000, 1, 1500}, Case{1000, 2, 2250}, Case{1000, 3, 3375}, Case{15, 1, 22},
          Case{333, 2, 749}, Case{0, 4, 0},
          // Past 32 bits from the 42nd station of a kind on.
          Case{1000, 42, 24878997722}, Case{1000, 73, 7155861248802102}, Case{1000, 74, kMaxMoney},
          Case{1000, 5000, kMaxMoney}, Case{-1000, 5000, -kMaxMoney}, Case{0, 5000, 0}}) {
        SCOPED_TRACE(testing::Message() << c.buildPrice << " x " << c.count);
        EXPECT_EQ(ConstructionItem::MenuPrice(c.buildPrice, c.count), c.price);
    }
}

TEST_F(ConstructionWindowTest, EntriesShowTheGrownPriceTheCountAndThePiecePrices) {
    startUi();
    settings->simpleBeltPrice = 20;
    settings->elevatorPrice = 12;
    // Two rows of station 1 belong to the open factory 0, so its entry counts 2 and costs 1000 x
    // 1.5 x 1.5 = 2250.
    addBuildingRow(11, 1, 0);
    addBuildingRow(12, 1, 0);
    addBuildingRow(13, 1, 2); // another factory's press does not count
    ConstructionWindow* w = open();
    ASSERT_NE(w, nullptr);
    ConstructionItem* press = entry(*w, 1);
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->priceValue, 2250);
    EXPECT_EQ(label(press->priceText), "2250");
    EXPECT_EQ(label(press->quantityText), "2");
    // The count carries its caption; a belt's entry counts nothing and has none.
    engine::GameObject* caption = press->quantityText->findChild("Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getComponent<engine::Text>()->text, "Built:");
    EXPECT_EQ(entry(*w, -1)->quantityText->findChild("Caption"), nullptr);
    EXPECT_FALSE(press->isLocked());
    for (int id = -5; id <= -1; ++id)
        EXPECT_NE(entry(*w, id), nullptr) << id;
    // Pieces take their prices from the settings, unchanged by any count: entry -1 the simple
    // belt's 20, entry -3 the elevator's 12.
    EXPECT_EQ(label(entry(*w, -1)->priceText), "20");
    EXPECT_EQ(entry(*w, -3)->priceValue, 12);
}

// Station 2 waits for quest 5, so a count of four keeps it locked and five opens it. The challenge
// cases give the two counts opposite answers, which shows which of them was read.
TEST_F(ConstructionWindowTest, AStationEntryIsLockedUntilItsMainQuestIsDoneAndAChallengeUsesTheSharedCount) {
    struct Case {
        const char* name;
        int completed;       // this factory's count
        int challenge;       // "current_challenge"
        int sharedCompleted; // the shared count
        bool locked;
    };
    const Case cases[] = {
        {"four done", 4, 0, 0, true},
        {"five done", 5, 0, 0, false},
        {"challenge: shared four", 5, 1, 4, true},
        {"challenge: shared five", 0, 1, 5, false},
    };
    // In factory 2, so that its own count and the first factory's shared one differ.
    startUi(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setVar("current_challenge", c.challenge, true);
        // Both counts have the same variable name; the last argument picks the shared one, and
        // without it the value goes to the open factory.
        setVar("new_quests_completed1", c.sharedCompleted, true);
        setVar("new_quests_completed1", c.completed);
        ConstructionWindow* w = open();
        ASSERT_NE(w, nullptr);
        ConstructionItem* e = entry(*w, 2);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->isLocked(), c.locked);
        EXPECT_EQ(shown(e->lockText), c.locked);
        EXPECT_EQ(shown(e->lockImage), c.locked);
        EXPECT_EQ(shown(e->priceText), !c.locked);
        EXPECT_EQ(shown(e->quantityText), !c.locked) << "the count hides with its caption";
        EXPECT_EQ(shown(e->coinImage), !c.locked);
        EXPECT_EQ(e->gameObject().getComponent<ButtonAdvanced>()->isInteractable(), !c.locked);
        if (c.locked) {
            const std::string lock = label(e->lockText);
            // Looks at the last two characters alone, so the wording before the quest's number may
            // change or be translated.
            EXPECT_EQ(lock.substr(lock.size() - 2), " 7") << lock;
        }
        // The closing animation has to end before the next case, or the old menu would still be in
        // the container.
        w->Hide();
        run(1.1);
    }
}

TEST_F(ConstructionWindowTest, ThePointingHandShowsOnlyOnTheFirstOpeningWhileTheMainQuestIsEarly) {
    struct Case {
        const char* name;
        int opened;
        int mainQuest;
        bool hand;
    };
    startUi();
    for (const Case& c : {Case{"first, quest 1", 0, 1, true}, Case{"first, quest 2", 0, 2, false},
                          Case{"later, quest 1", 1, 1, false}}) {
        SCOPED_TRACE(c.name);
        // Opening the menu sets this variable to 1, so each case has to write its own value again.
        setVar("construction_window_opened", c.opened);
        setVar("active_main_quest_id", c.mainQuest);
        ConstructionWindow* w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(shown(w->helperHand), c.hand);
        EXPECT_EQ(var("construction_window_opened"), 1);
        w->Hide();
        run(1.1);
    }
}

// The camera's follow factor, 7 from startUi, is kept in cameraCurrentSetting while the menu holds
// it at 0, and Hide puts it back.
TEST_F(ConstructionWindowTest, ShowLocksTheFloorAndStopsTheCameraHideUndoesBothAndCloses) {
    startUi();
    engine::LogCapture log;
    ConstructionWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(FactoryManager::areClicksLocked);
    EXPECT_EQ(camera->followFactor, 0.0f);
    EXPECT_EQ(w->cameraCurrentSetting, 7.0f);
    EXPECT_TRUE(log.contains("PLAY: WindowFullscreenShow"));
    EXPECT_TRUE(log.contains("RECT HEIGHT: "));
    auto* r = w->gameObject().getComponent<engine::RectTransform>();
    // The offsets make the window 22 units wider than its anchors on either side, 44 in all, and
    // 300 units less high.
    EXPECT_EQ(r->offsetMin(), glm::vec2(-22, 100));
    EXPECT_EQ(r->offsetMax(), glm::vec2(22, -200));

    // The second call meets a window that is already closing and must change nothing: the factor
    // still has to be 7. Lock and camera are checked before any time runs, so both are released at
    // once and not at the end of the animation.
    w->Hide();
    w->Hide();
    EXPECT_FALSE(FactoryManager::areClicksLocked);
    EXPECT_EQ(camera->followFactor, 7.0f);
    EXPECT_TRUE(log.contains("PLAY: WindowFullscreenHide"));
    run(1.1);
    EXPECT_EQ(childrenOf(popups->layoutCenter), 0);

    ConstructionWindow* again = open();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->scrollObject);
    again->LockScroll();
    EXPECT_FALSE(again->scrollObject->vertical);
    EXPECT_FALSE(again->scrollObject->horizontal);
}

// The price of 24878997722 cut to a signed 32-bit int would be -890806054, which 1000000 coins
// would cover. The test makes sure that the full value is compared with the balance.
TEST_F(ConstructionWindowTest, TheFortyThirdStationOfAKindCostsMoreThanAMillionAndIsRefused) {
    startUi();
    for (int uid = 1; uid <= 42; ++uid)
        addBuildingRow(uid, 1, 0);
    // changeMoney takes a difference, so subtracting the present balance leaves exactly 1000000.
    player->changeMoney(1000000 - player->money, false);
    ConstructionWindow* w = open();
    ASSERT_NE(w, nullptr);
    ConstructionItem* press = entry(*w, 1);
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->priceValue, 24878997722);
    EXPECT_EQ(label(press->priceText), "24878997722");
    tapAndWait(press->gameObject());
    EXPECT_FALSE(FactoryManager::inConstructionMode) << "no ghost at a wrapped price";
    EXPECT_EQ(player->money, 1000000);
    auto* noMoney = dynamic_cast<NoMoneyPopup*>(lastWindow(popups->layoutCenter));
    ASSERT_NE(noMoney, nullptr);
    EXPECT_EQ(noMoney->gameObject().name(), "NoMoney");
}

TEST_F(ConstructionWindowTest, BuyingWithTooLittleMoneyClosesTheMenuAndOpensTheNoMoneyPopup) {
    startUi();
    // Leaves 14 coins against a price of 15, one short, to test the edge of the comparison.
    player->changeMoney(-player->money + 14, false);
    ConstructionWindow* w = open();
    ASSERT_NE(w, nullptr);
    ConstructionItem* belt = entry(*w, -1);
    ASSERT_NE(belt, nullptr);
    ASSERT_EQ(belt->priceValue, 15);
    tapAndWait(belt->gameObject());
    // The wait of 0.25 s is long enough for the button to act but shorter than the closing, so the
    // menu can still be asked.
    EXPECT_TRUE(w->isClosing());
    EXPECT_FALSE(FactoryManager::inConstructionMode);
    EXPECT_EQ(player->money, 14);
    auto* noMoney = dynamic_cast<NoMoneyPopup*>(lastWindow(popups->layoutCenter));
    ASSERT_NE(noMoney, nullptr);
    EXPECT_EQ(noMoney->gameObject().name(), "NoMoney");
    EXPECT_TRUE(FactoryManager::areClicksLocked) << "the no-money popup holds the lock";
}

} // namespace
