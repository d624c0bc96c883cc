#pragma once

#include "global_fixture.hpp"

#include "game/factory/factory_manager.hpp"
#include "game/gui/idle_bonus_controller.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/quests_window.hpp"
#include "game/gui/stats_window.hpp"
#include "game/gui/workshop_gui.hpp"
#include "game/services/http_client.hpp"

#include <string>
#include <vector>

namespace player_test {

using game_test::RecordingPopup;

class RecordingHud : public MainGUI {
public:
    int data = 0;
    int questStatus = 0;
    void UpdateData() override { ++data; }
    void UpdateQuestStatus() override { ++questStatus; }
};

class RecordingWorkshopWindow : public WorkshopGUI {
public:
    int upgrades = 0;
    int gateUpgrades = 0;
    void UpdateUpgrades() override { ++upgrades; }
    void UpdateUpgradesGate() override { ++gateUpgrades; }
};

class RecordingNewQuests : public NewQuestsWindow {
public:
    int renders = 0;
    void RenderQuestsBlocks() override { ++renders; }
};

class RecordingQuestWindow : public QuestsWindow {
public:
    int shownCompleted = 0;
    void ShowPopup(bool isCompleted) override { shownCompleted += isCompleted ? 1 : 0; }
};

class RecordingFloor : public FactoryManager {
public:
    std::vector<int> openedZones;
    void OpenZone(int zoneID) override { openedZones.push_back(zoneID); }
    void GenerateGarbage() override {}
    void GenerateRewardedPileOfCoins() override {}
};

struct SentRequest {
    std::string method;
    HTTPClient::RequestData form;
    HTTPClient::RequestListener listener;
};

class RecordingHttp : public HTTPClient {
public:
    std::vector<SentRequest> sent;
    void SendRequest(const std::string& method, const RequestData& form, RequestListener listener) override {
        sent.push_back({method, form, std::move(listener)});
    }
};

// The global fixture with a factory scene "Factory2" active and the market table of the start-up.
class PlayerFixture : public game_test::GlobalFixture {
protected:
    PlayerFixture() : GlobalFixture(11) {}

    void SetUp() override {
        GlobalFixture::SetUp();
        for (const char* scene : {"Factory2", "Factory3", "Main", "Janus"})
            world->scenes().registerScene(scene, [](engine::Scene&) {});
        world->scenes().loadScene("Factory2");
        addMarket();
    }

    // Enough brands and yearly ranges for the market table of the start-up.
    void addMarket() {
        for (int i = 1; i <= 8; ++i) {
            auto tm = std::make_shared<DictTypes::Trademarks>();
            tm->name = "Brand" + std::to_string(i);
            dict().AddRowData(tm);
        }
        for (int c = 0; c < 15; ++c) {
            auto r = std::make_shared<DictTypes::Trademarks_stat>();
            r->car1_min = r->car2_min = r->car3_min = r->car4_min = 10;
            r->car1_max = r->car2_max = r->car3_max = r->car4_max = 20;
            dict().AddRowData(r);
        }
    }

    std::shared_ptr<DictTypes::Quest_New> addQuest(int place, int sortId, int type, int target, int stage = 0,
                                                   int car = 0, int suspention = 0, int motor = 0) {
        auto q = std::make_shared<DictTypes::Quest_New>();
        q->place = place;
        q->sort_id = sortId;
        q->type = type;
        q->target_number = target;
        q->stage = stage;
        q->car = car;
        q->suspention = suspention;
        q->motor = motor;
        dict().AddRowData(q);
        return q;
    }

    void addMap(int id, int type, std::int64_t targetMoney, int targetStage = 0, int stageNumber = 0) {
        auto m = std::make_shared<DictTypes::Quest_Maps>();
        m->id = id;
        m->type = type;
        m->scene = "Factory" + std::to_string(id + 2);
        m->target_year = 3;
        m->target_money = targetMoney;
        m->target_stage = targetStage;
        m->stage_number = stageNumber;
        dict().AddRowData(m);
    }

    // The popup manager and HUD of the running factory scene.
    void makeSceneUi() {
        auto& ui = world->createObject("UI");
        popup = &ui.addComponent<RecordingPopup>();
        hud = &ui.addComponent<RecordingHud>();
        popup->layoutCenter = &world->createObject("layoutCenter", &ui);
        global->popupGUI = popup;
        global->mainGUI = hud;
    }

    // makeGlobal, the scene's UI, the first tick (PlayerData's first-frame start-up) and the reload
    // that a factory-scene start makes, which picks up the quest places the start-up set.
    void start(int factory = 0) {
        makeGlobal(factory);
        makeSceneUi();
        world->tick();
        player->UpdateVariables();
    }

    // Seconds of game time at the fixed step.
    void run(double seconds) { ticks(static_cast<int>(seconds * 60.0 + 0.5)); }

    RecordingHud* hud = nullptr;
};

} // namespace player_test
