#pragma once

#include "../player/player_fixture.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/log.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/belt_item.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/spacing.hpp"
#include "game/factory/workshop_handler.hpp"

#include <glm/geometric.hpp>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace stations_test {

// One quest event as PlayerData logged it.
struct QuestCall {
    int stage = 0;
    int carID = 0;
    int type = 0;
};

// The player fixture (global registry, design and player databases, notice recorder) with helpers that build
// stations on the floor. A station's input point sits 5 units behind its centre and its output 5
// units ahead (+Z); a straight belt behind the output takes what the station hands on.
class StationsFixture : public player_test::PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        FactoryManager::ResetFloorState();
        start();
        // The item models the stations make.
        for (const char* name : {"hatchback", "Seat1", "Console", "Body"})
            world->registerTemplate(name, [](engine::GameObject& root) { root.addComponent<BeltItem>(); });
        capture.clear();
    }

    void TearDown() override {
        world.reset();
        FactoryManager::ResetFloorState();
        PlayerFixture::TearDown();
    }

    // ---- design rows ----
    void addPart(int id, int stage, int car, int price, const std::string& pic = "") {
        auto r = std::make_shared<DictTypes::Car_Parts>();
        r->id = id;
        r->Stage = stage;
        r->Car = car;
        r->Price = price;
        r->Pic = pic;
        design().AddRowData(r);
    }
    void addFactor(int body, int suspension, int motor, int coefficient) {
        auto r = std::make_shared<DictTypes::Car_price_factor>();
        r->body = body;
        r->suspention = suspension;
        r->motor = motor;
        r->coefficient = coefficient;
        design().AddRowData(r);
    }

    // ---- player rows ----
    std::shared_ptr<MetricsTypes::buildings> addBuilding(int uid, int dictID, int produced = 0,
                                                         int product = 1) {
        auto b = std::make_shared<MetricsTypes::buildings>();
        b->UID = uid;
        b->workshop_dict_id = dictID;
        b->product_dict_id = product;
        b->produced = produced;
        b->factory = global->getFactoryNumber();
        player->AddBuilding(b);
        return player->GetBuilding(uid);
    }
    int produced(int uid) {
        player->UpdateBuildingsData();
        auto row = player->GetBuilding(uid);
        return row ? row->produced : -1;
    }

    // ---- floor ----
    engine::GameObject& point(engine::GameObject& parent, const char* name, glm::vec3 local) {
        auto& p = world->createObject(name, &parent);
        p.transform().localPosition = local;
        return p;
    }

    engine::Animator& animator(engine::GameObject& parent, const char* name,
                               std::initializer_list<const char*> states) {
        auto& o = world->createObject(name, &parent);
        auto& a = o.addComponent<engine::Animator>();
        a.addState("Idle", 0.0f, true);
        for (const char* s : states)
            a.addState(s, 1.0f);
        return a;
    }

    // A placed station (or elevator) with one main animator holding `states`.
    WorkshopHandler& station(BeltHandler::BeltType kind, int dictID, glm::vec3 pos, int uid, int accepts,
                             std::initializer_list<const char*> states = {"Start", "End", "Process",
                                                                          "Default"}) {
        auto& o = world->createObject("Station");
        o.transform().localPosition = pos;
        o.setTag("Building");
        auto& s = o.addComponent<WorkshopHandler>();
        s.beltType = kind;
        s.dictID = dictID;
        s.UID = uid;
        s.stagesToAccept = s.stagesToAccept2 = s.stagesToAccept3 = accepts;
        s.centerPoint = &point(o, "center", {0, 0, 0});
        s.input.emplace_back(&point(o, "in", {0, 0, -5}));
        s.output.emplace_back(&point(o, "out", {0, 0, 5}));
        s.animators.emplace_back(&animator(o, "Main", states));
        s.brokenSign = &point(o, "Broken", {0, 3, 0});
        s.overloadSign = &point(o, "Overload", {0, 3, 0});
        s.brokenSign->setActive(false);
        s.overloadSign->setActive(false);
        s.CheckPositionAndActivateBeltPublic();
        return s;
    }

    // A placed straight belt whose input touches the station's output.
    BeltHandler& beltAfter(const BeltHandler& b) {
        const glm::vec3 out = b.output[0]->transform().position();
        auto& o = world->createObject("Conveyor");
        o.transform().localPosition = out + glm::vec3(0, 0, 5);
        o.setTag("Building");
        auto& belt = o.addComponent<BeltHandler>();
        belt.beltType = BeltHandler::Simple;
        belt.centerPoint = &point(o, "center", {0, 0, 0});
        belt.input.emplace_back(&point(o, "in", {0, 0, -5}));
        belt.output.emplace_back(&point(o, "out", {0, 0, 5}));
        belt.CheckPositionAndActivateBeltPublic();
        // The station found no neighbour when it was placed: link it now.
        const_cast<BeltHandler&>(b).CheckPositionAndActivateBeltPublic();
        return belt;
    }

    // An item at the station's centre, handed to it.
    BeltItem& itemAt(BeltHandler& b, int stage, int itemID = 1, int price = 100) {
        auto& o = world->createObject("Item");
        o.transform().localPosition = b.centerPoint->transform().position();
        auto& it = o.addComponent<BeltItem>();
        it.stage = stage;
        it.itemID = itemID;
        it.price = price;
        it.skipAddingToBelt = true;
        b.AddItemToBelt(&it);
        return it;
    }
    // An item lying on the floor at pos, on no building.
    BeltItem& looseItem(glm::vec3 pos, int stage) {
        auto& o = world->createObject("Loose");
        o.transform().localPosition = pos;
        auto& it = o.addComponent<BeltItem>();
        it.stage = stage;
        it.skipAddingToBelt = true;
        return it;
    }

    // Ticks until pred holds; the seconds it took, or -1 after `limit` seconds.
    template <class Pred> double secondsUntil(Pred pred, double limit = 60.0) {
        const double t0 = world->time().time;
        while (world->time().time - t0 < limit) {
            world->tick();
            if (pred()) return world->time().time - t0;
        }
        return -1.0;
    }

    // The quest events logged since the capture began.
    std::vector<QuestCall> questCalls() const {
        std::vector<QuestCall> out;
        QuestCall c;
        auto value = [](const std::string& line) {
            return std::atoi(line.substr(line.rfind('=') + 1).c_str());
        };
        for (const auto& l : capture.lines()) {
            if (l.text.rfind("questEvent stageValue = ", 0) == 0)
                c = QuestCall{value(l.text), 0, 0};
            else if (l.text.rfind("questEvent carID = ", 0) == 0)
                c.carID = value(l.text);
            else if (l.text.rfind("questEvent typeValue = ", 0) == 0) {
                c.type = value(l.text);
                out.push_back(c);
            }
        }
        return out;
    }

    // The item the station holds that has been sent towards its output, if any.
    static BeltItem* sentOn(const WorkshopHandler& s) {
        for (const auto& r : s.objectsOnBelt)
            if (r && r->currentWaypoint == 1) return r.get();
        return nullptr;
    }

    engine::LogCapture capture;
};

} // namespace stations_test
