#include "game/gui/quests_window.hpp"

// Not built yet: the quest windows render themselves here.
void QuestsWindow::ShowPopupNew(int) {}
void QuestsWindow::ShowPopup(bool) {}
void QuestsWindow::RenderQuestsBlock() {}
void NewQuestsWindow::RenderQuestsBlocks() {}
