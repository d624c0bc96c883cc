/*
 * Builds labels and captioned buttons, and updates windows through references that may be null.
 * The builders return the element they made, so a caller can go on chaining its layout. The
 * lookups give back a fallback, null or an empty string when the localization, the camera or the
 * dictionary row is absent, so a window can be filled without them.
 */
#include "game/gui/window_kit.hpp"

#include "engine/core/log.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/ui/window_animator.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"
#include "game/core/localization_manager.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/popup_gui.hpp"

namespace window_kit {

namespace ui = engine::ui;

// Three cases end at the fallback: no localization, a blank text and a lookup that throws. The
// exception is dropped without a log line.
std::string textOr(const std::string& key, const std::string& fallback) {
    if (G::O)
        if (LocalizationManager* l = G::O->L10n.get()) try {
                std::string t = l->GetText(key);
                if (!LocalizationManager::isBlank(t)) return t;
            } catch (const std::exception&) {
            }
    return fallback;
}

ui::El label(engine::GameObject& parent, const std::string& name, const std::string& value, float size,
             engine::TextAnchor align, engine::Rgba colour) {
    ui::El t = ui::text(parent, name, value, size, colour);
    t.align(align).wrap(false).raycast(false);
    return t;
}

ui::El captionButton(engine::GameObject& parent, const std::string& name, const std::string& caption,
                     engine::Rgba colour, std::function<void()> action) {
    ui::El b = actionButton(parent, name, "", std::move(action));
    b.color(colour);
    // The caption lies 16 units inside the button's sides and shrinks from 52 down to 28 at the
    // least; being a label, it leaves taps to the button.
    label(b, "Label", caption, 52).stretch(16, 8, 16, 8).autoSize(28, 52);
    return b;
}

void setText(const engine::Ref<engine::Text>& text, std::string value) {
    if (engine::Text* t = text.get()) t->setText(std::move(value));
}

void setShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->setActive(shown);
}

void playState(engine::GameObject& window, std::string_view state) {
    engine::WindowAnimator* anim = window.getComponent<engine::WindowAnimator>();
    if (!anim) anim = &window.addComponent<engine::WindowAnimator>();
    anim->play(state);
    engine::logInfo("PLAY: {}", state);
}

engine::TouchCameraController* touchCamera(PopupGUI* popupGUI) {
    engine::GameObject* cam = popupGUI ? popupGUI->mainCamera.get() : nullptr;
    return cam ? cam->getComponent<engine::TouchCameraController>() : nullptr;
}

std::string brandLogo(int brandId) {
    if (brandId <= 0 || !G::O || !G::O->Dictionary) return {};
    bool exists = false;
    auto row = G::O->Dictionary->GetRowData<DictTypes::Trademarks>(brandId, exists);
    // Keeps the result from being the bare folder: the picture "logo_3" gives "Trademarks/logo_3",
    // a row without a picture an empty string.
    if (!exists || !row || !row->pic || row->pic->empty()) return {};
    return "Trademarks/" + *row->pic;
}

} // namespace window_kit
