#pragma once

#include "../services/fake_ad_networks.hpp"
#include "gui_fixture.hpp"

#include "engine/platform/platform_kind.hpp"
#include "game/core/l10n_types.hpp"
#include "game/core/localization_manager.hpp"
#include "game/gui/gate_popup.hpp"
#include "game/gui/workshop_damaged.hpp"
#include "game/gui/workshop_gui.hpp"
#include "game/services/ads_agent.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace gui_test {

// The factory interface with the game's own texts (English) and the design rows the station windows
// read: stations 1 (body press), 2 (welding, a 12-row table), 3 (no durability slot), 4 (painting),
// 7 and 14 (two and three inputs); bodies, colours, gates and zones.
class StationWindowsFixture : public GuiFixture {
protected:
    static constexpr int kPress = 12; // the UID of the body press the tests tap

    // The language of the texts, English unless a test says otherwise before SetUp.
    Language textLanguage = Language::English;

    void onGlobalBuilt() override {
        auto& l10n = globalObject->addComponent<LocalizationManager>();
        l10n.useDefaultLanguage = true;
        l10n.defaultLanguage = textLanguage;
        DataManagerSettings s = LocalizationManager::databaseSettings();
        s.filePath = std::filesystem::path(CF_DATA_OUT) / "l10n.bytes";
        l10n.openDatabase(s);
        l10n.pickLanguage();
        global->L10n = &l10n;
    }

    void SetUp() override {
        GuiFixture::SetUp();
        addStation(1, "speed", "durability", "research", "MetalBrick", "0", "0");
        addStation(2, "speed", "speed", "durability", "Stage_1", "0", "0");
        addStation(3, "speed", "speed", "research", "Stage_2_car_1", "", " ");
        addStation(4, "speed", "durability", "research", "Stage_3_car_1", "0", "0");
        addStation(5, "speed", "durability", "research", "MetalBrick", "0", "0");
        addStation(6, "speed", "durability", "research", "MetalBrick", "0", "0");
        addStation(7, "speed", "speed", "durability", "Stage_6", "Engine1", "0");
        for (int id = 8; id <= 13; ++id)
            addStation(id, "speed", "speed", "durability", "Stage_9_car_1", "0", "0");
        addStation(14, "speed", "speed", "durability", "Pounch", "Threads", "MetalBrick");
        // The press: level 1 takes 7000 ms, level 2 400 ms, then 3000 ms; durability 40 a level.
        for (int n = 1; n <= 30; ++n) {
            auto r = std::make_shared<DictTypes::Workshop_body_press>();
            r->id = n;
            r->slot1_value = n == 1 ? 7000 : n == 2 ? 400 : 3000;
            r->slot1_price = 30 + n;
            r->slot2_value = 40 * n;
            r->slot2_price = 25 + n;
            r->slot3_value = 0;
            r->slot3_price = 40 + n;
            dict().AddRowData(r);
        }
        for (int n = 1; n <= 12; ++n) {
            auto r = std::make_shared<DictTypes::Workshop_welding>();
            r->id = n;
            r->slot1_value = 2000;
            r->slot1_price = 50;
            r->slot2_value = 3000;
            r->slot2_price = 50;
            r->slot3_value = 100;
            r->slot3_price = 50;
            dict().AddRowData(r);
        }
        for (int n = 1; n <= 10; ++n) {
            auto r = std::make_shared<DictTypes::Workshop_painting>();
            r->id = n;
            r->slot1_value = 4000;
            r->slot1_price = 60;
            r->slot2_value = 50;
            r->slot2_price = 60;
            r->slot3_price = 60;
            dict().AddRowData(r);
        }
        addBody(1, "Hatchback", 0);
        addBody(2, "Sedan", 5);
        addBody(3, "Suv", 9); // its quest has no Quest_New row
        // Main quests: gate levels (the refresh of the counters logs them); row 5 is the 37th.
        for (int id = 1; id <= 5; ++id) {
            auto q = std::make_shared<DictTypes::Quest_New>();
            q->id = id;
            q->place = 1;
            q->sort_id = id == 5 ? 37 : id;
            q->type = 5;
            q->target_number = 10;
            dict().AddRowData(q);
        }
        for (const char* colour : {"Red", "Blue"}) {
            auto c = std::make_shared<DictTypes::Car_colors>();
            c->color_name = colour;
            dict().AddRowData(c);
        }
        for (auto [id, price] : {std::pair{1, 1500}, {2, 4000}, {3, 9000}}) {
            auto r = std::make_shared<DictTypes::Cabin_open_price>();
            r->id = id;
            r->price = price;
            dict().AddRowData(r);
        }
        for (int n = 1; n <= 40; ++n) {
            auto metal = std::make_shared<DictTypes::Cabin_upgrade_price>();
            metal->id = n;
            metal->speed = n == 10 ? 2000 : 3000 - 20 * n;
            metal->price = 60 + n;
            dict().AddRowData(metal);
            auto threads = std::make_shared<DictTypes::Cabin_thread_upgrade_price>();
            threads->id = n;
            threads->speed = 3000;
            threads->price = 75 + n;
            dict().AddRowData(threads);
        }
        addZone(1, 1, 1500, 20);
        addZone(2, 3, 5, 16);
        addZone(3, 2, 100, 9);
    }

    void addStation(int id, const char* s1, const char* s2, const char* s3, const char* in1, const char* in2,
                    const char* in3) {
        auto w = std::make_shared<DictTypes::Workshops>();
        w->id = id;
        w->pic = "Workshop_body_press";
        w->slot1 = s1;
        w->slot2 = s2;
        w->slot3 = s3;
        // The pictures of the slots as the game's rows name them.
        auto picture = [](const char* kind, bool second) -> const char* {
            const std::string k = kind;
            return k == "speed"        ? (second ? "Speed2" : "Speed")
                   : k == "durability" ? "Durability"
                                       : "Research";
        };
        w->pic1 = picture(s1, false);
        w->pic2 = picture(s2, std::string(s1) == "speed");
        w->pic3 = picture(s3, false);
        w->overload_num = 5;
        w->incoming_1 = in1;
        w->incoming_2 = in2;
        w->incoming_3 = in3;
        dict().AddRowData(w);
    }
    void addBody(int id, const char* pic, int requiredLevel) {
        auto b = std::make_shared<DictTypes::car_body>();
        b->id = id;
        b->pic = pic;
        b->required_level = requiredLevel;
        dict().AddRowData(b);
    }
    void addZone(int id, int type, int price, int cells) {
        auto z = std::make_shared<DictTypes::MapZones>();
        z->id = id;
        z->type = type;
        z->price = price;
        z->cell_num = cells;
        dict().AddRowData(z);
    }

    // The interface and a body press (UID kPress) with its kind's levels.
    void startStations(int l1 = 1, int l2 = 1, int l3 = 1, glm::vec2 screen = {1080, 1920}) {
        startUi(0, screen);
        setLevels(1, l1, l2, l3);
        addBuilding(kPress, 1);
        setMoney(5000);
    }
    void setLevels(int kind, int l1, int l2, int l3) {
        auto w = player->GetWorkshop(kind);
        if (!w) {
            w = std::make_shared<MetricsTypes::workshops>();
            w->workshop_dict_id = kind;
            w->slot1_level = l1, w->slot2_level = l2, w->slot3_level = l3;
            player->AddWorkshop(w);
            return;
        }
        w->slot1_level = l1, w->slot2_level = l2, w->slot3_level = l3;
        metrics().UpdateRowData(w);
    }
    void addBuilding(int uid, int kind, int produced = 0) {
        auto b = std::make_shared<MetricsTypes::buildings>();
        b->UID = uid;
        b->workshop_dict_id = kind;
        b->product_dict_id = 1;
        b->produced = produced;
        player->AddBuilding(b);
    }
    void setMoney(std::int64_t value) {
        setVar("money", value);
        player->money = value;
    }

    // The window the last tap of a station opened, under the bottom container.
    WorkshopGUI* bottomWindow() const {
        auto& c = popups->layoutBottom;
        if (!c || c->childCount() == 0) return nullptr;
        return c->child(c->childCount() - 1)->getComponent<WorkshopGUI>();
    }
    WorkshopGUI* openWorkshop(int uid = kPress) {
        popups->ShowWorkshopPopup(uid);
        return bottomWindow();
    }
    static WorkshopItem* slotOf(WorkshopGUI* w, int index) {
        return w->workshopSlots.at(static_cast<std::size_t>(index))->getComponent<WorkshopItem>();
    }
    static float fillOf(const engine::Ref<engine::GameObject>& o) {
        return o->getComponent<engine::UiImage>()->fillAmount;
    }
    static std::string spriteOf(const engine::Ref<engine::GameObject>& o) {
        return o->getComponent<engine::UiImage>()->sprite;
    }
    using GuiFixture::tap;
    // Taps the button at path in the window (the window itself for "") and waits for its action.
    void tap(engine::GameObject& window, const std::string& path) {
        engine::GameObject* b = path.empty() ? &window : window.findChild(path);
        ASSERT_NE(b, nullptr) << path;
        ASSERT_NE(b->getComponent<ButtonAdvanced>(), nullptr) << path;
        tapAndWait(*b);
    }
    // A second tap of the same button once its lock-out is over, within its window's closing second.
    void tapAgainWhileClosing(engine::GameObject& window, const std::string& path) {
        run(0.8);
        tap(window, path);
    }
    // The placeholder window last opened in the centre ("NoMoney", "NoKeys", ...), else "".
    // The name of the window last opened in the centre ("" when none).
    std::string centreWindow() const {
        PopupController* p = lastWindow(popups->layoutCenter);
        return p ? p->gameObject().name() : "";
    }
    std::shared_ptr<MetricsTypes::workshops> storedLevels(int kind) {
        for (const auto& w : metrics().GetTableData<MetricsTypes::workshops>())
            if (w->workshop_dict_id == kind) return w;
        return nullptr;
    }
    std::int64_t storedMoney() { return static_cast<std::int64_t>(var("money")); }
};

} // namespace gui_test
