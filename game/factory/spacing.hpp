#pragma once

#include "engine/core/ref.hpp"
#include "game/factory/belt_item.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

// A uniform grid over the floor (X and Z) holding every item of the global item list, so the
// spacing rule looks only at the nine cells around an item instead of every item.
//
// It is rebuilt on the first query of each tick and whenever the list changed size or an item
// joined it; within a tick items move only through BeltHandler::MoveItem, which re-files them.
// Cells are at least as wide as the largest spacing, so every item closer than that lies in the
// 3 x 3 block around the query. Positions outside the grid are clamped to its border cells, which
// keeps that property.
class SpacingGrid {
public:
    static constexpr float kMinCellSize = 8.0f;

    static SpacingGrid& instance();

    // Brings the grid up to date with items for this tick.
    void refresh(const std::vector<engine::Ref<BeltItem>>& items, long long frame);
    void markDirty() { dirty_ = true; }
    // Re-files an item that moved; nothing when the grid does not hold it.
    void moved(BeltItem& item, const glm::vec3& newPosition);
    void clear();

    // Calls f(BeltItem&) for every live item filed in the 3 x 3 cells around position, until f
    // returns true; true when one did.
    template <class F> bool anyNear(const glm::vec3& position, F&& f) const {
        if (cellsX_ == 0) return false;
        int cx = cellX(position.x), cz = cellZ(position.z);
        for (int z = cz - 1; z <= cz + 1; ++z) {
            if (z < 0 || z >= cellsZ_) continue;
            for (int x = cx - 1; x <= cx + 1; ++x) {
                if (x < 0 || x >= cellsX_) continue;
                for (int e : cells_[static_cast<std::size_t>(z * cellsX_ + x)]) {
                    BeltItem* item = entries_[static_cast<std::size_t>(e)].item.get();
                    if (item && f(*item)) return true;
                }
            }
        }
        return false;
    }

    std::size_t size() const { return entries_.size(); }
    long long rebuilds() const { return rebuilds_; }

private:
    struct Entry {
        engine::Ref<BeltItem> item;
        // Raw views of the same item for the per-tick walk: the lifeline is kept alive by item.
        const engine::Lifeline* life = nullptr;
        const engine::Transform* transform = nullptr;
        int cell = 0;
        int slot = 0; // index in its cell's list
    };

    int cellX(float x) const;
    int cellZ(float z) const;
    int cellOf(const glm::vec3& p) const { return cellZ(p.z) * cellsX_ + cellX(p.x); }
    void refile(std::size_t index, int cell);
    void rebuild(const std::vector<engine::Ref<BeltItem>>& items);

    std::vector<Entry> entries_;
    std::vector<std::vector<int>> cells_;
    int cellsX_ = 0, cellsZ_ = 0;
    float originX_ = 0.0f, originZ_ = 0.0f, cellSize_ = kMinCellSize;
    long long frame_ = -1;
    std::size_t listSize_ = 0;
    bool dirty_ = true;
    long long rebuilds_ = 0;
    std::uint64_t epoch_ = 0;
};
