#pragma once

#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "game/core/vorn_behavior.hpp"
#include "game/gui/popup_controller.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class InputField;
class UiImage;
} // namespace engine

class NewCompany;

// The template of one brand item of the founding window.
inline constexpr const char* kBrandItemTemplate = "Popups/BrandItem";

// One brand logo of the founding window; a tap chooses it.
class BrandItem : public VornBehavior {
public:
    // The backgrounds of an item not chosen and of the chosen one.
    engine::Ref<engine::GameObject> defBack;
    engine::Ref<engine::GameObject> selBack;
    engine::Ref<engine::GameObject> checkObject;
    engine::Ref<NewCompany> parentWindow;
    engine::Ref<engine::UiImage> brandImage;
    int brandID = 0;

    void onItemClick();
    // Shows the item as chosen or not.
    void setChosen(bool chosen);
};

// The company founding: the player picks a brand logo and types a name, and the company is founded
// with them (or as "Player" with a random brand when the name is left empty and no logo was tapped).
// It opens at a factory scene's start while the factory has no brand and ends with the founding
// newspaper.
class NewCompany : public PopupController {
public:
    static constexpr int kMaxNameLength = 24;

    engine::Ref<engine::GameObject> sliderContent;
    engine::TemplateRef brandItemPrefab{kBrandItemTemplate};
    engine::Ref<engine::GameObject> ChooseButton;
    engine::Ref<engine::InputField> NameInputField;
    int currentCompany = 1;
    // Set once the player tapped a logo: an empty name then keeps it.
    bool doNotRandomLogo = false;
    bool fromButton = false;

    void onChooseCompany();
    void randomizePlayer();
    void saveSettings();
    // One item per Trademarks row, the chosen one marked.
    void UpdateSlider();
    void returnContents();

    // The name as it is kept: blanks trimmed from both ends, at most kMaxNameLength characters (code
    // points); a name of blanks is empty.
    static std::string cleanName(std::string_view typed);

protected:
    void start() override;

private:
    std::string typedName() const;
    // The brand ids of the design data, in table order: the random brand is one of them.
    std::vector<int> brandIds_;
};

// The founding window's template under its name, and its brand item's.
void registerNewCompanyTemplates(engine::World& world, const std::string& window);
