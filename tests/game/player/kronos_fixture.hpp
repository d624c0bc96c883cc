#pragma once

#include "../core/db_test_support.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/clock.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/random.hpp"
#include "engine/platform/system_locale.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/declared_variables.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"
#include "game/core/metrics_types.hpp"
#include "game/core/settings.hpp"
#include "game/core/ui_text_target.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/player/kronos.hpp"
#include "game/player/player_data.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kronos_test {

struct Newspaper {
    int type;
    int id;
    std::string companyName;
    std::string value;
    int companyDictID;
};

class RecordingPopup : public PopupGUI {
public:
    std::vector<Newspaper> papers;
    void ShowNewspaper(int newspaperType, int newspaperID, const std::string& companyName,
                       const std::string& value, int companyDictID) override {
        papers.push_back({newspaperType, newspaperID, companyName, value, companyDictID});
    }
    int count(int type) const {
        int n = 0;
        for (const auto& p : papers)
            n += p.type == type ? 1 : 0;
        return n;
    }
};

class RecordingFloor : public FactoryManager {
public:
    int garbage = 0;
    int coinPiles = 0;
    void GenerateGarbage() override { ++garbage; }
    void GenerateRewardedPileOfCoins() override { ++coinPiles; }
};

class RecordingText : public UITextTarget {
public:
    std::string text;
    void setText(std::string t) override { text = std::move(t); }
};

// A world with the global object (Global, Settings, Variables, PlayerData, Kronos), a design database
// that each test fills on a temporary file, a player database on a temporary file, a fixed clock and a
// seeded random source.
class KronosFixture : public TempFolderTest {
protected:
    static constexpr std::int64_t kNow = 1'700'000'000;

    void SetUp() override {
        TempFolderTest::SetUp();
        engine::setConsoleLogLevel(engine::LogLevel::Warning);
        engine::Paths::setPersistentDataPathOverride(dir.string());
        engine::Clock::setFixedUtc(kNow);
        engine::Random::seed(7);
        engine::setSystemLocaleOverride(engine::SystemLocale{"en", "", "", "en"});
        world = std::make_unique<engine::World>();

        DataManagerSettings design;
        design.dataTypesNamespace = "DictTypes";
        design.filePath = dir / "design.bytes";
        dictionary = std::make_unique<DataManager>(design);
    }

    void TearDown() override {
        world.reset();
        engine::setSystemLocaleOverride(std::nullopt);
        engine::Clock::useSystem();
        engine::Paths::setPersistentDataPathOverride("");
        TempFolderTest::TearDown();
    }

    DataManager& dict() { return dictionary ? *dictionary : *global->Dictionary; }

    // `brands` Trademarks rows (ids 1..n) and 15 Trademarks_stat rows whose ranges grow with the row.
    void addMarket(int brands = 8) {
        for (int i = 1; i <= brands; ++i) {
            auto tm = std::make_shared<DictTypes::Trademarks>();
            tm->id = i;
            tm->name = "Brand" + std::to_string(i);
            dict().AddRowData(tm);
        }
        for (int c = 0; c < 15; ++c) {
            auto r = std::make_shared<DictTypes::Trademarks_stat>();
            r->car1_min = 10 + 100 * c, r->car1_max = 20 + 100 * c;
            r->car2_min = 30 + 100 * c, r->car2_max = 40 + 100 * c;
            r->car3_min = 50 + 100 * c, r->car3_max = 60 + 100 * c;
            r->car4_min = 70 + 100 * c, r->car4_max = 70 + 100 * c; // equal bounds give the minimum
            dict().AddRowData(r);
        }
    }

    void addMap(int id, int type, int targetYear, std::int64_t targetMoney = 0) {
        auto m = std::make_shared<DictTypes::Quest_Maps>();
        m->id = id;
        m->type = type;
        m->scene = "Factory" + std::to_string(id + 2);
        m->target_year = targetYear;
        m->target_money = targetMoney;
        dict().AddRowData(m);
    }

    // Builds the global object and makes `factory` current; components start on the first tick.
    void makeGlobal(int factory = 0) {
        globalObject = &world->createObject("Global");
        world->dontDestroyOnLoad(*globalObject);
        global = &globalObject->addComponent<Global>();
        global->Settings = &globalObject->addComponent<Settings>();
        global->Variables = &globalObject->addComponent<Variables>();
        auto settings = metricsSettings(dir / "metrics.bytes");
        settings.dataVariablesDeclaration = declaredVariables();
        global->Metrics = std::make_unique<DataManager>(settings);
        Global* g = global;
        global->Metrics->setGamePostfixSource([g] { return g->getGamePostfix(); });
        global->Dictionary = std::move(dictionary);
        player = &globalObject->addComponent<PlayerData>();
        global->PlayerData = player;
        kronos = &globalObject->addComponent<Kronos>();
        global->Kronos = kronos;
        popupObject = &world->createObject("Popup");
        world->dontDestroyOnLoad(*popupObject);
        popup = &popupObject->addComponent<RecordingPopup>();
        global->popupGUI = popup;
        global->SetFactoryNumber(factory);
    }

    DataManager& metrics() { return *global->Metrics; }
    DataManager& design() { return *global->Dictionary; }

    double var(const std::string& name, bool direct = false) {
        return metrics().GetVariable(name, direct).number;
    }
    template <class T> void setVar(const std::string& name, const T& value, bool direct = false) {
        metrics().SetVariable(name, value, direct);
    }

    std::shared_ptr<MetricsTypes::statistics> addStat(int year, int playerNumber, std::array<int, 4> cars,
                                                      std::int64_t profit = 0, int factory = 0,
                                                      int brand = -1) {
        auto s = std::make_shared<MetricsTypes::statistics>();
        s->year = year;
        s->player_number = playerNumber;
        s->car1 = cars[0], s->car2 = cars[1], s->car3 = cars[2], s->car4 = cars[3];
        s->profit = profit;
        s->factory = factory;
        s->trademark_dict_id = brand >= 0 ? brand : playerNumber;
        metrics().AddRowData(s);
        return s;
    }

    std::vector<std::shared_ptr<MetricsTypes::statistics>> statRows(int factory) {
        std::vector<std::shared_ptr<MetricsTypes::statistics>> out;
        for (auto& r : metrics().GetTableData<MetricsTypes::statistics>())
            if (r->factory == factory) out.push_back(r);
        return out;
    }

    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            world->tick();
    }

    std::unique_ptr<engine::World> world;
    std::unique_ptr<DataManager> dictionary;
    engine::GameObject* globalObject = nullptr;
    engine::GameObject* popupObject = nullptr;
    Global* global = nullptr;
    PlayerData* player = nullptr;
    Kronos* kronos = nullptr;
    RecordingPopup* popup = nullptr;
};

} // namespace kronos_test
