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
    // The walk touches two cache lines per item (its lifeline and its object's transform); they
    // are fetched a few entries ahead, since at ten thousand items neither is in cache.
    frame_ = frame;
    constexpr std::size_t kAhead = 8;
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            const Entry& ahead = entries_[i + kAhead];
            __builtin_prefetch(ahead.life);
            __builtin_prefetch(ahead.transform);
        }
        Entry& e = entries_[i];
        if (!e.life->alive) {
            // Its destroy hook has taken it off the list, so the size check rebuilds next time.
            dirty_ = true;
            continue;
        }
        int cell = cellOf(e.transform->position());
        if (cell != e.cell) refile(i, cell);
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
        e.life = r.lifeline().get();
        e.transform = &item->transform();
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
        e.cell = cellOf(p);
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
    // The lifeline identifies the item without a handle dereference; the entry keeps it from reuse.
    if (index >= entries_.size() || entries_[index].life != item.lifeline().get()) return;
    int cell = cellOf(newPosition);
    if (cell != entries_[index].cell) refile(index, cell);
}

void SpacingGrid::refile(std::size_t index, int cell) {
    Entry& e = entries_[index];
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
