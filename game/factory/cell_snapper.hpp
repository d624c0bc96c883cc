#pragma once

#include "engine/core/ref.hpp"
#include "engine/render/world_visuals.hpp"
#include "game/core/vorn_behavior.hpp"

// One tile of the build grid (10 world units). A tile is free exactly while its marker renders.
class CellSnapper : public VornBehavior {
public:
    enum CellType { Regular = 0, Entrance = 1, Exit = 2 };

    bool isRendered = true;
    engine::Ref<engine::SpriteRenderer> meshRenderer;
    CellType cellType = Regular;
    // Yaws in whole degrees at which a building on an entrance tile becomes the starting belt.
    int workingRotation = 0;
    int workingRotation2 = 0;

    void RenderOnOff(bool enabled);

    static constexpr float kCellSize = 10.0f;

protected:
    void onCreated() override;
};
