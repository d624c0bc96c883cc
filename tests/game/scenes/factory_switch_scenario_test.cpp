// The factories, the challenge maps and the resets through the game's real start-up, headless: the
// player goes to the second factory and back, collects the free coins, plays challenge map 1 to its
// win, goes on to map 2 and resets the second factory; a second start finds it all again.
#include "tests/game/scenes/game_start_fixture.hpp"

#include "engine/core/log.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/graphics.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/metrics_types.hpp"
#include "game/core/scene_loader.hpp"
#include "game/factory/layout_save.hpp"
#include "game/gui/bonus_windows.hpp"
#include "game/gui/challenge_windows.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/player/factory_switch.hpp"
#include "game/player/kronos.hpp"
#include "game/scenes/challenge_scenes.hpp"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using BT = BeltHandler;

class FactorySwitchScenarioTest : public cftest::GameStartFixture {
protected:
    FactorySwitchScenarioTest() : GameStartFixture(tempDataDir("carfactory-factories")) {}

    std::string activeScene() {
        engine::Scene* s = world->scenes().activeScene();
        return s ? s->name() : std::string();
    }

    // Runs until the scene is up and the loading scene gone; false after 20 s of game time.
    bool reach(const std::string& scene) {
        for (int tick = 0; tick < 1200; ++tick) {
            world->tick();
            if (activeScene() == scene && !world->scenes().getScene("LoadingScene")) {
                run(1.0);
                return FactoryManager::Find(*world) != nullptr;
            }
        }
        ADD_FAILURE() << "never reached " << scene << ", still in " << activeScene();
        return false;
    }

    // The start-up from the launch scene into whichever factory it enters.
    bool startInto(const std::string& scene) {
        world.reset();
        world = std::make_unique<engine::World>();
        engine::Input::install(*world);
        engine::UiEventSystem::install(*world);
        engine::Physics::install(*world);
        engine::Input::instance().setScreenSize(540, 960);
        registerGameScenes(*world);
        world->scenes().loadScene(kLaunchScene);
        return reach(scene);
    }

    // A tap as the event system delivers it, and the wait for the button's action.
    void tap(engine::GameObject& button) {
        engine::PointerEventData e;
        engine::uiExecute<engine::IPointerDownHandler>(
            &button, [&](engine::IPointerDownHandler& h) { h.onPointerDown(e); });
        engine::uiExecute<engine::IPointerUpHandler>(&button,
                                                     [&](engine::IPointerUpHandler& h) { h.onPointerUp(e); });
        engine::uiExecute<engine::IPointerClickHandler>(
            &button, [&](engine::IPointerClickHandler& h) { h.onPointerClick(e); });
        run(0.3);
    }

    PopupGUI& popups() { return *G::O->popupGUI; }
    MainGUI& hud() { return *G::O->mainGUI; }

    // The last window opened in the centre of the popup layer.
    template <class W> W* window() {
        engine::GameObject* c = popups().layoutCenter.get();
        if (!c || c->childCount() == 0) return nullptr;
        return c->child(c->childCount() - 1)->getComponent<W>();
    }
    engine::GameObject& find(engine::Component& in, const std::string& name) {
        engine::GameObject* o = in.gameObject().findDescendant(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }

    GameStoreController& openStore() {
        tap(*hud().moneyValue->parent());
        auto* store = window<GameStoreController>();
        EXPECT_NE(store, nullptr);
        return *store;
    }

    void sql(const std::string& statement) {
        SQLite::Database db((dir / "metrics.bytes").string(), SQLite::OPEN_READWRITE);
        db.exec(statement);
    }
    double stored(const std::string& variable) {
        SQLite::Database db((dir / "metrics.bytes").string());
        return db.execAndGet("SELECT number FROM Variables WHERE name = '" + variable + "'").getDouble();
    }
    // The new factory's line cut to a map's ten rows, with the belt on the press's tile.
    static std::string mapLine() {
        const SaveGameStruct line = SaveGameStruct::DefaultLayout();
        SaveGameStruct cut;
        for (std::size_t i = 0; i < line.buildingID.size(); ++i) {
            if (line.position[i].z > cftest::tileCentre(0, 9).z * 10000 + 1) continue;
            cut.buildingID.push_back(line.buildingID[i]);
            cut.UID.push_back(line.UID[i]);
            cut.position.push_back(line.position[i]);
            cut.rotation.push_back(line.rotation[i]);
        }
        cut.buildingID.push_back(BT::Simple);
        cut.UID.push_back(6);
        cut.position.push_back({-35.0 * 10000, 0.0, cftest::tileCentre(0, 2).z * 10000.0});
        cut.rotation.push_back(180 * 10000);
        cut.inputRotationPlatform = line.inputRotationPlatform;
        cut.outputRotationPlatform = line.outputRotationPlatform;
        return cut.ToJson();
    }
    double var(const std::string& name) { return G::O->Metrics->GetVariable(name, true).number; }
    std::string layout(const std::string& name) {
        return G::O->Metrics->GetVariable(name, true).text.value_or("");
    }
};

TEST_F(FactorySwitchScenarioTest, SecondFactoryChallengesAndResetsAsAPlayerMeetsThem) {
    ASSERT_TRUE(startInto("Factory2"));
    EXPECT_EQ(G::O->getFactoryNumber(), 0);
    world.reset();
    // Far enough in the first factory's main quests, and a floor of its own.
    sql("UPDATE Variables SET number = 30 WHERE name = 'new_quests_completed1'");
    sql("UPDATE Variables SET number = 7777 WHERE name = 'money'");

    ASSERT_TRUE(startInto("Factory2"));
    const std::string firstLayout = layout("factory_save_data");
    ASSERT_FALSE(firstLayout.empty());

    // The coins window: the second factory's card is open; choosing it goes through "Janus".
    {
        GameStoreController& store = openStore();
        auto* second = find(store, "Factory2").getComponent<FactoryBlock>();
        ASSERT_NE(second, nullptr);
        EXPECT_FALSE(second->isLocked());
        tap(*second->chooseButton);
    }
    ASSERT_TRUE(reach("Factory3"));
    EXPECT_EQ(G::O->getFactoryNumber(), 2);
    EXPECT_EQ(money(), 2000);
    EXPECT_EQ(var("factory_id"), 2);
    // Its own floor, its own market, its own calendar.
    EXPECT_NE(buildingAt(0, 1), nullptr); // a new factory's line
    EXPECT_EQ(G::O->Kronos->currentYear, 2022);
    int marketRows = 0;
    for (const auto& r : G::O->Metrics->GetTableData<MetricsTypes::statistics>())
        marketRows += r->factory == 2 ? 1 : 0;
    EXPECT_EQ(marketRows, 15);
    demolish(0, 12);
    const std::string secondLayout = layout("factory_save_data_2");
    EXPECT_NE(secondLayout, firstLayout);

    // The next start goes back into the second factory, as it was left.
    world.reset();
    ASSERT_TRUE(startInto("Factory3"));
    EXPECT_EQ(G::O->getFactoryNumber(), 2);
    EXPECT_EQ(layout("factory_save_data_2"), secondLayout);
    EXPECT_EQ(buildingAt(0, 12), nullptr);
    const std::int64_t secondMoney = money();

    // Back to the first factory: as it was left.
    {
        GameStoreController& store = openStore();
        tap(*find(store, "Factory0").getComponent<FactoryBlock>()->chooseButton);
    }
    ASSERT_TRUE(reach("Factory2"));
    EXPECT_EQ(money(), 7777);
    EXPECT_EQ(layout("factory_save_data"), firstLayout);
    EXPECT_NE(buildingAt(0, 12), nullptr);
    EXPECT_EQ(var("money_2"), static_cast<double>(secondMoney));

    // The free coins, once.
    {
        GameStoreController& store = openStore();
        tap(*store.getFreeButton);
        EXPECT_EQ(money(), 7777 + 250);
        EXPECT_FALSE(store.getFreeButton->activeSelf());
        EXPECT_EQ(store.waitFreeTimer->getComponent<engine::Text>()->text, "60:00");
        store.getFreeCoins();
        EXPECT_EQ(money(), 7777 + 250);
        store.Hide();
        run(1.2);
    }

    // 2023: the challenges list, map 1 entered from its card.
    world.reset();
    sql("UPDATE Variables SET number = 2023 WHERE name = 'current_year'");
    ASSERT_TRUE(startInto("Factory2"));
    ASSERT_TRUE(hud().challengesButton->activeSelf());
    tap(*hud().challengesButton);
    auto* list = window<ChallengesPopup>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->content->childCount(), 8);
    auto* first = list->content->child(0)->getComponent<ChallengesBlock>();
    EXPECT_TRUE(list->content->child(1)->getComponent<ChallengesBlock>()->isLocked);
    tap(*first->switchButton);
    ASSERT_TRUE(reach("FChallenge1"));
    EXPECT_EQ(G::O->getFactoryNumber(), 3);
    EXPECT_EQ(var("current_challenge"), 1);
    // An empty floor with its entrance, the exit button and the goal on the HUD.
    EXPECT_EQ(buildingAt(0, 1), nullptr);
    EXPECT_TRUE(hud().exitChallengeButton->activeSelf());
    EXPECT_FALSE(hud().questsButton->activeSelf());
    EXPECT_TRUE(hud().challengeInfoBlocks[1]->gameObject().activeSelf());
    EXPECT_EQ(G::O->Kronos->currentYear, 2022);

    // A near-won map, set between two runs: a line from its entrance to the exit, and 10 coins to
    // go. The running map is entered again at the start.
    world.reset();
    sql("UPDATE challenges SET current_value = 24990 WHERE challenge_id = 1");
    sql("UPDATE Variables SET text = '" + mapLine() + "' WHERE name = 'factory_save_data_3'");
    ASSERT_TRUE(startInto("FChallenge1"));
    ASSERT_NE(buildingAt(0, 2), nullptr);
    engine::LogCapture log;
    for (int i = 0; i < 120 && !log.contains("ShowNewspaper: 19"); ++i)
        run(1.0);
    ASSERT_TRUE(log.contains("ShowNewspaper: 19"));
    engine::GameObject* won = popups().layoutCenter->findDescendant("NewspaperChallengeWin");
    ASSERT_NE(won, nullptr);
    EXPECT_EQ(var("last_unlocked_challenge"), 2);
    EXPECT_TRUE(G::O->Kronos->stopGame) << "the calendar waits for the player";

    // The newspaper's next-map button wipes map 1 and enters map 2.
    engine::GameObject* next = won->findDescendant("NextButton");
    ASSERT_NE(next, nullptr);
    tap(*next);
    EXPECT_EQ(player().wipeChallengeMap, 2);
    ASSERT_TRUE(reach("FChallenge2"));
    EXPECT_FALSE(G::O->Kronos->stopGame);
    EXPECT_EQ(G::O->getFactoryNumber(), 4);
    EXPECT_EQ(var("current_challenge"), 2);
    EXPECT_EQ(var("money_3"), 2000);
    EXPECT_EQ(layout("factory_save_data_3"), "");
    for (const auto& r : G::O->Metrics->GetTableData<MetricsTypes::challenges>())
        if (r->challenge_id == 1) {
            EXPECT_EQ(r->current_value, 0);
            EXPECT_EQ(r->is_started, 0);
        }

    // Out of the map through the HUD, into the second factory, and its reset.
    tap(*hud().exitChallengeButton);
    ASSERT_TRUE(reach("Factory2"));
    EXPECT_EQ(var("current_challenge"), 0);
    {
        GameStoreController& store = openStore();
        tap(*find(store, "Factory2").getComponent<FactoryBlock>()->chooseButton);
    }
    ASSERT_TRUE(reach("Factory3"));
    const std::int64_t firstMoney = static_cast<std::int64_t>(var("money"));
    G::O->SceneLoader->Load("Rebirth");
    ASSERT_TRUE(reach("Factory3"));
    EXPECT_EQ(money(), 2000);
    EXPECT_EQ(var("game_resets_2"), 1);
    EXPECT_EQ(var("money"), firstMoney);
    EXPECT_EQ(layout("factory_save_data"), firstLayout);
    EXPECT_NE(buildingAt(0, 12), nullptr) << "the reset factory has its new line again";

    // A second start: the reset put "factory_id" back, so the first factory, untouched.
    world.reset();
    EXPECT_EQ(stored("factory_id"), 0);
    ASSERT_TRUE(startInto("Factory2"));
    EXPECT_EQ(money(), firstMoney);
    EXPECT_EQ(layout("factory_save_data"), firstLayout);
    EXPECT_EQ(var("last_unlocked_challenge"), 2);
}

TEST_F(FactorySwitchScenarioTest, EveryMapIsAnOpenFloorWithTheEntrancesItsGoalNeeds) {
    ASSERT_TRUE(startInto("Factory2"));
    const auto maps = G::O->Dictionary->GetTableData<DictTypes::Quest_Maps>();
    ASSERT_EQ(maps.size(), 8u);
    for (const auto& m : maps) {
        SCOPED_TRACE(m->id);
        world.reset();
        sql("UPDATE Variables SET number = " + std::to_string(m->id) + " WHERE name = 'current_challenge'");
        sql("UPDATE Variables SET number = 8 WHERE name = 'last_unlocked_challenge'");
        ASSERT_TRUE(startInto(m->scene.value_or("")));
        EXPECT_EQ(G::O->getFactoryNumber(), m->id + 2);
        const FactoryFloorPlan plan = challengePlan(*m->scene);
        EXPECT_TRUE(world->findObjectsOfType<ZoneRemover>().empty());
        int tiles = 0, entrances = 0, placed = 0;
        for (CellSnapper* c : world->findObjectsOfType<CellSnapper>())
            tiles += c->cellType == CellSnapper::Regular ? 1 : 0;
        for (BeltHandler* b : world->findObjectsOfType<BeltHandler>()) {
            entrances += b->entranceID != -1 ? 1 : 0;
            placed += b->entranceID == -1 && !b->isExit ? 1 : 0;
        }
        EXPECT_EQ(tiles, plan.columns * plan.rows);
        EXPECT_EQ(entrances, static_cast<int>(plan.entrances.size()));
        EXPECT_EQ(placed, 0) << "no default line in a map";
        // Seats need threads.
        if (m->target_stage == 102) {
            EXPECT_GE(plan.entrances.size(), 2u);
        }
        const int type = m->type;
        EXPECT_TRUE(hud().challengeInfoBlocks[static_cast<std::size_t>(type)]->gameObject().activeSelf());

        // The goal popup says it in the player's language, every placeholder filled.
        popups().ShowChallengeInfoPopup(m->id);
        auto* info = window<ChallengeInfoPopup>();
        ASSERT_NE(info, nullptr);
        const std::string goal = info->challengeDescription->getComponent<engine::Text>()->text;
        EXPECT_EQ(goal.find("@@"), std::string::npos) << goal;
        EXPECT_NE(goal.find(std::to_string(m->target_year + 2022)), std::string::npos) << goal;
    }
}

} // namespace
