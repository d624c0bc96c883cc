#include "game/gui/stats_window.hpp"

// Not built yet: the window re-reads the statistics table here.
void StatsWindow::UpdateData() {}
