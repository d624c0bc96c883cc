#pragma once

#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "game/gui/popup_controller.hpp"

// One window class in three roles: the quest list, the detail popup (isPopup) and the new-quest
// card (isNewQuest).
class QuestsWindow : public PopupController {
public:
    bool isNewQuest = false;
    bool isPopup = false;
    int newQuestType = 0;
    int QuestID = 0;
    int QuestNumber = 0;
    int QuestPlace = 0;
    engine::Ref<QuestsWindow> questMainWindow;

    virtual void ShowPopupNew(int questNewType);
    virtual void ShowPopup(bool isCompleted);
    virtual void RenderQuestsBlock();

protected:
    void onCreated() override;

private:
    engine::Subscription questsChanged_;
    engine::Subscription windowQuery_;
};

// The window of the three quest places.
class NewQuestsWindow : public PopupController {
public:
    virtual void RenderQuestsBlocks();

protected:
    void onCreated() override;

private:
    engine::Subscription questsChanged_;
    engine::Subscription windowQuery_;
};
