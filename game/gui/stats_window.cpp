#include "game/gui/stats_window.hpp"

#include "game/core/game_events.hpp"

void StatsWindow::onCreated() {
    statisticsChanged_ = GameEvents::statisticsChanged.subscribe([this] { UpdateData(); });
}

// Not built yet: the window re-reads the statistics table here.
void StatsWindow::UpdateData() {}
