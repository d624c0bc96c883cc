#include "game/gui/confirm_popup.hpp"

#include "engine/core/log.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/gui/popup_look.hpp"

namespace ui = engine::ui;

void ConfirmPopup::Yes() {
    if (isClosing()) return;
    std::function<void()> action = std::move(onYes);
    onYes = nullptr;
    Hide();
    if (action) action();
}

ConfirmPopup* ConfirmPopup::Open(PopupGUI& popupGUI, const std::string& question,
                                 std::function<void()> onYes) {
    engine::GameObject* layout = popupGUI.layoutCenter.get();
    if (!layout) return nullptr;
    engine::GameObject& window = popupGUI.world().instantiate(kConfirmPopupTemplate, layout);
    window.transform().localPosition = glm::vec3(0.0f);
    window.transform().localScale = glm::vec3(1.0f);
    auto* popup = window.getComponent<ConfirmPopup>();
    if (!popup) {
        engine::logError("Template '{}' has no confirmation popup", kConfirmPopupTemplate);
        popupGUI.world().destroy(window);
        return nullptr;
    }
    popup->popupGUI = &popupGUI;
    popup->popupAnimationType = PopupAnimationType::WindowSmall;
    popup->onYes = std::move(onYes);
    setLabel(popup->questionText.get(), question);
    popup->Show();
    return popup;
}

void registerConfirmPopupTemplate(engine::World& world) {
    if (world.hasTemplate(kConfirmPopupTemplate)) return;
    world.registerTemplate(kConfirmPopupTemplate, [](engine::GameObject& root) {
        using namespace popup_look;
        auto& popup = root.addComponent<ConfirmPopup>();
        engine::Ref<ConfirmPopup> self = &popup;
        ui::El panel = box(root, 1100, 720);
        popup.questionText = &paragraph(panel, "Question", "", 60, engine::TextAnchor::MiddleCenter)
                                  .anchors({0, 0.4f}, {1, 1})
                                  .insets(60, 60, 60, 0)
                                  .object();
        textButton(panel, "NoButton", textOr("no", "No"), kQuietButton,
                   [self] {
                       if (ConfirmPopup* p = self.get()) p->No();
                   })
            .anchor({0, 0})
            .pivot({0, 0})
            .size(440, 160)
            .pos(70, 70);
        textButton(panel, "YesButton", textOr("yes", "Yes"), kWarning,
                   [self] {
                       if (ConfirmPopup* p = self.get()) p->Yes();
                   })
            .anchor({1, 0})
            .pivot({1, 0})
            .size(440, 160)
            .pos(-70, 70);
    });
}
