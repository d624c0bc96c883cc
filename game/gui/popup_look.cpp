/*
 * Builds the shared pieces of the popups on top of the engine's UI builder and looks up their
 * captions. The lookup is separate from the builders, so a popup resolves its text first and
 * passes the finished string on. Each builder returns its element so that the caller can go on
 * placing it.
 */
#include "game/gui/popup_look.hpp"

#include "game/core/global.hpp"
#include "game/core/localization_manager.hpp"
#include "game/gui/button_advanced.hpp"

namespace popup_look {

namespace ui = engine::ui;

// The fallback covers a missing manager, a blank text and a lookup that throws a std::exception.
std::string textOr(const std::string& key, const std::string& fallback) {
    LocalizationManager* l = G::O ? G::O->L10n.get() : nullptr;
    if (!l) return fallback;
    try {
        std::string text = l->GetText(key);
        if (!LocalizationManager::isBlank(text)) return text;
    } catch (const std::exception&) {
    }
    return fallback;
}

ui::El box(engine::GameObject& root, float width, float height) {
    ui::El b(root);
    b.image("", kPanel).anchor({0.5f, 0.5f}).size(width, height);
    return b;
}

ui::El label(engine::GameObject& parent, const std::string& name, const std::string& text, float size,
             engine::TextAnchor align) {
    ui::El t = ui::text(parent, name, text, size);
    // At size 56 the text may shrink to 28 before it stops fitting.
    t.align(align).wrap(false).autoSize(size * 0.5f, size).raycast(false);
    return t;
}

ui::El paragraph(engine::GameObject& parent, const std::string& name, const std::string& text, float size,
                 engine::TextAnchor align) {
    ui::El t = ui::text(parent, name, text, size);
    t.align(align).wrap(true).autoSize(size * 0.6f, size).raycast(false);
    return t;
}

ui::El textButton(engine::GameObject& parent, const std::string& name, const std::string& caption,
                  engine::Rgba colour, std::function<void()> action) {
    ui::El b = actionButton(parent, name, "", std::move(action));
    b.color(colour);
    // The button's own caption stays empty. This child carries it and ignores raycasts, so taps on
    // the words reach the button.
    label(b, "Label", caption, 56).stretch(20, 8, 20, 8);
    return b;
}

} // namespace popup_look
