/*
 * Asks a yes/no question and runs a stored action when the answer is yes. The template builds the
 * box with an empty question and no action, so questionText and onYes have to be filled in on the
 * new popup. Both buttons find the popup through a Ref when tapped, and both answers end in
 * Hide().
 */
#include "game/gui/confirm_popup.hpp"

#include "game/gui/button_advanced.hpp"
#include "game/gui/popup_look.hpp"

namespace ui = engine::ui;

// The action is taken out of the member before Hide() and runs last, so it finds the popup already
// closing and may open a window of its own.
void ConfirmPopup::Yes() {
    if (isClosing()) return;
    std::function<void()> action = std::move(onYes);
    // The state of a moved-from std::function is unspecified, so the member is emptied explicitly.
    onYes = nullptr;
    Hide();
    if (action) action();
}

void registerConfirmPopupTemplate(engine::World& world, const std::string& name) {
    if (world.hasTemplate(name)) return;
    world.registerTemplate(name, [](engine::GameObject& root) {
        using namespace popup_look;
        auto& popup = root.addComponent<ConfirmPopup>();
        engine::Ref<ConfirmPopup> self = &popup;
        // Lighter and wider than the window it asks over, so it reads as a box of its own.
        ui::El panel = box(root, 1200, 760);
        panel.color(kInset);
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
