/*
 * Tests the newspaper page: which rows it matches, how its text, picture and sounds are chosen,
 * and how it holds and releases the game. The rules are first checked through direct calls, then
 * through pages opened by the popups. An open page locks the floor and stops the camera from
 * following; closing it starts timed steps, so many tests advance the game clock and look again.
 * The last tests press the buttons of a challenge result and follow them to the next scene.
 */
#include "company_fixture.hpp"

#include "game/gui/tutorial_controller.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace gui_test;

namespace {

// A row with just the id and type that the selection rules look at.
std::shared_ptr<DictTypes::Newspaper> paper(int id, int type) {
    auto row = std::make_shared<DictTypes::Newspaper>();
    row->id = id;
    row->type = type;
    return row;
}

std::vector<int> idsOf(const std::vector<std::shared_ptr<DictTypes::Newspaper>>& rows) {
    std::vector<int> out;
    for (const auto& r : rows)
        out.push_back(r->id);
    return out;
}

} // namespace

// Opens pages for a company of brand 3, Ansel, and can rebuild the interface after a scene change,
// which the tests of the result buttons need.
class NewspaperTest : public CompanyFixture {
protected:
    void SetUp() override {
        CompanyFixture::SetUp();
        // Map 1 has a successor in map 2; whether a test may enter it depends on
        // last_unlocked_challenge.
        addMap(1, 1, 1000);
        addMap(2, 1, 1000);
    }
    // Starts the first factory with a company (brand 3, director "Ada") in the month given.
    void startCompany(int factory = 0, int month = 1, int year = 2022) {
        startUi(factory);
        setVar("player_brand", 3);
        setVar("username", std::string("Ada"));
        // Carries the brand and name just set over to the player object, so this has to follow the
        // two setVar calls.
        player->UpdateVariables();
        kronos->currentMonth = month;
        kronos->currentYear = year;
    }
    // A factory scene's interface again, after a scene change took the last one away.
    void freshUi(const std::string& scene, int factory) {
        world->scenes().loadScene(scene);
        // The fixture's pointers still refer to the interface of the scene before, so canvas,
        // popups and HUD are all looked up again before anything uses them.
        canvas = &addFactoryUi(*world);
        popups = canvas->findChild("Popups")->getComponent<PopupGUI>();
        gui = canvas->findChild("HUD")->getComponent<MainGUI>();
        global->SetFactoryNumber(factory);
        ticks(1);
    }
    NewspaperController* open(int type, int id, const std::string& value = "") {
        popups->ShowNewspaper(type, id, "Ansel", value, 0);
        auto papers = windowsOf<NewspaperController>();
        // Gives the newest page, since earlier ones may still be open or folding away, and null if
        // there is none.
        return papers.empty() ? nullptr : papers.back();
    }
};

TEST_F(NewspaperTest, RowRules) {
    const std::vector<std::shared_ptr<DictTypes::Newspaper>> rows = {paper(1, 1), paper(2, 2), paper(3, 2),
                                                                     paper(7, 3), paper(9, 3), paper(19, 19)};
    EXPECT_EQ(idsOf(NewspaperController::matchingRows(rows, 2, 0)), (std::vector<int>{2, 3}))
        << "id 0: the type";
    EXPECT_EQ(idsOf(NewspaperController::matchingRows(rows, 3, 9)), (std::vector<int>{9}));
    EXPECT_EQ(idsOf(NewspaperController::matchingRows(rows, 2, 9)), (std::vector<int>{9}))
        << "an id wins over the type";
    EXPECT_TRUE(NewspaperController::matchingRows(rows, 4, 0).empty());

    for (int id : {1, 2, 5, 8, 18, 19})
        EXPECT_TRUE(NewspaperController::directorIsFirstPlaceholder(id)) << id;
    for (int id : {3, 4, 6, 7, 9})
        EXPECT_FALSE(NewspaperController::directorIsFirstPlaceholder(id)) << id;

    struct Case {
        int id, type;
        bool logo;
        const char* later;
    };
    // The jingle goes with ids 2 and 3, not with their type: row 40 is of type 2 as well and stays
    // silent. "GoodNews" reaches row 30 through its type 6, whatever its id.
    const Case cases[] = {
        {1, 1, true, ""},   {2, 2, false, "JingleBells"}, {3, 2, false, "JingleBells"}, {4, 4, true, ""},
        {5, 5, false, ""},  {6, 6, false, "GoodNews"},    {30, 6, false, "GoodNews"},   {7, 3, false, ""},
        {18, 18, true, ""}, {19, 19, true, "GoodNews"},   {40, 2, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto row = paper(c.id, c.type);
        EXPECT_EQ(NewspaperController::showsBrandLogo(*row), c.logo);
        EXPECT_EQ(NewspaperController::delayedSound(*row), c.later);
    }
}

TEST_F(NewspaperTest, TheIssueDateIsTheFirstOfTheGameMonth) {
    // Day and month are padded to two digits, and the day is always 01.
    EXPECT_EQ(NewspaperController::issueDate(3, 2031), "01.03.2031");
    EXPECT_EQ(NewspaperController::issueDate(12, 2022), "01.12.2022");
    startCompany(0, 3, 2031);
    NewspaperController* p = open(2, 3, "100");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(shownText(p->newspaperIssueDate), "01.03.2031");
}

TEST_F(NewspaperTest, PlaceholdersAreFilledInOnePass) {
    startCompany();
    NewspaperController paperRules;
    // Fills both @@PROFIT@@ and @@2, which is why 50001 appears twice in the result.
    paperRules.stringValue = "50001";
    EXPECT_EQ(
        paperRules.FormatText(std::string("@@BRAND@@ made @@PROFIT@@, @@2 in all, @@1 says. @@PLAYER NAME@@"),
                              "Ansel", "Ada", "Ada", "Player"),
        "Ansel made 50001, 50001 in all, Ada says. Player");
    EXPECT_EQ(paperRules.FormatText(std::nullopt, "a", "b", "c", "d"), "")
        << "a missing text counts as empty";
    // A name that holds placeholders stays as typed.
    EXPECT_EQ(paperRules.FormatText(std::string("Director @@BOSS@@ of @@BRAND@@"), "Ansel", "@@BRAND@@ @@1",
                                    "x", "y"),
              "Director @@BRAND@@ @@1 of Ansel");

    // Through the page: the typed name neither expands nor becomes markup.
    setVar("username", std::string("Ada @@1 <b>@@BRAND@@</b>"));
    // Without this the player object would still hold the name that startCompany gave it.
    player->UpdateVariables();
    NewspaperController* p = open(1, 0);
    ASSERT_NE(p, nullptr);
    const std::string body = shownText(p->newspaperText);
    // The page puts the invisible word joiner U+2060 after each "<" of the typed name, so the tags
    // show as text. The placeholders inside the name stay unfilled, because a single pass does not
    // read inserted text again.
    EXPECT_NE(body.find("Director Ada @@1 <\u2060b>@@BRAND@@<\u2060/b> promises"), std::string::npos) << body;
    EXPECT_EQ(shownText(p->newspaperTitle), "Ansel opens its doors!");
    // The results page: the brand and the profit handed in.
    NewspaperController* results = open(2, 2, "50001");
    ASSERT_NE(results, nullptr);
    EXPECT_NE(shownText(results->newspaperText).find("Ansel closed the year with a profit of 50001 coins"),
              std::string::npos);
}

TEST_F(NewspaperTest, SoundsPlayAtOnceAndOneAndAHalfSecondsLater) {
    struct Case {
        int type, id;
        std::vector<std::string> atOnce, later;
    };
    // `later` lists all sounds since the page opened, not just the new ones. Id 0 asks for every
    // row of the type, so type 3 with its three rows plays the page sound three times.
    const Case cases[] = {
        {2, 2, {"Newspaper"}, {"Newspaper", "JingleBells"}},
        {2, 3, {"Newspaper"}, {"Newspaper", "JingleBells"}},
        {6, 0, {"Newspaper"}, {"Newspaper", "GoodNews"}},
        {19, 0, {"Newspaper"}, {"Newspaper", "GoodNews"}},
        {1, 0, {"Newspaper"}, {"Newspaper"}},
        // Every row of the type plays the page's sound.
        {3, 0, {"Newspaper", "Newspaper", "Newspaper"}, {"Newspaper", "Newspaper", "Newspaper"}},
    };
    startCompany(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.id);
        // Drops the sounds of the page before, as both checks compare the complete list.
        audio->clearEvents();
        NewspaperController* p = open(c.type, c.id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(sounds(), c.atOnce);
        // 1.4 s is just short of the delay of one and a half seconds; the next 0.2 s goes past it.
        run(1.4);
        EXPECT_EQ(sounds(), c.atOnce);
        run(0.2);
        EXPECT_EQ(sounds(), c.later);
        p->HideAnimation();
        // Folding away takes three seconds, so the page is gone before the next case opens its
        // own.
        run(3.1);
    }
}

TEST_F(NewspaperTest, ThePictureIsTheBrandLogoOrTheNewspapersOwn) {
    startCompany();
    struct Case {
        int type, id;
        const char* logo;  // empty: hidden
        const char* photo; // empty: hidden
    };
    // Each row expects either the logo or the photo, and the other picture has to be hidden.
    const Case cases[] = {
        {1, 0, "Trademarks/Brand_3", ""},
        {2, 2, "", "Newspaper/YearGood"},
        {3, 0, "", "Newspaper/SteelDown"}, // the last row of the type stays
        {5, 0, "", "Newspaper/FirstCar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        NewspaperController* p = open(c.type, c.id);
        ASSERT_NE(p, nullptr);
        // An empty string starts with the terminating zero, so this reads as "a logo is expected".
        EXPECT_EQ(p->newspaperImage->gameObject().activeSelf(), *c.logo != 0);
        EXPECT_EQ(p->newspaperImageAlter->gameObject().activeSelf(), *c.photo != 0);
        if (*c.logo) {
            EXPECT_EQ(p->newspaperImage->sprite, c.logo);
        }
        if (*c.photo) {
            EXPECT_EQ(p->newspaperImageAlter->sprite, c.photo);
        }
    }
    // The first part of a stage shows the player's own brand whatever the sender named.
    popups->ShowNewspaper(4, 0, "Velta", "Engine", 1);
    NewspaperController* stage = windowsOf<NewspaperController>().back();
    EXPECT_EQ(stage->companyDictID, 3);
    EXPECT_EQ(stage->newspaperImage->sprite, "Trademarks/Brand_3");
    EXPECT_EQ(shownText(stage->newspaperTitle), "New at Ansel: Engine");
}

TEST_F(NewspaperTest, NoMatchingRowWarnsAndLeavesNoWindow) {
    startCompany();
    engine::LogCapture log;
    // No row has type 7; the second call has a known type but an unknown id. Both must warn with
    // the numbers asked for.
    popups->ShowNewspaper(7, 0, "Ansel", "", 0);
    popups->ShowNewspaper(2, 99, "Ansel", "", 0);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Newspaper template not found (type 7, ID 0)."));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Newspaper template not found (type 2, ID 99)."));
    // A frame passes before the count, so that a window taken away at the end of a frame would be
    // gone.
    ticks(1);
    EXPECT_EQ(childrenOf(popups->layoutCenter), 0);
    EXPECT_FALSE(FactoryManager::areClicksLocked);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(NewspaperTest, ThePageHoldsTheFloorUntilTwoSecondsAfterItsClose) {
    startCompany();
    NewspaperController* p = open(2, 2, "10");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(FactoryManager::areClicksLocked);
    ticks(1);
    // While the page is open the camera's follow factor is 0; the page keeps the old value, 7, to
    // put back on closing.
    EXPECT_FLOAT_EQ(camera->followFactor, 0.0f);
    EXPECT_FLOAT_EQ(p->cameraCurrentSetting, 7.0f);

    engine::GameObject* close = p->gameObject().findDescendant("CloseButton");
    ASSERT_NE(close, nullptr);
    tapAndWait(*close);
    EXPECT_TRUE(p->isClosing());
    EXPECT_FLOAT_EQ(camera->followFactor, 7.0f) << "the follow factor the page found";
    // The close came during tapAndWait, so a little more than the time run here has passed. 1.6 s
    // is still within the two seconds of the lock, 2.1 s is beyond them, and 3.1 s is beyond the
    // three-second fold.
    run(1.6);
    EXPECT_TRUE(FactoryManager::areClicksLocked);
    run(0.5);
    EXPECT_FALSE(FactoryManager::areClicksLocked);
    EXPECT_EQ(childrenOf(popups->layoutCenter), 1) << "it folds away for three seconds";
    run(1.0);
    EXPECT_EQ(childrenOf(popups->layoutCenter), 0);

    // With a second window open the floor stays locked.
    NewspaperController* again = open(2, 3, "10");
    // The settings window is still open when the page's two seconds are over, so the page must not
    // release the lock.
    popups->ShowSettings();
    again->HideAnimation();
    run(2.1);
    EXPECT_TRUE(FactoryManager::areClicksLocked);
}

TEST_F(NewspaperTest, TheFoundingPageOpensTutorialPageOneOnce) {
    startCompany();
    engine::LogCapture log;
    NewspaperController* p = open(1, 0);
    ASSERT_NE(p, nullptr);
    // Closing the founding page is what opens the tutorial. The second call finds the page already
    // closing and must not open another.
    p->HideAnimation();
    p->HideAnimation();
    const auto lines = log.lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const auto& l) { return l.text == "ShowTutorial: 1"; }),
        1);
    const auto tutorials = windowsOf<TutorialController>();
    ASSERT_EQ(tutorials.size(), 1u);
    EXPECT_EQ(tutorials[0]->currentStep, 1);
    EXPECT_TRUE(FactoryManager::areClicksLocked) << "the tutorial holds the floor";
    // The page's own two seconds are over, but it is still folding and the tutorial is open, so
    // the floor is not released.
    run(2.1);
    EXPECT_TRUE(FactoryManager::areClicksLocked) << "two windows are open";
}

TEST_F(NewspaperTest, AChallengeResultOpensAtOnceAndStopsTheCalendarUntilThePlayerLeaves) {
    startCompany(3);
    setVar("current_challenge", 1, true);
    // Map 2 exists but is not unlocked, which leaves map 1 without a next map to go to.
    setVar("last_unlocked_challenge", 1, true);
    NewspaperController* p = open(18, 0);
    ASSERT_NE(p, nullptr);
    auto* anim = p->gameObject().getComponent<engine::WindowAnimator>();
    ASSERT_NE(anim, nullptr);
    // The opening animation already stands at its end when the page appears.
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 1.0f) << "no unfolding";
    EXPECT_TRUE(kronos->stopGame);
    EXPECT_TRUE(FactoryManager::areClicksLocked);

    // No next map: nothing happens, the page stays and the calendar waits.
    p->StartNextQuest();
    run(1.0);
    EXPECT_FALSE(p->isClosing());
    EXPECT_TRUE(kronos->stopGame);
    // The flag alone could be set without effect, so the test also checks that the calendar's
    // counter stands still for a second.
    const float before = kronos->timeCounter;
    run(1.0);
    EXPECT_FLOAT_EQ(kronos->timeCounter, before);

    // Closed by its close button, the page lets the calendar run again.
    p->HideAnimation();
    EXPECT_FALSE(kronos->stopGame);
}

TEST_F(NewspaperTest, TheResultButtonsChooseTheNextMapAndLeaveThroughTheWipe) {
    struct Case {
        const char* button;
        int challenge, unlocked;
        int wipe; // the map to enter after the wipe
    };
    // Next goes from map 1 to the unlocked map 2, Restart enters the running map again, and
    // Factory gives 0, the first factory.
    const Case cases[] = {
        {"NextButton", 1, 2, 2},    {"RestartButton", 2, 2, 2},
        {"FactoryButton", 2, 3, 0}, {"RestartButton", 0, 1, 0}, // no running map: the first factory
        {"FactoryButton", 0, 1, 0},
    };
    // An empty scene under this name is enough for the change to have a target.
    world->scenes().registerScene("WipeChallenge", [](engine::Scene&) {});
    startCompany();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.challenge));
        // The case before ended in the wipe scene without a HUD, so each case loads a factory
        // again. The factory number follows the map: challenge 1 runs as factory 3, and no
        // challenge as factory 2.
        freshUi("Factory2", c.challenge + 2);
        setVar("current_challenge", c.challenge, true);
        setVar("last_unlocked_challenge", c.unlocked, true);
        // No case expects -1, so an expected 0 must really have been written by the button.
        player->wipeChallengeMap = -1;
        NewspaperController* p = open(18, 0);
        ASSERT_NE(p, nullptr);
        ticks(1);
        engine::GameObject* button = p->gameObject().findDescendant(c.button);
        ASSERT_NE(button, nullptr);
        tap(*button);
        // Covers the delay between a tap and the button's action as well as the change of scene.
        run(0.5);
        EXPECT_EQ(player->wipeChallengeMap, c.wipe);
        EXPECT_FALSE(kronos->stopGame);
        EXPECT_EQ(world->scenes().activeScene()->name(), "WipeChallenge");
    }
}

TEST_F(NewspaperTest, OnlyTheFirstResultButtonCounts) {
    world->scenes().registerScene("FChallenge1", [](engine::Scene&) {});
    world->scenes().registerScene("WipeChallenge", [](engine::Scene&) {});
    startCompany();
    freshUi("FChallenge1", 3);
    setVar("current_challenge", 1, true);
    setVar("last_unlocked_challenge", 2, true);
    NewspaperController* p = open(19, 0);
    ASSERT_NE(p, nullptr);
    engine::LogCapture log;
    // This call decides for map 2. A later call that still counted would leave 1 for the restart
    // or 0 for the factory.
    p->StartNextQuest();
    p->RestartQuest(); // the page is closing
    p->ReturnToFactory();
    EXPECT_EQ(player->wipeChallengeMap, 2);
    run(0.5);
    EXPECT_EQ(world->scenes().activeScene()->name(), "WipeChallenge");
    // A second request for a scene during the change would show up as a warning with this word.
    EXPECT_FALSE(log.contains(engine::LogLevel::Warning, "refused")) << "one scene load asked for";
    EXPECT_FALSE(kronos->stopGame);
}
