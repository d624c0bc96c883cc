// The quest windows built from their templates: the three cards of the new quest line and their
// rewards, the legacy chain's grid and its detail popup.
#include "../services/fake_ad_networks.hpp"
#include "gui_fixture.hpp"

#include "engine/platform/platform_kind.hpp"
#include "engine/ui/layout.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/metrics_types.hpp"
#include "game/gui/quests_window.hpp"
#include "game/gui/tutorial_controller.hpp"
#include "game/player/quest_events.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace gui_test;

namespace {

using Status = AdsAgent::AdsStatus;

// Runs the quest windows against small hand-made quest tables and checks labels, sprites, stored
// variables, log lines and sent requests. A test adds its rows, starts the UI, opens a window and
// then changes progress either through player->questEvent or by writing the variable. After a
// direct write the open window has to be rendered again before its blocks can be checked. Rewards
// are collected by tapping a button or by calling GetReward, and the stored money and collected
// counts show what was paid. The video and legacy fixtures build on this one and share its
// helpers.
class QuestWindowsTest : public GuiFixture {
protected:
    void onGlobalBuilt() override {
        // The tests compare literal English texts, so no other language is offered.
        auto& l10n = globalObject->addComponent<LocalizationManager>();
        l10n.supportedLanguages = {Language::English};
        l10n.openDatabase();
        global->L10n = l10n;
        // Kept in a member as well, so that uploads() can read the requests it recorded.
        http = &globalObject->addComponent<player_test::RecordingHttp>();
        global->HTTPClient = http;
    }

    // Workshops 1 and 2 for the texts of building quests and workshop prizes.
    void addWorkshops() {
        for (int id : {1, 2}) {
            auto w = std::make_shared<DictTypes::Workshops>();
            w->id = id;
            w->pic = "Workshop_" + std::to_string(id);
            dictionary->AddRowData(w);
        }
    }

    // Place 1 is the main chain, 2 and 3 the extra quests. The sort id is the position within a
    // place and is what the active quest variables hold: row 4 is place 2, sort id 1. Prize type 1
    // pays the prize number as money; type 2 gives the workshop with that id, so 2, 2 is workshop
    // 2.
    void newQuest(int id, int place, int sortId, int type, int target, int prizeType, int prize,
                  int stage = 0) {
        auto q = std::make_shared<DictTypes::Quest_New>();
        q->id = id;
        q->place = place;
        q->sort_id = sortId;
        q->type = type;
        q->stage = stage;
        q->target_number = target;
        q->prize_type = prizeType;
        q->prize_number = prize;
        dictionary->AddRowData(q);
    }

    // The main chain 1..3, extra quest 1 with two quests and extra quest 2 with one.
    void addQuestLine() {
        addWorkshops();
        newQuest(1, 1, 1, QuestEventType::BuildingCount, 1, 1, 100, 1);
        newQuest(2, 1, 2, QuestEventType::Income, 1000, 2, 2);
        newQuest(3, 1, 3, QuestEventType::StageReached, 5, 1, 300, 1);
        newQuest(4, 2, 1, QuestEventType::ScrapCollected, 1, 1, 50);
        newQuest(5, 2, 2, QuestEventType::Repair, 2, 1, 200);
        // For a challenge the target tells which one to win, not how many: this card reads "Win
        // challenge 4".
        newQuest(6, 3, 1, QuestEventType::ChallengeWon, 4, 1, 500);
    }

    // The UI with the player registered (so that each sync is an upload) and some money.
    void startQuests(std::int64_t money = 1000) {
        startUi();
        setVar("id", 5);
        setVar("money", static_cast<double>(money));
        // The variables above were written straight to the store, so the player has to read them
        // again.
        player->UpdateVariables();
        player->questPopup = engine::TemplateRef{kQuestDetailTemplate};
    }

    // Null when the topmost centre window is of another type.
    NewQuestsWindow* openQuests() {
        popups->ShowNewQuestsWindow();
        world->tick();
        return dynamic_cast<NewQuestsWindow*>(lastWindow(popups->layoutCenter));
    }

    // Any place other than 1 and 2 yields the card of extra quest 2.
    static QuestsWindow* card(NewQuestsWindow* w, int place) {
        return (place == 1 ? w->mainQuest : place == 2 ? w->extraQuest1 : w->extraQuest2).get();
    }
    // The name must exist in the block, as the result of the search is dereferenced unchecked.
    static engine::GameObject& button(const engine::Ref<engine::GameObject>& block, const char* name) {
        return *block->findChild(name);
    }
    // The marker tells an unbound image from one that is bound but has an empty sprite.
    static std::string sprite(const engine::Ref<engine::UiImage>& image) {
        return image ? image->sprite : "<none>";
    }
    // Looks at the image's own flag only; a hidden parent doesn't make it count as hidden.
    static bool imageShown(const engine::Ref<engine::UiImage>& image) {
        return image && image->gameObject().activeSelf();
    }

    // Places count from 1 and the table from 0, so place 3 is entry 2. This writes the variable
    // alone; an open window shows it after RenderQuestsBlocks.
    void setProgress(int place, int progress) { setVar(kQuestPlaces[place - 1].progressVariable, progress); }
    // Gives the sort id of the place's active quest, or its progress when the flag is set.
    int placeVar(int place, bool progress = false) {
        const auto& v = kQuestPlaces[place - 1];
        return static_cast<int>(var(progress ? v.progressVariable : v.idVariable));
    }
    std::int64_t storedMoney() { return static_cast<std::int64_t>(var("money")); }
    // Counts the getUserData requests sent since the start, so tests compare it with an earlier
    // reading.
    int uploads() const {
        int n = 0;
        for (const auto& r : http->sent)
            if (const std::string* action = r.form.find("action")) n += *action == "getUserData" ? 1 : 0;
        return n;
    }

    player_test::RecordingHttp* http = nullptr;
};

// ---------------------------------------------------------------- cards

TEST_F(QuestWindowsTest, TheThreeCardsShowTheirQuestsAndCollectingMovesTheMainCardOn) {
    addQuestLine();
    startQuests();
    NewQuestsWindow* w = openQuests();
    ASSERT_NE(w, nullptr);
    // The same card object goes on to show the next quest, so this pointer is used again after the
    // reward is collected.
    QuestsWindow* main = card(w, 1);
    EXPECT_TRUE(main->isNewQuest);
    EXPECT_EQ(label(main->questTitle), "Quest 1");
    EXPECT_EQ(label(main->questDescription), "Build 1 × “Body press”");
    EXPECT_EQ(sprite(main->questImage), "WorkShops/Upgrade/Workshop_1");
    EXPECT_TRUE(imageShown(main->questImageExtra));
    EXPECT_EQ(sprite(main->questImageExtra), "WorkShops/QtyIcon");
    EXPECT_EQ(label(main->questNumberNew), "1");
    EXPECT_TRUE(shown(main->RewardMoney));
    EXPECT_EQ(label(main->RewardMoneyAmount), "100");
    EXPECT_TRUE(shown(main->ProgressBlock));
    EXPECT_EQ(label(main->questProgressValue), "0 / <b><color=#FFDD8A>1</color></b>");
    EXPECT_FALSE(shown(main->blockGetRewardMoney));
    EXPECT_FALSE(shown(main->helperHand));
    // The title carries the sort id within the place, not the row id, which is 4 here.
    EXPECT_EQ(label(card(w, 2)->questTitle), "Quest 1");
    EXPECT_EQ(label(card(w, 2)->questDescription), "Collect scrap piles: 1");
    EXPECT_FALSE(imageShown(card(w, 2)->questImageExtra)) << "scrap quests have no extra icon";
    EXPECT_EQ(label(card(w, 3)->questDescription), "Win challenge 4");
    EXPECT_FALSE(shown(w->completedBlock));

    // Building the press completes the quest while the window is open: the card turns to its reward.
    player->questEvent(1, 0, 0, 0, 1, 0, QuestEventType::BuildingCount);
    EXPECT_FALSE(shown(main->ProgressBlock));
    EXPECT_TRUE(shown(main->blockGetRewardMoney));
    EXPECT_TRUE(shown(main->helperHand)) << "the tutorial points at the first reward";
    EXPECT_FALSE(shown(main->rewardVideoButtons[0])) << "no video can be shown on this build";
    EXPECT_EQ(gui->questProgressFill->fillAmount, 1.0f);

    // Read before the tap, so that the requests of the start don't count.
    const int before = uploads();
    tapAndWait(button(main->blockGetRewardMoney, "CollectButton"));
    EXPECT_EQ(storedMoney(), 1100);
    EXPECT_EQ(player->monthProfit, 0) << "a prize is no income";
    // Collecting raises the count of finished quests, moves the place to sort id 2 and clears the
    // progress, which would otherwise carry over into the next quest.
    EXPECT_EQ(var("new_quests_completed1"), 1);
    EXPECT_EQ(placeVar(1), 2);
    EXPECT_EQ(placeVar(1, true), 0);
    EXPECT_EQ(var("first_quest_reward"), 1);
    EXPECT_EQ(uploads(), before + 3) << "the reward's sync, the first reward's and the tutorial page's";
    EXPECT_EQ(gui->questProgressFill->fillAmount, 0.0f) << "the HUD bar shows quest 2";
    // The same card shows the next quest, whose prize is a workshop.
    EXPECT_EQ(label(main->questTitle), "Quest 2");
    EXPECT_EQ(label(main->questDescription), "Earn 1000 coins");
    EXPECT_FALSE(imageShown(main->questImageExtra));
    EXPECT_FALSE(shown(main->RewardMoney));
    // Quest 2 has prize type 2 with number 2, so the money row gives way to the name and picture
    // of workshop 2.
    EXPECT_TRUE(shown(main->RewardWorkshop));
    EXPECT_EQ(label(main->RewardWorkshopName), "Welding");
    EXPECT_EQ(sprite(main->RewardWorkshopImage), "WorkShops/Damage/Workshop_2");
    // Main quest 1 collected in the window: tutorial page 3 takes the window's place.
    EXPECT_TRUE(w->isClosing());
    // The variable marks page 3 as shown; with it at 1, collecting quest 1 no longer opens the
    // page.
    EXPECT_EQ(var("tutorial_step3"), 1);
    auto* tutorial = dynamic_cast<TutorialController*>(lastWindow(popups->layoutCenter));
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->currentStep, 3);

    // The next reward syncs once, and the tutorial page it opens once more.
    setProgress(1, 1000);
    // The first window is closing and would refuse to collect, so a new one is opened and w now
    // points to it.
    w = openQuests();
    card(w, 1)->GetReward();
    // Three uploads from before plus two: the first reward's extra one doesn't come again.
    EXPECT_EQ(uploads(), before + 5);
    EXPECT_EQ(storedMoney(), 1100) << "a workshop prize pays nothing";
    EXPECT_EQ(var("new_quests_completed1"), 2);
}

TEST_F(QuestWindowsTest, OnlyACompleteQuestPaysAndOnlyOnce) {
    addQuestLine();
    startQuests();
    NewQuestsWindow* w = openQuests();
    QuestsWindow* extra = card(w, 2);
    {
        engine::LogCapture log;
        // Called past the hidden button: GetReward checks completeness itself.
        extra->GetReward();
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "is not complete"));
    }
    EXPECT_EQ(storedMoney(), 1000);
    EXPECT_EQ(placeVar(2), 1);

    setProgress(2, 1);
    // The variable was written directly, so the card needs this to swap its progress for the
    // reward.
    w->RenderQuestsBlocks();
    ASSERT_TRUE(shown(extra->blockGetRewardMoney));
    // Two taps in a row, then a direct second call: one prize.
    engine::GameObject& collect = button(extra->blockGetRewardMoney, "CollectButton");
    tap(collect);
    // No time passes between the taps, so the second lands before the wait below.
    tap(collect);
    run(0.25);
    // By now the card holds the second quest, with a target of 2 and its progress cleared, so this
    // call finds nothing complete.
    extra->GetReward();
    EXPECT_EQ(storedMoney(), 1050);
    EXPECT_EQ(var("new_quests_completed2"), 1);
    EXPECT_EQ(placeVar(2), 2);

    // A closing window collects nothing, though its quest is complete.
    setProgress(2, 2);
    w->RenderQuestsBlocks();
    // Hide only begins the closing; the card still exists and can be called, and must turn the
    // call down.
    w->Hide();
    extra->GetReward();
    // The second quest would have added 200.
    EXPECT_EQ(storedMoney(), 1050);
    EXPECT_EQ(var("new_quests_completed2"), 1);
}

TEST_F(QuestWindowsTest, TheLastQuestOfAChainStaysActiveAndCanBeCollectedAgain) {
    addQuestLine();
    startQuests();
    // Two quests collected and the third at 5 of 5: the state just before the chain's end.
    setVar("new_quests_completed1", 2);
    setVar("active_main_quest_id", 3);
    setProgress(1, 5);
    player->UpdateVariables();
    NewQuestsWindow* w = openQuests();
    QuestsWindow* main = card(w, 1);
    main->GetReward();
    EXPECT_EQ(var("new_quests_completed1"), 3);
    EXPECT_EQ(placeVar(1), 3) << "capped at the chain's last sort id";
    EXPECT_EQ(placeVar(1, true), 0);
    // 1000 plus the 300 of quest 3.
    EXPECT_EQ(storedMoney(), 1300);
    EXPECT_EQ(label(main->questTitle), "Quest 3");
    EXPECT_EQ(label(main->questProgressValue), "0 / <b><color=#FFDD8A>5</color></b>");

    // No mark of being finished stops the capped quest: once its progress reaches 5 again it pays
    // another 300, making 1600.
    setProgress(1, 5);
    w->RenderQuestsBlocks();
    main->GetReward();
    EXPECT_EQ(storedMoney(), 1600);
}

TEST_F(QuestWindowsTest, TheCompletedBlockShowsAtTheLastMainQuestOnly) {
    addQuestLine();
    startQuests();
    NewQuestsWindow* w = openQuests();
    // The neighbours on both sides show that the block needs exactly 105, not at least 105. The
    // three rows of the table play no part.
    for (int completed : {104, 105, 106}) {
        SCOPED_TRACE(completed);
        setVar("new_quests_completed1", completed);
        w->RenderQuestsBlocks();
        EXPECT_EQ(shown(w->completedBlock), completed == 105);
    }
}

TEST_F(QuestWindowsTest, CardsRenderByTheirPlacesAndTheirRows) {
    addQuestLine();
    // Third in place 2, so it's reached by setting that place's sort id to 3.
    newQuest(7, 2, 3, QuestEventType::Repair, 0, 1, 10); // a target of 0
    startQuests();
    NewQuestsWindow* w = openQuests();

    // Without extra quest 1 neither it nor the main quest is rendered.
    setVar("active_extra_quest1", 0);
    w->RenderQuestsBlocks();
    EXPECT_FALSE(card(w, 1)->gameObject().activeSelf());
    EXPECT_FALSE(card(w, 2)->gameObject().activeSelf());
    EXPECT_TRUE(card(w, 3)->gameObject().activeSelf());
    // Put back, so that the main card and extra quest 1 are rendered again in the steps below.
    setVar("active_extra_quest1", 1);

    // A challenge quest is done at progress 1 whatever its target.
    setProgress(3, 1);
    w->RenderQuestsBlocks();
    // The target is 4, so comparing progress with it would leave this quest open at 1.
    EXPECT_TRUE(shown(card(w, 3)->blockGetRewardMoney));
    EXPECT_FALSE(shown(card(w, 3)->helperHand)) << "only on the first main quest";

    // A target of 0 shows an empty bar and is never complete.
    setVar("active_extra_quest1", 3);
    // Progress 0 equals the target 0, so a plain comparison would call the quest complete and a
    // plain division would be 0 / 0.
    w->RenderQuestsBlocks();
    QuestsWindow* extra = card(w, 2);
    EXPECT_TRUE(shown(extra->ProgressBlock));
    EXPECT_EQ(extra->questProgressFill->fillAmount, 0.0f);
    EXPECT_FALSE(shown(extra->blockGetRewardMoney));
    extra->GetReward();
    EXPECT_EQ(var("new_quests_completed2"), 0);

    // A sort id without a row: the card hides its content and says why.
    setVar("active_extra_quest1", 9);
    engine::LogCapture log;
    w->RenderQuestsBlocks();
    EXPECT_FALSE(shown(extra->questContent));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "no Quest_New row of place 2 with sort id 9"));
    // With no row there is no prize either, and the money stays as it was.
    extra->GetReward();
    EXPECT_EQ(storedMoney(), 1000);
}

TEST_F(QuestWindowsTest, RewardsOfSomeQuestsOpenATutorialPageOrTheRatingInsteadOfTheWindow) {
    // The sort id equals the row id here, so the main place can be set to a quest by its id
    // despite the gaps between them.
    for (int id : {1, 2, 13, 15, 16, 35, 83, 100})
        newQuest(id, 1, id, QuestEventType::Repair, 1, 1, 10);
    newQuest(115, 2, 1, QuestEventType::Repair, 1, 1, 10);
    startQuests();
    // One collected reward and what should follow it. tutorialStep3 is the value of the variable
    // before collecting, and the two strings are empty, never null, because the loop reads their
    // first character.
    struct Case {
        int id, place, tutorialStep3;
        const char* opens; // the window that takes the quests window's place; empty: none
        const char* logLine;
    };
    // Quest 1 comes twice: with page 3 already shown its reward opens nothing. Quest 16 follows
    // none of the special ids, so the window stays.
    const Case cases[] = {
        {1, 1, 0, "Tutorial", "ShowTutorial: 3"},
        {1, 1, 1, "", ""},
        {2, 1, 0, "Tutorial", "ShowTutorial: 4"},
        {15, 1, 0, "Tutorial", "ShowTutorial: 5"},
        {115, 2, 0, "Tutorial", "ShowTutorial: 6"},
        {13, 1, 0, "RateGame", ""},
        {35, 1, 0, "RateGame", ""},
        {83, 1, 0, "RateGame", ""},
        {100, 1, 0, "RateGame", ""},
        {16, 1, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        setVar("tutorial_step3", c.tutorialStep3);
        // Row 115 is sort id 1 of place 2, while main rows go by their own id.
        setVar(kQuestPlaces[c.place - 1].idVariable, c.place == 1 ? c.id : 1);
        setProgress(c.place, 1);
        NewQuestsWindow* w = openQuests();
        // Starts after the window is open, so only lines logged by collecting are found.
        engine::LogCapture log;
        card(w, c.place)->GetReward();
        // The window closes itself only when another takes its place; otherwise the test hides it
        // below.
        EXPECT_EQ(w->isClosing(), *c.opens != 0);
        if (*c.opens) {
            PopupController* next = lastWindow(popups->layoutCenter);
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->gameObject().name(), c.opens);
            EXPECT_FALSE(next->isPlaceholder());
            EXPECT_TRUE(FactoryManager::areClicksLocked) << "the follow-up holds the floor";
            next->Hide();
        } else {
            w->Hide();
        }
        if (*c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine));
        }
        // Lets the closing windows leave the container, so the next case starts with none and the
        // count after the loop is 0.
        run(1.1);
    }
    EXPECT_EQ(childrenOf(popups->layoutCenter), 0);
}

// ---------------------------------------------------------------- rewarded videos

// The ad service as on a phone, with a rewarded video ready to show.
class QuestVideosTest : public QuestWindowsTest {
protected:
    void startWithVideos() {
        addQuestLine();
        startQuests();
        enableVideos();
    }
    // Plays the ad service's part: the test decides how and when a video ends.
    void outcome(Status status) { ads->OnAdsEvent.invoke(status); }
};

TEST_F(QuestVideosTest, AFinishedVideoPaysThreeTimesAndALateOneAfterAPlainCollectNothing) {
    startWithVideos();
    setProgress(3, 1); // the challenge quest: 500
    NewQuestsWindow* w = openQuests();
    QuestsWindow* extra = card(w, 3);
    ASSERT_TRUE(shown(extra->rewardVideoButtons[0]));

    // A closed video pays nothing and leaves the card as it was.
    tapAndWait(button(extra->blockGetRewardMoney, "VideoButton"));
    EXPECT_EQ(video->shows, 1);
    // The first outcome settles the video, so the Finished sent right after it belongs to nothing
    // and pays nothing.
    outcome(Status::RewardVideoClosed);
    outcome(Status::RewardVideoFinished); // the closed one was the outcome
    EXPECT_EQ(storedMoney(), 1000);
    EXPECT_TRUE(shown(extra->blockGetRewardMoney));

    // Gives the button time to take another tap after the first.
    run(1.0);
    tapAndWait(button(extra->blockGetRewardMoney, "VideoButton"));
    outcome(Status::RewardVideoFinished);
    // 1000 plus three times 500.
    EXPECT_EQ(storedMoney(), 2500);
    EXPECT_EQ(var("new_quests_completed3"), 1);

    // The rate was for that one reward; a video started and then outrun by a plain collect pays
    // nothing when it ends.
    setProgress(2, 1); // scrap: 50
    w->RenderQuestsBlocks();
    QuestsWindow* scrap = card(w, 2);
    tapAndWait(button(scrap->blockGetRewardMoney, "VideoButton"));
    // Collects while the video is still pending. The single rate applies, 2500 plus 50, and the
    // video loses its claim.
    scrap->GetReward();
    EXPECT_EQ(storedMoney(), 2550);
    // Quest 5 is now complete at 2 of 2, so a late Finished applied to whatever the card shows
    // would wrongly pay three times 200.
    setProgress(2, 2); // the next quest, complete too
    w->RenderQuestsBlocks();
    outcome(Status::RewardVideoFinished);
    EXPECT_EQ(storedMoney(), 2550);
    EXPECT_EQ(var("new_quests_completed2"), 1);
}

// ---------------------------------------------------------------- the legacy chain

class LegacyQuestsTest : public QuestWindowsTest {
protected:
    // Places with n1, n2, n3 quests, sort ids from 1, ids counting on; each a 10-part stage quest
    // paying 100 x id.
    void addChain(int n1, int n2, int n3) {
        // Runs on through all places: with 4, 7 and 1 quests, sort id 3 of place 2 has id 7.
        int id = 1;
        for (auto [place, n] : {std::pair{1, n1}, std::pair{2, n2}, std::pair{3, n3}})
            for (int s = 1; s <= n; ++s, ++id) {
                auto q = std::make_shared<DictTypes::Quest>();
                q->id = id;
                q->place = place;
                q->sort_id = s;
                q->type = QuestEventType::StageReached;
                q->stage = 1;
                q->target_number = 10;
                q->prize_type = 1;
                q->prize_number = 100 * id;
                // Marks the end of a place's chain, after which no further quest becomes active.
                q->no_next = s == n ? 1 : 0;
                dictionary->AddRowData(q);
            }
    }
    // Null when the topmost window is not a QuestsWindow.
    QuestsWindow* openGrid() {
        popups->ShowQuestsWindow();
        auto* grid = dynamic_cast<QuestsWindow*>(lastWindow(popups->layoutCenter));
        world->tick();
        return grid;
    }
    // The column's direct children are rows of up to three cells, so the cells are searched for
    // below them.
    static std::vector<QuestGridItem*> cells(QuestsWindow* grid, int place) {
        engine::GameObject* column = (place == 1   ? grid->questColumn1
                                      : place == 2 ? grid->questColumn2
                                                   : grid->questColumn3)
                                         .get();
        return column->getComponentsInChildren<QuestGridItem>(true);
    }
    // Null when the place has no such cell, as for a quest already rewarded.
    static QuestGridItem* cellOf(QuestsWindow* grid, int place, int sortId) {
        for (QuestGridItem* c : cells(grid, place))
            if (c->questNumber == sortId) return c;
        return nullptr;
    }
    // The background sprite tells a cell's state: backImage1 startable, backImage3 active,
    // backImage5 locked.
    static std::string back(QuestGridItem* c) {
        return c->cellImage->getComponent<engine::UiImage>()->sprite;
    }
    // With no detail popup open this is the grid itself, since both are of the same class.
    QuestsWindow* lastDetail() { return dynamic_cast<QuestsWindow*>(lastWindow(popups->layoutCenter)); }
};

TEST_F(LegacyQuestsTest, TheGridListsEachPlacesQuestsInRowsOfThreeAndDropsItsEmptyCells) {
    // Rows of three: 4 quests need two rows with two cells over, 7 need three rows with two over,
    // and 1 needs one row.
    addChain(4, 7, 1);
    startQuests();
    QuestsWindow* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->isPopup);
    // The height follows the longest column, here the three rows of place 2.
    EXPECT_FLOAT_EQ(grid->ScrollContent->getComponent<engine::GridLayoutGroup>()->cellSize.y, 1587.2f);
    EXPECT_FLOAT_EQ(QuestsWindow::gridCellHeight(3), 1587.2f);
    EXPECT_EQ(grid->questColumn1->childCount(), 2);
    EXPECT_EQ(grid->questColumn2->childCount(), 3);
    EXPECT_EQ(cells(grid, 1).size(), 4u) << "the two empty cells of the last row are gone";
    EXPECT_EQ(cells(grid, 2).size(), 7u);
    EXPECT_EQ(cells(grid, 3).size(), 1u);

    // Nothing started: the first quest of each place can be, the rest are locked.
    QuestGridItem* first = cellOf(grid, 2, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isAvailable);
    EXPECT_EQ(back(first), first->backImage1);
    EXPECT_FALSE(first->links[0]->activeSelf()) << "nothing before the first cell";
    QuestGridItem* locked = cellOf(grid, 2, 5);
    EXPECT_FALSE(locked->isAvailable);
    EXPECT_FALSE(locked->isActive);
    EXPECT_EQ(back(locked), locked->backImage5);
    EXPECT_TRUE(locked->links[0]->activeSelf());
    EXPECT_EQ(grid->nextAvailableQuest2, 1);

    // Place 1 all rewarded, quest 3 of place 2 active at 4 of 10.
    setVar("quests_completed1", 4);
    setVar("quests_completed2", 2);
    // An id, not a sort id: place 1 has ids 1 to 4, so 7 is the third quest of place 2.
    setVar("active_quest_id", 7);
    setVar("active_quest_progress", 4);
    engine::LogCapture log;
    grid->RenderQuestsBlock();
    world->tick();
    EXPECT_TRUE(cells(grid, 1).empty());
    // 0 means the place has no quest left to start.
    EXPECT_EQ(grid->nextAvailableQuest1, 0);
    EXPECT_EQ(cells(grid, 2).size(), 5u) << "rewarded quests are not listed";
    EXPECT_TRUE(log.contains("2 KEY NOT FOUND:  1"));
    QuestGridItem* active = cellOf(grid, 2, 3);
    EXPECT_TRUE(active->isActive);
    EXPECT_EQ(back(active), active->backImage3);
    EXPECT_TRUE(active->cellFill->activeSelf());
    EXPECT_FLOAT_EQ(active->cellFill->getComponent<engine::UiImage>()->fillAmount, 0.4f);
    EXPECT_EQ(active->cellFill->getComponent<engine::UiImage>()->sprite, active->frontImage3);
    EXPECT_FALSE(cellOf(grid, 2, 4)->isAvailable) << "the next one waits for the active one";
    // Five quests remain in place 2, which makes two rows the longest column, so the content
    // shrinks.
    EXPECT_FLOAT_EQ(grid->ScrollContent->getComponent<engine::GridLayoutGroup>()->cellSize.y,
                    QuestsWindow::gridCellHeight(2));
}

TEST_F(LegacyQuestsTest, ACellOpensItsQuestToStartCancelOrBeWarnedAbout) {
    addChain(3, 2, 1);
    startQuests();
    QuestsWindow* grid = openGrid();

    cellOf(grid, 1, 1)->onQuestClick();
    QuestsWindow* detail = lastDetail();
    // The popup must be a window of its own above the grid, which stays open and is used again
    // below.
    ASSERT_NE(detail, grid);
    EXPECT_TRUE(detail->isPopup);
    EXPECT_EQ(detail->QuestPlace, 1);
    EXPECT_EQ(label(detail->questTitle), "Quest 1");
    EXPECT_EQ(label(detail->questDescription), "Produce 10 × Hatchback body panels");
    EXPECT_TRUE(shown(detail->buttonStart));
    EXPECT_EQ(label(detail->questProgressValue), "0 / <b><color=#FFDD8A>10</color></b>");
    EXPECT_EQ(label(detail->RewardMoneyAmount), "100");
    tapAndWait(*detail->buttonStart);
    EXPECT_EQ(var("active_quest_id"), 1);
    EXPECT_TRUE(detail->isClosing());
    // Lets the grid catch up with the start before its cell is looked at.
    world->tick();
    EXPECT_TRUE(cellOf(grid, 1, 1)->isActive) << "the grid shows the started quest";

    // Which of the two buttons and two warnings the popup should show.
    struct Case {
        int place, sortId;
        bool start, cancel, previous, another;
    };
    // Quest 1 of place 1 is active throughout. Its own case has to come last, because its popup is
    // left open for the cancel after the loop.
    const Case cases[] = {
        {1, 2, false, false, true, false}, // after the active one
        {2, 1, false, false, false, true}, // startable but another is active
        {2, 2, false, false, true, false},
        {1, 1, false, true, false, false}, // the active one: its progress and cancel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.place) + "/" + std::to_string(c.sortId));
        cellOf(grid, c.place, c.sortId)->onQuestClick();
        QuestsWindow* d = lastDetail();
        EXPECT_EQ(shown(d->buttonStart), c.start);
        EXPECT_EQ(shown(d->buttonCancel), c.cancel);
        EXPECT_EQ(shown(d->ProgressBlock), c.cancel);
        EXPECT_EQ(shown(d->CompletePrevWarning), c.previous);
        EXPECT_EQ(shown(d->CompleteAnotherWarning), c.another);
        // The popup with the cancel button stays open for the tap below; the others make way for
        // the next cell.
        if (!c.cancel) d->HidePopup();
    }
    tapAndWait(*lastDetail()->buttonCancel);
    EXPECT_EQ(var("active_quest_id"), 0);
    EXPECT_EQ(var("active_quest_progress"), 0);
}

TEST_F(LegacyQuestsTest, ACompletedQuestOpensItsPopupWhichHoldsTheFloorAndPaysItsNextQuestOn) {
    addChain(3, 1, 1);
    startQuests();
    // Each quest of place 1 done by its last parts: its popup opens by itself.
    const auto complete = [&](int questId) {
        // Makes the quest active directly, whatever the reward before it left behind, with all ten
        // parts still to do.
        setVar("active_quest_id", questId);
        setVar("active_quest_progress", 0);
        // Ten parts in one event reach the target of 10 at once.
        player->questEvent(1, 1, 0, 0, 10, 0, QuestEventType::StageReached);
        QuestsWindow* detail = lastDetail();
        // EXPECT because an ASSERT returns no value and can't stand in a lambda that returns a
        // pointer.
        EXPECT_NE(detail, nullptr);
        if (detail) {
            EXPECT_EQ(detail->QuestID, questId);
        }
        return detail;
    };

    QuestsWindow* detail = complete(1);
    ASSERT_NE(detail, nullptr);
    // This popup opened by itself, so it locks clicks and holds the camera until it closes, which
    // the checks after collecting confirm.
    EXPECT_TRUE(detail->needLock);
    EXPECT_TRUE(FactoryManager::areClicksLocked);
    EXPECT_EQ(camera->followFactor, 0.0f);
    EXPECT_TRUE(shown(detail->blockGetRewardMoney));
    EXPECT_FALSE(shown(detail->ProgressBlock));
    tapAndWait(button(detail->blockGetRewardMoney, "CollectButton"));
    EXPECT_EQ(storedMoney(), 1100);
    EXPECT_EQ(var("quests_completed1"), 1);
    // Unlike a quest picked from the grid, the next one starts without a tap.
    EXPECT_EQ(var("active_quest_id"), 2) << "the next sort id of the place";
    EXPECT_EQ(var("active_quest_progress"), 0);
    EXPECT_NE(metrics().Find<MetricsTypes::completed_quests>([](const auto& r) { return r.id == 1; }),
              nullptr);
    EXPECT_TRUE(detail->isClosing());
    EXPECT_FALSE(FactoryManager::areClicksLocked);
    EXPECT_EQ(camera->followFactor, 15.0f) << "the tunable, not the remembered value";
    // The popup is already closing, so a second call pays nothing.
    detail->GetReward();
    EXPECT_EQ(storedMoney(), 1100) << "once";

    run(1.1);
    engine::LogCapture log;
    // Quest 2 adds 200 to the 1100 and opens a tutorial page in the same container.
    complete(2)->GetReward();
    EXPECT_EQ(storedMoney(), 1300);
    EXPECT_TRUE(log.contains("ShowTutorial: 4"));
    // Closes that tutorial page, so the popup of quest 3 is the last window again.
    lastWindow(popups->layoutCenter)->Hide();

    // The last quest of a place has no next one.
    run(1.1);
    complete(3)->GetReward();
    // Its row carries no_next, so no quest is active afterwards, while the 300 is still paid.
    EXPECT_EQ(var("active_quest_id"), 0);
    EXPECT_EQ(var("quests_completed1"), 3);
    EXPECT_EQ(storedMoney(), 1600);
}

} // namespace
