#include "game/gui/quests_window.hpp"

#include "game/core/game_events.hpp"

void QuestsWindow::onCreated() {
    questsChanged_ = GameEvents::legacyQuestsChanged.subscribe([this] {
        if (isNewQuest)
            ShowPopupNew(newQuestType);
        else if (isPopup)
            ShowPopup(false);
        else
            RenderQuestsBlock();
    });
    windowQuery_ = GameEvents::windowQuery.subscribe([this](WindowQuery& query) {
        if (query.role == WindowRole::QuestDetail && isPopup && !gameObject().pendingDestroy())
            query.open = true;
    });
}

void NewQuestsWindow::onCreated() {
    questsChanged_ = GameEvents::newQuestsChanged.subscribe([this] { RenderQuestsBlocks(); });
    windowQuery_ = GameEvents::windowQuery.subscribe([this](WindowQuery& query) {
        if (query.role == WindowRole::NewQuests && !gameObject().pendingDestroy()) query.open = true;
    });
}

// Not built yet: the quest windows render themselves here.
void QuestsWindow::ShowPopupNew(int) {}
void QuestsWindow::ShowPopup(bool) {}
void QuestsWindow::RenderQuestsBlock() {}
void NewQuestsWindow::RenderQuestsBlocks() {}
