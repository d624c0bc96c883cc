#include "game/factory/spacing.hpp"

#include <algorithm>
#include <cmath>

namespace {
// A grid never grows beyond this many cells; wider floors get wider cells.
constexpr long long kMaxCells = 1 << 20;
} // namespace

SpacingGrid& SpacingGrid::instance() {
    static SpacingGrid grid;
    return grid;
}

int SpacingGrid::cellX(float x) const {
    float f = std::floor((x - originX_) / cellSize_);
    if (!(f >= 0.0f)) return 0; // also NaN
    return f >= static_cast<float>(cellsX_ - 1) ? cellsX_ - 1 : static_cast<int>(f);
}

int SpacingGrid::cellZ(float z) const {
    float f = std::floor((z - originZ_) / cellSize_);
    if (!(f >= 0.0f)) return 0;
    return f >= static_cast<float>(cellsZ_ - 1) ? cellsZ_ - 1 : static_cast<int>(f);
}

void SpacingGrid::clear() {
    entries_.clear();
    for (auto& c : cells_)
        c.clear();
    cellsX_ = cellsZ_ = 0;
    frame_ = -1;
    listSize_ = 0;
    dirty_ = true;
    ++epoch_;
}

void SpacingGrid::refresh(const std::vector<engine::Ref<BeltItem>>& items, long long frame) {
    if (dirty_ || items.size() != listSize_) {
        frame_ = frame;
        rebuild(items);
        return;
    }
    if (frame == frame_) return;
    // A new tick: items may have been moved between ticks by routines or with their parents.
    frame_ = frame;
    for (Entry& e : entries_) {
        BeltItem* item = e.item.get();
        if (!item) {
            // Its destroy hook has taken it off the list, so the size check rebuilds next time.
            dirty_ = true;
            continue;
        }
        moved(*item, item->transform().position());
    }
    if (dirty_) rebuild(items);
}

void SpacingGrid::rebuild(const std::vector<engine::Ref<BeltItem>>& items) {
    ++rebuilds_;
    ++epoch_;
    dirty_ = false;
    listSize_ = items.size();
    entries_.clear();

    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    bool any = false;
    for (const auto& r : items) {
        BeltItem* item = r.get();
        if (!item) continue;
        glm::vec3 p = item->transform().position();
        if (!std::isfinite(p.x) || !std::isfinite(p.z)) p = glm::vec3(0.0f);
        if (!any) {
            minX = maxX = p.x;
            minZ = maxZ = p.z;
            any = true;
        } else {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        }
        Entry e;
        e.item = r;
        entries_.push_back(std::move(e));
    }
    for (auto& c : cells_)
        c.clear();
    if (!any) {
        cellsX_ = cellsZ_ = 0;
        return;
    }

    // Room around the items for the moves of this tick; positions beyond it clamp to the border.
    const float margin = 2.0f * kMinCellSize;
    originX_ = minX - margin;
    originZ_ = minZ - margin;
    float width = maxX - minX + 2.0f * margin, depth = maxZ - minZ + 2.0f * margin;
    cellSize_ = kMinCellSize;
    while (static_cast<long long>(width / cellSize_ + 1) * static_cast<long long>(depth / cellSize_ + 1) >
           kMaxCells)
        cellSize_ *= 2.0f;
    cellsX_ = static_cast<int>(width / cellSize_) + 1;
    cellsZ_ = static_cast<int>(depth / cellSize_) + 1;
    std::size_t count = static_cast<std::size_t>(cellsX_) * static_cast<std::size_t>(cellsZ_);
    if (cells_.size() < count) cells_.resize(count);

    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        BeltItem* item = e.item.get();
        glm::vec3 p = item->transform().position();
        e.cell = cellZ(p.z) * cellsX_ + cellX(p.x);
        auto& cell = cells_[static_cast<std::size_t>(e.cell)];
        e.slot = static_cast<int>(cell.size());
        cell.push_back(static_cast<int>(i));
        item->spacingEntry = static_cast<int>(i);
        item->spacingEpoch = epoch_;
    }
}

void SpacingGrid::moved(BeltItem& item, const glm::vec3& newPosition) {
    if (item.spacingEpoch != epoch_ || cellsX_ == 0) return;
    auto index = static_cast<std::size_t>(item.spacingEntry);
    if (index >= entries_.size() || entries_[index].item.get() != &item) return;
    Entry& e = entries_[index];
    int cell = cellZ(newPosition.z) * cellsX_ + cellX(newPosition.x);
    if (cell == e.cell) return;
    auto& from = cells_[static_cast<std::size_t>(e.cell)];
    int last = from.back();
    from[static_cast<std::size_t>(e.slot)] = last;
    entries_[static_cast<std::size_t>(last)].slot = e.slot;
    from.pop_back();
    auto& to = cells_[static_cast<std::size_t>(cell)];
    e.cell = cell;
    e.slot = static_cast<int>(to.size());
    to.push_back(static_cast<int>(index));
}
