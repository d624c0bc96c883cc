/*
 * Fills an object's UI text once, at start, from a localization key with a prefix and postfix, in
 * capitals if asked. The upper-casing is left to ICU because it depends on the language.
 */
#include "game/core/simple_localization.hpp"

#include "engine/core/log.hpp"
#include "game/core/global.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/ui_text_target.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

// In Turkish "i" becomes a dotted capital, and German "straße" becomes "STRASSE", so the result
// can differ in length from the input.
std::string toUpperForCulture(std::string_view text, const std::string& cultureName) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(cultureName, status);
    // An unusable culture name falls back to the language-neutral root rules.
    if (U_FAILURE(status) || locale.isBogus()) locale = icu::Locale::getRoot();
    auto unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toUpper(locale);
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

void SimpleLocalization::start() {
    if (GenericKey.empty() || !G::O) return;
    if (!G::O->L10n) {
        engine::logError("SimpleLocalization on '{}': no LocalizationManager for key '{}'",
                         gameObject().name(), GenericKey);
        return;
    }
    auto* target = gameObject().getComponent<UITextTarget>();
    if (!target) {
        engine::logWarning("SimpleLocalization on '{}': the object has no UI text for key '{}'",
                           gameObject().name(), GenericKey);
        return;
    }
    std::string text = prefix + G::O->L10n->GetText(GenericKey) + postfix;
    // Runs after joining, so prefix and postfix are capitalised too: "no. " and "five" give "NO.
    // FIVE".
    if (doCaps) text = toUpperForCulture(text, LocalizationManager::currentCultureName());
    target->setText(std::move(text));
}
