#pragma once

// Builds large synthetic factories: closed rings of straight belts with a turn platform at each
// corner, a T-cross (with a second, empty feeder input) on the west side and a splitter (two of
// whose outputs lead nowhere) on the top side. Items circulate for ever.

#include "engine/core/world.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/belt_item.hpp"

#include <glm/vec3.hpp>

#include <cmath>
#include <vector>

namespace synthetic {

inline glm::vec3 dirOf(float yaw) {
    float r = glm::radians(yaw);
    return {std::round(std::sin(r)), 0.0f, std::round(std::cos(r))};
}

struct Ring {
    std::vector<BeltHandler*> belts; // straight belts, in travel order
    std::vector<BeltHandler*> junctions;
};

class Builder {
public:
    explicit Builder(engine::World& w) : world(w) {}

    engine::GameObject& point(engine::GameObject& parent, glm::vec3 worldOffset) {
        auto& p = world.createObject("point", &parent);
        p.transform().setPosition(parent.transform().position() + worldOffset);
        return p;
    }

    BeltHandler& raw(BeltHandler::BeltType type, glm::vec3 pos, float yaw) {
        auto& o = world.createObject("Conveyor");
        o.transform().localPosition = pos;
        o.transform().setEulerAngles({0.0f, yaw, 0.0f});
        auto& b = o.addComponent<BeltHandler>();
        b.beltType = type;
        b.centerPoint = &point(o, {0, 0, 0});
        return b;
    }

    BeltHandler& belt(glm::vec3 pos, float yaw) {
        BeltHandler& b = raw(BeltHandler::Simple, pos, yaw);
        glm::vec3 d = dirOf(yaw);
        b.input.emplace_back(&point(b.gameObject(), -5.0f * d));
        b.output.emplace_back(&point(b.gameObject(), 5.0f * d));
        b.CheckPositionAndActivateBeltPublic();
        return b;
    }

    // A turn platform from travel direction yawIn to yawOut, points preset.
    BeltHandler& rotator(glm::vec3 pos, float yawIn, float yawOut) {
        BeltHandler& b = raw(BeltHandler::Rotator, pos, 0.0f);
        b.input.emplace_back(&point(b.gameObject(), -5.0f * dirOf(yawIn)));
        b.output.emplace_back(&point(b.gameObject(), 5.0f * dirOf(yawOut)));
        return b; // links on its first frame
    }

    BeltHandler& tcross(glm::vec3 pos, float yaw) {
        BeltHandler& b = raw(BeltHandler::TCross, pos, 0.0f);
        glm::vec3 d = dirOf(yaw), side = dirOf(yaw - 90.0f);
        b.input.emplace_back(&point(b.gameObject(), -5.0f * d));
        b.input.emplace_back(&point(b.gameObject(), 5.0f * side));
        b.output.emplace_back(&point(b.gameObject(), 5.0f * d));
        return b;
    }

    BeltHandler& splitter(glm::vec3 pos, float yaw) {
        BeltHandler& b = raw(BeltHandler::Cross, pos, 0.0f);
        glm::vec3 d = dirOf(yaw);
        b.input.emplace_back(&point(b.gameObject(), -5.0f * d));
        b.output.emplace_back(&point(b.gameObject(), 5.0f * dirOf(yaw - 90.0f)));
        b.output.emplace_back(&point(b.gameObject(), 5.0f * d));
        b.output.emplace_back(&point(b.gameObject(), 5.0f * dirOf(yaw + 90.0f)));
        return b;
    }

    // A ring of w x h cells with its lower-left corner at origin.
    Ring ring(glm::vec3 origin, int w, int h) {
        Ring r;
        auto at = [&](int cx, int cz) { return origin + glm::vec3(cx * 10.0f, 0.0f, cz * 10.0f); };
        std::vector<BeltHandler*> pending;
        for (int z = 1; z < h; ++z) {
            if (z == h / 2)
                r.junctions.push_back(&tcross(at(0, z), 0.0f));
            else
                r.belts.push_back(&belt(at(0, z), 0.0f));
        }
        r.junctions.push_back(&rotator(at(0, h), 0.0f, 90.0f));
        for (int x = 1; x < w; ++x) {
            if (x == w / 2)
                r.junctions.push_back(&splitter(at(x, h), 90.0f));
            else
                r.belts.push_back(&belt(at(x, h), 90.0f));
        }
        r.junctions.push_back(&rotator(at(w, h), 90.0f, 180.0f));
        for (int z = h - 1; z >= 1; --z)
            r.belts.push_back(&belt(at(w, z), 180.0f));
        r.junctions.push_back(&rotator(at(w, 0), 180.0f, 270.0f));
        for (int x = w - 1; x >= 1; --x)
            r.belts.push_back(&belt(at(x, 0), 270.0f));
        r.junctions.push_back(&rotator(at(0, 0), 270.0f, 0.0f));
        return r;
    }

    BeltItem& item(glm::vec3 pos, int stage) {
        auto& o = world.createObject("Item");
        o.transform().localPosition = pos;
        auto& it = o.addComponent<BeltItem>();
        it.stage = stage;
        it.skipAddingToBelt = true;
        return it;
    }

    // Rings enough for `items` items, one item at the centre of every belt until the count is reached.
    // With withItems false the same rings are built, empty.
    std::vector<Ring> factory(int items, int w = 25, int h = 25, bool withItems = true) {
        std::vector<Ring> rings;
        int placed = 0, index = 0;
        const int perRow = 10;
        while (placed < items) {
            glm::vec3 origin((index % perRow) * (w + 3) * 10.0f, 0.0f, (index / perRow) * (h + 3) * 10.0f);
            rings.push_back(ring(origin, w, h));
            for (BeltHandler* b : rings.back().belts) {
                if (placed >= items) break;
                if (withItems) b->AddItemToBelt(&item(b->transform().position(), placed % 5 == 0 ? 7 : 0));
                ++placed;
            }
            ++index;
        }
        return rings;
    }

    engine::World& world;
};

} // namespace synthetic
