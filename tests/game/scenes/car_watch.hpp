// What the scenario tests of a running line look at: the finished cars with their prices, the sale
// labels the exit shows, and the price a finished car should have by the rows of Car_Parts.
#pragma once

#include "engine/core/world.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/belt_item.hpp"
#include "game/factory/factory_manager.hpp"

#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace cftest {

// The price of a finished car with suspension 1 and engine 1, by the rules of the stations: body
// parts and the chassis set their price stage by stage, the engine and the stage-8 rows are added to
// the chassis, body and chassis are joined at the price factor; the second seat adds a seat and the
// stage-102 rows, the dashboard its console; final assembly adds the stage-10 rows of the body; the
// scanner keeps the price.
inline int expectedCarPrice(DataManager& design, int body, bool seatsAndConsole) {
    const auto& parts = design.GetTableData<DictTypes::Car_Parts>();
    auto last = [&](int stage, int car, bool anyCar = false) {
        int price = 1;
        for (auto& r : parts)
            if (r->Stage == stage && (anyCar || r->Car == car)) price = r->Price;
        return price;
    };
    auto sum = [&](int stage, int car, bool anyCar = false) {
        int total = 0;
        for (auto& r : parts)
            if (r->Stage == stage && (anyCar || r->Car == car)) total += r->Price;
        return total;
    };
    const int chassis = last(6, 1) + last(7, 1) + sum(8, 1);
    double joined = last(4, body) + chassis;
    for (auto& f : design.GetTableData<DictTypes::Car_price_factor>())
        if (f->body == body && f->suspention == 1 && f->motor == 1) {
            joined *= f->coefficient / 100.0;
            break;
        }
    int price = static_cast<int>(joined);
    if (seatsAndConsole) {
        bool exists = false;
        auto seat = design.GetRowData<DictTypes::Car_Parts>(37, exists);
        price += (exists && seat ? seat->Price : 1) + sum(102, 0, true);
        price += last(104, 0, true);
    }
    return price + sum(10, body);
}

// Watches a running line tick by tick.
class CarWatch {
public:
    struct Car {
        int body = 0;
        int price = 0;
    };

    explicit CarWatch(engine::World& world) : world_(world) {
        for (BeltHandler* b : world.findObjectsOfType<BeltHandler>())
            if (b->isExit) exitAt_ = b->transform().position();
    }

    void tick() {
        world_.tick();
        for (auto& r : FactoryManager::beltItems)
            if (BeltItem* it = r.get(); it && it->stage == 11)
                finished[it->gameObject().name()] = {it->bodyType, it->price};
        for (FlyingCoin* c : world_.findObjectsOfType<FlyingCoin>()) {
            if (std::any_of(seen_.begin(), seen_.end(), [c](const auto& s) { return s.get() == c; }))
                continue;
            seen_.emplace_back(c);
            const glm::vec3 at = c->transform().position();
            if (std::abs(at.x - exitAt_.x) < 1.0f && std::abs(at.z - exitAt_.z) < 1.0f)
                exitLabels.push_back(c->value);
        }
        std::erase_if(seen_, [](const engine::Ref<FlyingCoin>& r) { return !r; });
    }
    void run(double seconds) {
        for (long i = 0, n = std::lround(seconds * 60.0); i < n; ++i)
            tick();
    }
    long labelsOf(std::int64_t value) const {
        return std::count(exitLabels.begin(), exitLabels.end(), value);
    }

    std::map<std::string, Car> finished;  // every car that reached the end of the line, by name
    std::vector<std::int64_t> exitLabels; // the sale labels shown at the exit

private:
    engine::World& world_;
    glm::vec3 exitAt_{0.0f};
    std::vector<engine::Ref<FlyingCoin>> seen_;
};

} // namespace cftest
