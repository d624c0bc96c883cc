/*
 * Supplies the pieces windows are made of: text lookups, null-tolerant setters and element
 * builders layered on one another. label gives its object a LabelText, which lets localizedLabel
 * and other callers attach a SimpleLocalization to it. captionButton and videoButton start from
 * actionButton, while titleBar and header both take their button from closeButton. The three
 * lookups differ in how they fail: localized throws, localizedOr falls back silently and text
 * returns the key.
 */
#include "game/gui/window_style.hpp"

#include "engine/core/log.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/window_animator.hpp"
#include "game/core/global.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/simple_localization.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/popup_controller.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/services/ads_agent.hpp"

#include <exception>
#include <stdexcept>

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;

namespace window_style {

// Writes to the Text on the same object; without one the value is dropped.
void LabelText::setText(std::string value) {
    if (auto* t = gameObject().getComponent<engine::Text>()) t->setText(std::move(value));
}

std::string localized(const std::string& key) {
    LocalizationManager* l10n = G::O ? G::O->L10n.get() : nullptr;
    // A missing manager throws just as a missing key may, so callers have one kind of failure to
    // expect and no empty text to test for.
    if (!l10n) throw LocalizationManagerException("No localization for the text '" + key + "'");
    return l10n->GetText(key);
}

std::string localizedOr(const std::string& key, const std::string& fallback) {
    if (LocalizationManager* l10n = G::O ? G::O->L10n.get() : nullptr) try {
            std::string t = l10n->GetText(key);
            // A blank text counts as missing here, unlike in localized and text, which return it
            // unchanged.
            if (!LocalizationManager::isBlank(t)) return t;
        } catch (const std::exception&) {
        }
    return fallback;
}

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

// The search resumes behind the inserted value, so a value that itself contains the placeholder is
// not expanded again. "@@1 of @@1" with "5" becomes "5 of 5"; a text without the placeholder comes
// back unchanged.
std::string replaced(std::string text, std::string_view placeholder, const std::string& value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

bool videoAvailable() {
    AdsAgent* ads = G::O ? G::O->AdsAgent.get() : nullptr;
    return ads && ads->IsRewardedVideoAvailable();
}

// Null when the manager, its camera object or the controller on it is missing, so callers must
// test the result.
engine::TouchCameraController* touchCamera(PopupGUI* popup) {
    GameObject* cam = popup ? popup->mainCamera.get() : nullptr;
    return cam ? cam->getComponent<engine::TouchCameraController>() : nullptr;
}

void setText(const engine::Ref<engine::Text>& text, std::string value) {
    if (engine::Text* t = text.get()) t->setText(std::move(value));
}

void setShown(const engine::Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get()) o->setActive(shown);
}

void playState(GameObject& window, std::string_view state) {
    auto* anim = window.getComponent<engine::WindowAnimator>();
    // The animator is added on first use, so a template need not set one up.
    if (!anim) anim = &window.addComponent<engine::WindowAnimator>();
    anim->play(state);
    engine::logInfo("PLAY: {}", state);
}

ui::El label(GameObject& parent, const std::string& name, const std::string& value, float size,
             TextAnchor align, engine::Rgba colour) {
    ui::El t = ui::text(parent, name, value, size, colour);
    t.align(align).wrap(false).raycast(false);
    // Needed by every label that a localization component is to write; localizedLabel relies on
    // it.
    t.object().addComponent<LabelText>();
    return t;
}

ui::El localizedLabel(GameObject& parent, const std::string& name, const std::string& key, float size,
                      TextAnchor align) {
    // Starts empty because the text comes from the key later.
    ui::El t = label(parent, name, "", size, align);
    t.object().addComponent<SimpleLocalization>().GenericKey = key;
    return t;
}

ui::El picture(GameObject& parent, const std::string& name, const std::string& sprite, float size) {
    ui::El i = ui::image(parent, name, sprite);
    i.size(size, size).preserveAspect().raycast(false);
    return i;
}

ui::El actionButton(GameObject& parent, const std::string& name, engine::Rgba colour,
                    std::function<void()> fn) {
    // The leading :: is needed: inside this namespace the plain name finds the overload that takes
    // a colour, not the global one that takes a sprite. The empty sprite leaves a plain face for
    // the colour.
    ui::El b = ::actionButton(parent, name, "", std::move(fn));
    b.color(colour);
    return b;
}

ui::El captionButton(GameObject& parent, const std::string& name, const std::string& caption,
                     engine::Rgba colour, std::function<void()> fn) {
    ui::El b = actionButton(parent, name, colour, std::move(fn));
    label(b, "Label", caption, 52).stretch(16, 8, 16, 8).autoSize(28, 52);
    return b;
}

ui::El closeButton(GameObject& parent, std::function<void()> fn) {
    ui::El b = ::actionButton(parent, "CloseButton", "Ui/Icons/Close", std::move(fn));
    b.size(120, 120).preserveAspect();
    return b;
}

// Lays out a title the caller has already made under the window, and adds the button itself. The
// title leaves 160 free on each side, and the button takes 150 of it on the right (120 wide, 30
// from the edge). A sideInset of 22 moves the button's offset from -30 to -52.
TitleBar titleBar(GameObject& window, ui::El title, std::function<void()> close, float sideInset) {
    title.bold().autoSize(36, 72).anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).size(-320, 160).pos(0, -20);
    ui::El button = closeButton(window, std::move(close));
    button.anchor({1, 1}).pivot({1, 1}).pos(-30 - sideInset, -40);
    return {title, button};
}

ui::El header(GameObject& parent, std::function<void()> close) {
    ui::El row = ui::panel(parent, "Header");
    row.preferred(-1, 140);
    ui::El t = label(row, "Title", "", 62, TextAnchor::MiddleLeft);
    // The right inset of 160 keeps a long title clear of the button, which ends 124 from the row's
    // edge.
    t.bold().stretch(16, 0, 160, 0).autoSize(34, 62);
    closeButton(row, std::move(close)).anchor({1, 0.5f}).pivot({1, 0.5f}).pos(-4, 0);
    // Only the label is returned; a caller that has to place the row reaches it as the label's
    // parent.
    return t;
}

ui::El progressBar(GameObject& parent, const std::string& name) {
    ui::El back = ui::image(parent, name, "", kBarBack);
    back.raycast(false);
    ui::El fill = ui::image(back, "Fill", "", kBarFill);
    // The inset of 6 leaves the back visible as a frame. The fill starts at zero, and the caller
    // raises it through the returned element.
    fill.stretch(6, 6, 6, 6)
        .filled(engine::FillMethod::Horizontal, 0.0f, engine::FillOrigin::kLeft)
        .raycast(false);
    return fill;
}

ui::El videoButton(GameObject& parent, const std::string& name, const std::string& caption,
                   std::function<void()> action) {
    ui::El b = window_style::actionButton(parent, name, kVideo, std::move(action));
    // The icon ends at 112 from the left edge and the caption begins at 124.
    picture(b, "Icon", "Ui/Icons/Video", 96).anchor({0, 0.5f}).pivot({0, 0.5f}).pos(16, 0);
    label(b, "Label", caption, 50).stretch(124, 8, 16, 8).autoSize(26, 50);
    return b;
}

ui::El paragraph(GameObject& parent, const std::string& name, const std::string& value, float size,
                 TextAnchor align) {
    ui::El t = ui::text(parent, name, value, size);
    t.align(align).wrap(true).autoSize(size * 0.6f, size).raycast(false);
    return t;
}

ui::El rootPanel(GameObject& root, float width, float height) {
    // Wraps the existing root instead of adding a child, so later controls become its direct
    // children.
    ui::El panel(root);
    panel.image("", kPanel).anchor({0.5f, 0.5f}).size(width, height);
    return panel;
}

ui::El windowPanel(GameObject& root, PopupController& popup, const std::string& title, float width,
                   float height) {
    // Held as a Ref and tested in the close action, because the popup may be gone when the button
    // acts.
    engine::Ref<PopupController> self = &popup;
    ui::El(root).stretch();
    ui::El win = ui::image(root, "Window", "", kPanel);
    win.anchor({0.5f, 0.5f}).size(width, height);
    titleBar(win, label(win, "Title", title, 72), [self] {
        if (PopupController* p = self.get()) p->Hide();
    });
    return win;
}

} // namespace window_style
