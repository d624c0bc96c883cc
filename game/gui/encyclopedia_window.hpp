#pragma once

#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "engine/render/text_layout.hpp"
#include "engine/render/types.hpp"
#include "engine/ui/rect_transform.hpp"

#include <glm/vec2.hpp>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DictTypes {
struct Workshops;
}
namespace engine {
class ScrollRect;
}

// The template of the encyclopedia: an empty element with the fonts and pictures the window is
// built from.
inline constexpr const char* kEncyclopediaTemplate = "UI/Encyclopedia";

// The encyclopedia: a goal card, the catalogue of the workshops with a recipe page for each, and
// questions with answers. It is built in code and opens in place of another view (the tutorial's
// page area, the statistics window's view), which is hidden while it shows.
class EncyclopediaWindow : public engine::Component {
public:
    struct Font {
        engine::FontFamily family = engine::FontFamily::Sans;
        bool bold = false;
    };
    struct TutorialPicture {
        int workshopId = 0;
        std::string sprite;
    };
    struct RecipePart {
        std::string Label;
        std::string Icon;
    };
    struct WorkshopPage {
        int workshopId;
        const char* outputPart;
    };

    static constexpr int InitialWorkshopCount = 4;
    static constexpr int FaqQuestionCount = 6;
    static constexpr float WorkshopRowSpacing = 12.0f;
    static constexpr float WorkshopRowScale = 1.5f;
    static constexpr float WorkshopDescriptionFontSize = 52.5f;
    static constexpr const char* WorkshopIconPath = "WorkShops/Construction/";
    static constexpr const char* PartIconPath = "WorkShops/Upgrade/";
    // The catalogue's workshops in the order of the line, with the part each makes.
    static const std::array<WorkshopPage, 15> WorkshopPages;

    static constexpr engine::Rgba LightBlue{180, 224, 246, 255};
    static constexpr engine::Rgba SecondaryText{165, 188, 213, 255};
    static constexpr engine::Rgba HeadingColor{237, 245, 255, 255};

    // Template fields.
    Font regularFont;
    Font boldFont{engine::FontFamily::Sans, true};
    std::string headerSprite;
    std::string overviewPanelSprite;
    std::string productionGridSprite;
    std::string workshopRowSprite;
    std::string recipeIllustrationSprite;
    std::string recipeInputSprite;
    std::string recipeOutputSprite;
    std::string recipeArrowSprite;
    std::string panelSprite;
    std::string buttonSprite;
    std::string closeSprite;
    std::string flowChevron;
    std::string steelSprite;
    std::string carSprite;
    std::string dashboardPartSprite;
    std::vector<TutorialPicture> tutorialPictures;

    // Run-time fields.
    engine::Ref<engine::ScrollRect> scroll;
    engine::Ref<engine::GameObject> catalogue;
    engine::Ref<engine::GameObject> details;
    engine::Ref<engine::GameObject> remainingRows;
    engine::Ref<engine::GameObject> workshopToggleLabel;
    glm::vec2 cataloguePosition{0.0f, 0.0f};

    // The window's title, also the label of the buttons that open it.
    static std::string Title();
    // The text of "encyclopedia_" + key, with the English text when the language has none.
    static std::string Text(const std::string& key);

    // Opens a new window from the template in place of the source view: nothing when the source is
    // hidden. An error while building destroys the half-built window, keeps the source shown and
    // is passed on. Closing destroys the window and shows the source again.
    static EncyclopediaWindow* Open(const engine::TemplateRef& windowTemplate,
                                    engine::GameObject& sourceView);
    // The buttons' way in (the tutorial's, the statistics window's): Open, with an error while
    // building logged here instead of passed on; the source view then stays shown.
    static EncyclopediaWindow* OpenFromButton(engine::GameObject& sourceView,
                                              const engine::TemplateRef& windowTemplate = engine::TemplateRef{
                                                  kEncyclopediaTemplate});

    void Initialize(std::function<void()> close);

    // The sprite of the workshop's picture for its recipe page; empty when it has none.
    std::string GetTutorialPicture(int workshopId) const;
    RecipePart GetRecipePart(const std::string& part) const;
    // The recipe's inputs: incoming_1 to 3 that are not empty, blank or "0", the metal brick first
    // for the dashboard workshop.
    static std::vector<std::string> RecipeInputs(const DictTypes::Workshops& workshop);

    // The recipe page of a workshop row, and back to the catalogue where it was.
    void ShowDetails(const DictTypes::Workshops& workshop, const std::string& title,
                     const std::string& description, const std::string& icon, const std::string& output);
    void ShowCatalogue();
    void ToggleWorkshops();
    void ToggleFaqAnswer(engine::GameObject& answer, engine::GameObject& indicator);

private:
    using Action = std::function<void()>;

    void BuildHeader(engine::GameObject& root, Action close);
    void BuildOverview(engine::GameObject& page);
    void BuildWorkshops(engine::GameObject& page);
    void BuildFaq(engine::GameObject& page);

    engine::GameObject& CreateRect(engine::GameObject& parent, const std::string& name);
    static void Stretch(engine::GameObject& rect, float left, float top, float right, float bottom);
    engine::GameObject& CreateRow(engine::GameObject& parent, const std::string& name, float height);
    engine::GameObject& CreateColumn(engine::GameObject& parent, const std::string& name, float spacing);
    engine::GameObject& CreatePage(const std::string& name);
    void AddImage(engine::GameObject& rect, const std::string& sprite, engine::Rgba colour);
    void AddButton(engine::GameObject& rect, engine::GameObject* image, Action action);
    // Returns the button's label.
    engine::GameObject& AddTextButton(engine::GameObject& parent, const std::string& name,
                                      const std::string& text, float height, Action action);
    engine::GameObject& AddLabel(engine::GameObject& parent, const std::string& text, float size,
                                 const Font& font, engine::Rgba colour, engine::TextAnchor alignment);
    engine::GameObject& AddTextRow(engine::GameObject& page, const std::string& text, float size,
                                   float height, const Font& font, engine::Rgba colour);
    void AddPanel(engine::GameObject& rect);
    void AddFlowTile(engine::GameObject& flow, const std::string& caption, const std::string& sprite,
                     bool panoramic);
    void AddFlowArrow(engine::GameObject& flow);
    void AddProductionPicture(engine::GameObject& picture, const std::string& sprite);
    void AddWorkshopHeading(engine::GameObject& section);
    void AddWorkshopRow(engine::GameObject& page, std::shared_ptr<DictTypes::Workshops> workshop,
                        const std::string& output);
    void AddBackToCatalogue(engine::GameObject& page);
    void AddDetailText(engine::GameObject& page, const std::string& name, const std::string& text, float size,
                       const Font& font);
    void BuildWorkshopIllustration(engine::GameObject& page, const DictTypes::Workshops& workshop,
                                   const std::string& icon, const std::vector<RecipePart>& inputs,
                                   const RecipePart& result);
    void AddDiagramArrow(engine::GameObject& parent, engine::Rgba colour);
    void AddRecipeHeading(engine::GameObject& page, const std::string& text);
    void AddRecipeDivider(engine::GameObject& row, float y);
    void AddRecipeInputs(engine::GameObject& page, const std::vector<RecipePart>& inputs);
    void AddRecipeOutput(engine::GameObject& page, const RecipePart& result);

    // Brings the rectangles up to date after a change of the pages.
    void refreshLayout();
    float viewportHeight() const;
    float contentHeight() const;
    // Sets how far the catalogue is scrolled down, clamped to what it can scroll.
    void setScrollOffset(float offset);
    float scrollOffset() const;

    engine::Ref<engine::GameObject> viewport_;
};

// Registers the encyclopedia's template (the fonts, the pictures and the pictures of the workshops).
void registerEncyclopediaTemplate(engine::World& world);
