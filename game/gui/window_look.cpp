/*
 * Assembles popup windows from small element builders that return what they made for further
 * chaining. windowPanel and rootPanel are the two starting points: the first puts a panel with
 * title and close button under the root, the second turns the root itself into the panel. The
 * other builders then fill either one.
 */
#include "game/gui/window_look.hpp"

#include "engine/core/log.hpp"
#include "game/core/global.hpp"
#include "game/core/localization_manager.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/popup_controller.hpp"

#include <exception>

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;

namespace window_look {

// Without a localization manager the key comes back silently; a lookup that throws is logged
// first. A blank text is returned as it is.
std::string text(const std::string& key) {
    LocalizationManager* l10n = G::O ? G::O->L10n.get() : nullptr;
    if (!l10n) return key;
    try {
        return l10n->GetText(key);
    } catch (const std::exception& e) {
        engine::logWarning("No text for \"{}\": {}", key, e.what());
        return key;
    }
}

ui::El label(GameObject& parent, const std::string& name, const std::string& value, float size,
             TextAnchor align, engine::Rgba colour) {
    ui::El t = ui::text(parent, name, value, size, colour);
    t.align(align).wrap(false).raycast(false);
    return t;
}

ui::El captionButton(GameObject& parent, const std::string& name, const std::string& caption,
                     engine::Rgba colour, std::function<void()> action) {
    ui::El b = window_style::actionButton(parent, name, colour, std::move(action));
    label(b, "Label", caption, 52).stretch(16, 8, 16, 8).autoSize(26, 52);
    return b;
}

ui::El videoButton(GameObject& parent, const std::string& name, const std::string& caption,
                   std::function<void()> action) {
    ui::El b = window_style::actionButton(parent, name, kVideo, std::move(action));
    // The icon covers 16 to 112 from the left edge, so the caption's inset of 124 leaves a gap of
    // 12.
    picture(b, "Icon", "Ui/Icons/Video", 96).anchor({0, 0.5f}).pivot({0, 0.5f}).pos(16, 0);
    label(b, "Label", caption, 50).stretch(124, 8, 16, 8).autoSize(26, 50);
    return b;
}

ui::El paragraph(GameObject& parent, const std::string& name, const std::string& value, float size,
                 TextAnchor align) {
    ui::El t = ui::text(parent, name, value, size);
    // The text may shrink to 60% of its size: 50 goes down to 30 at the least.
    t.align(align).wrap(true).autoSize(size * 0.6f, size).raycast(false);
    return t;
}

ui::El rootPanel(GameObject& root, float width, float height) {
    ui::El panel(root);
    panel.image("", kPanel).anchor({0.5f, 0.5f}).size(width, height);
    return panel;
}

ui::El windowPanel(GameObject& root, PopupController& popup, const std::string& title, float width,
                   float height) {
    // The close action holds a Ref and tests it when it runs, since the popup may be gone by then.
    engine::Ref<PopupController> self = &popup;
    ui::El(root).stretch();
    ui::El win = ui::image(root, "Window", "", kPanel);
    win.anchor({0.5f, 0.5f}).size(width, height);
    // The title spans the panel less 320, so 160 stays free on each side; the close button takes
    // 150 of that on the right (130 wide, 20 from the edge).
    label(win, "Title", title, 68)
        .bold()
        .anchors({0, 1}, {1, 1})
        .pivot({0.5f, 1})
        .size(-320, 150)
        .pos(0, -10)
        .autoSize(36, 68);
    ui::El close = actionButton(win, "CloseButton", "", [self] {
        if (PopupController* p = self.get()) p->Hide();
    });
    close.color(kButton).anchor({1, 1}).pivot({1, 1}).size(130, 130).pos(-20, -20);
    picture(close, "Icon", "Ui/Icons/Close", 90).anchor({0.5f, 0.5f});
    return win;
}

} // namespace window_look
