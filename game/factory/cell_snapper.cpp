/*
 * Caches the tile's marker renderer at creation; RenderOnOff updates isRendered even without one.
 */
#include "game/factory/cell_snapper.hpp"

void CellSnapper::onCreated() {
    meshRenderer = gameObject().getComponent<engine::SpriteRenderer>();
}

void CellSnapper::RenderOnOff(bool enabled) {
    if (engine::SpriteRenderer* r = meshRenderer.get()) r->setEnabled(enabled);
    isRendered = enabled;
}
