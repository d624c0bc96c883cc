#pragma once

#include "../core/db_test_support.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/clock.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/random.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/declared_variables.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"
#include "game/core/metrics_types.hpp"
#include "game/core/settings.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/gui/idle_bonus_controller.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/gui/quests_window.hpp"
#include "game/gui/stats_window.hpp"
#include "game/gui/workshop_gui.hpp"
#include "game/player/kronos.hpp"
#include "game/player/player_data.hpp"
#include "game/services/http_client.hpp"

#include <memory>
#include <string>
#include <vector>

namespace player_test {

struct Paper {
    int type;
    int id;
    std::string companyName;
    std::string value;
    int companyDictID;
};

class RecordingPopup : public PopupGUI {
public:
    std::vector<Paper> papers;
    int newCompany = 0;
    void ShowNewspaper(int type, int id, const std::string& companyName, const std::string& value,
                       int companyDictID) override {
        papers.push_back({type, id, companyName, value, companyDictID});
    }
    void ShowNewCompany() override { ++newCompany; }
    int count(int type) const {
        int n = 0;
        for (const auto& p : papers)
            n += p.type == type ? 1 : 0;
        return n;
    }
};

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

// A world with the global object (Global, Settings, Variables, PlayerData, Kronos), a design database
// that each test fills on a temporary file, a player database with the declared variables on a
// temporary file, a fixed clock and a seeded random source. A factory scene "Factory2" is active.
class PlayerFixture : public TempFolderTest {
protected:
    static constexpr std::int64_t kNow = 1'700'000'000;

    void SetUp() override {
        TempFolderTest::SetUp();
        engine::setConsoleLogLevel(engine::LogLevel::Warning);
        engine::Paths::setPersistentDataPathOverride(dir.string());
        engine::Clock::setFixedUtc(kNow);
        engine::Random::seed(11);
        world = std::make_unique<engine::World>();
        for (const char* scene : {"Factory2", "Factory3", "Main", "Janus"})
            world->scenes().registerScene(scene, [](engine::Scene&) {});
        world->scenes().loadScene("Factory2");

        DataManagerSettings design;
        design.dataTypesNamespace = "DictTypes";
        design.filePath = dir / "design.bytes";
        dictionary = std::make_unique<DataManager>(design);
        addMarket();
    }

    // Enough brands and yearly ranges for the market table of the start-up.
    void addMarket() {
        for (int i = 1; i <= 8; ++i) {
            auto tm = std::make_shared<DictTypes::Trademarks>();
            tm->name = "Brand" + std::to_string(i);
            dictionary->AddRowData(tm);
        }
        for (int c = 0; c < 15; ++c) {
            auto r = std::make_shared<DictTypes::Trademarks_stat>();
            r->car1_min = r->car2_min = r->car3_min = r->car4_min = 10;
            r->car1_max = r->car2_max = r->car3_max = r->car4_max = 20;
            dictionary->AddRowData(r);
        }
    }

    void TearDown() override {
        world.reset();
        engine::Clock::useSystem();
        engine::Paths::setPersistentDataPathOverride("");
        TempFolderTest::TearDown();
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
        (global ? design() : *dictionary).AddRowData(q);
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
        (global ? design() : *dictionary).AddRowData(m);
    }

    // Builds the global object with `factory` current; the components start on the first tick.
    void makeGlobal(int factory = 0) {
        globalObject = &world->createObject("Global");
        world->dontDestroyOnLoad(*globalObject);
        global = &globalObject->addComponent<Global>();
        settings = &globalObject->addComponent<Settings>();
        global->Settings = settings;
        global->Variables = &globalObject->addComponent<Variables>();
        auto s = metricsSettings(dir / "metrics.bytes");
        s.dataVariablesDeclaration = declaredVariables();
        global->Metrics = std::make_unique<DataManager>(s);
        Global* g = global;
        global->Metrics->setGamePostfixSource([g] { return g->getGamePostfix(); });
        global->Dictionary = std::move(dictionary);
        player = &globalObject->addComponent<PlayerData>();
        global->PlayerData = player;
        kronos = &globalObject->addComponent<Kronos>();
        global->Kronos = kronos;
        global->SetFactoryNumber(factory);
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

    DataManager& metrics() { return *global->Metrics; }
    DataManager& design() { return *global->Dictionary; }
    double var(const std::string& name, bool direct = false) {
        return metrics().GetVariable(name, direct).number;
    }
    std::string text(const std::string& name, bool direct = false) {
        return metrics().GetVariable(name, direct).text.value_or("<null>");
    }
    template <class T> void setVar(const std::string& name, const T& value, bool direct = false) {
        metrics().SetVariable(name, value, direct);
    }

    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            world->tick();
    }
    // Seconds of game time at the fixed step.
    void run(double seconds) { ticks(static_cast<int>(seconds * 60.0 + 0.5)); }

    std::unique_ptr<engine::World> world;
    std::unique_ptr<DataManager> dictionary;
    engine::GameObject* globalObject = nullptr;
    Global* global = nullptr;
    Settings* settings = nullptr;
    PlayerData* player = nullptr;
    Kronos* kronos = nullptr;
    RecordingPopup* popup = nullptr;
    RecordingHud* hud = nullptr;
};

} // namespace player_test
