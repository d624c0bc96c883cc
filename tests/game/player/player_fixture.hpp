#pragma once

#include "global_fixture.hpp"

#include "game/services/http_client.hpp"

#include <string>
#include <vector>

namespace player_test {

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

    // What the running factory scene's HUD, popup manager and windows would be told.
    void makeSceneUi() { notices = std::make_unique<game_test::NoticeRecorder>(); }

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
};

} // namespace player_test
