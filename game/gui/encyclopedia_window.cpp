/*
 * Builds the in-game handbook: a scrolling catalogue with the goal card, workshop list and
 * questions, and a details page for a chosen workshop. Open() instantiates the window beside the
 * view it was called from, has Initialize() build the catalogue, then hides that view until the
 * window closes. Choosing a workshop swaps the scroll content to a new page while the catalogue is
 * merely deactivated, so ShowCatalogue() can bring it back at its saved position. Both pages hang
 * from the viewport's top edge, which the scroll arithmetic depends on.
 */
#include "game/gui/encyclopedia_window.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/paths.hpp"
#include "engine/ui/builder.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/layout.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"
#include "game/core/l10n_types.hpp"
#include "game/core/localization_manager.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

namespace ui = engine::ui;
using engine::GameObject;
using engine::Rgba;
using engine::TextAnchor;

namespace {

constexpr Rgba kShaftColour{79, 161, 183, 255};
constexpr Rgba kRuleColour{39, 73, 99, 255};
constexpr Rgba kDividerColour{52, 121, 153, 255};
constexpr Rgba kArrowIn{255, 148, 83, 255};
constexpr Rgba kArrowOut{104, 231, 170, 255};
constexpr glm::vec4 kSliceBorder{32, 32, 32, 32};
// The production-line picture of the goal card is drawn 2:1.
constexpr float kProductionPictureAspect = 2.0f;

// Throws instead of returning null, so the text helpers need no checks. While the window is being
// built, the exception passes through Initialize() to Open(), which removes the window.
LocalizationManager& l10n() {
    LocalizationManager* l = G::O ? G::O->L10n.get() : nullptr;
    if (!l) throw LocalizationManagerException("No localization manager");
    return *l;
}

// Makes part names fit their text keys: "MetalBrick" becomes "metalbrick". The cast to unsigned
// char is needed because std::tolower is undefined for negative values other than EOF.
std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "Use the sprite when it exists": the picture file of the game's data.
bool pictureExists(const std::string& path) {
    // The error_code overload doesn't throw, so a missing file or folder simply counts as no
    // picture. "Car_Body/sedan" is looked up as sprites/Car_Body/sedan.svg under the data path.
    std::error_code ec;
    return std::filesystem::is_regular_file(
        std::filesystem::path(engine::Paths::applicationDataPath()) / "sprites" / (path + ".svg"), ec);
}

// An unused input slot may be blank or hold "0"; both mean that there is no part.
bool isNoPart(const std::string& entry) {
    return LocalizationManager::isBlank(entry) || entry == "0";
}

void setFont(engine::Text& t, const EncyclopediaWindow::Font& font) {
    t.family = font.family;
    t.bold = font.bold;
}

// A label that keeps the size it was given.
void fixedSize(GameObject& label) {
    // Undoes the shrinking that AddLabel switches on. It is meant for running text, which should
    // wrap at full size and make its column taller.
    if (auto* t = label.getComponent<engine::Text>()) t->autoSize = false;
}

} // namespace

// The order here is the order of the list, which is why ids 10 and 13 can stand at the end. The
// second value is the part the workshop makes; GetRecipePart turns it into the output's label and
// icon.
const std::array<EncyclopediaWindow::WorkshopPage, 15> EncyclopediaWindow::WorkshopPages{{
    {1, "Stage_1"},
    {2, "Stage_2_car_1"},
    {3, "Stage_3_car_1"},
    {4, "Stage_4_car_1"},
    {5, "Engine2"},
    {6, "stage_6_1"},
    {7, "Chassis_1"},
    {8, "ChassisWheelsMotor1"},
    {9, "Stage_9_car_1"},
    {11, "Seat"},
    {12, "Stage_90_car_3"},
    {14, "Console"},
    {15, "stage91-car_2"},
    {10, "Stage_10_car_1"},
    {13, "ScannedCar"},
}};

std::string EncyclopediaWindow::Title() {
    return Text("title");
}

// The key is given without its common prefix: "goal" reads "encyclopedia_goal".
std::string EncyclopediaWindow::Text(const std::string& key) {
    return l10n().GetTextWithEnglishFallback("encyclopedia_" + key);
}

// Opens the window under the same parent as sourceView and hides sourceView last, so a failed
// build leaves the player where they were. A view that isn't visible opens nothing, which also
// stops a second tap after the first has hidden it.
EncyclopediaWindow* EncyclopediaWindow::Open(const engine::TemplateRef& windowTemplate,
                                             GameObject& sourceView) {
    if (!sourceView.activeInHierarchy()) return nullptr;
    engine::World& world = sourceView.world();
    GameObject& object = world.instantiate(windowTemplate, sourceView.parent());
    EncyclopediaWindow* window = object.getComponent<EncyclopediaWindow>();
    engine::Ref<GameObject> self = &object;
    engine::Ref<GameObject> source = &sourceView;
    try {
        if (!window)
            throw std::runtime_error("the template '" + windowTemplate.name + "' has no EncyclopediaWindow");
        // The close action holds Refs, since either object may be gone by the time it runs. The
        // window is deactivated before it is destroyed, so it leaves the screen whenever the
        // destruction takes effect, and the source view comes back last.
        window->Initialize([self, source] {
            if (GameObject* o = self.get()) {
                o->setActive(false);
                o->world().destroy(*o);
            }
            if (GameObject* s = source.get()) s->setActive(true);
        });
    } catch (...) {
        // Takes the partly built window away and passes the error on; sourceView is still active
        // at this point.
        object.setActive(false);
        world.destroy(object);
        throw;
    }
    sourceView.setActive(false);
    return window;
}

// The form for button handlers: a std::exception from Open() ends here as a log line and a null
// result, not in the caller's event code.
EncyclopediaWindow* EncyclopediaWindow::OpenFromButton(GameObject& sourceView,
                                                       const engine::TemplateRef& windowTemplate) {
    try {
        return Open(windowTemplate, sourceView);
    } catch (const std::exception& e) {
        engine::logError("The encyclopedia could not be opened: {}", e.what());
        return nullptr;
    }
}

// Call it once on a fresh window whose sprite names are set, as the builders read them straight
// away. The order matters: CreatePage() puts its page under viewport_, so the scroll view has to
// exist before the catalogue is built.
void EncyclopediaWindow::Initialize(std::function<void()> close) {
    GameObject& root = gameObject();
    ui::El(root).stretch();
    BuildHeader(root, std::move(close));

    GameObject& view = CreateRect(root, "Scroll View");
    // The header reaches 202 below the top edge, so a top inset of 238 leaves a gap of 36 above
    // the scrolled content.
    Stretch(view, 32, 238, 32, 34);
    ui::El(view).image("", engine::colors::kTransparent).rectMask();
    auto& s = view.addComponent<engine::ScrollRect>();
    s.viewport = view.getComponent<engine::RectTransform>();
    s.movementType = engine::ScrollRect::MovementType::Clamped;
    s.horizontal = false;
    s.vertical = true;
    s.scrollSensitivity = 46.0f;
    scroll = &s;
    viewport_ = &view;

    GameObject& page = CreatePage("Catalogue");
    BuildOverview(page);
    BuildWorkshops(page);
    BuildFaq(page);
    catalogue = &page;
    // The page becomes the scroll content after its three sections are in place.
    s.setContent(page.getComponent<engine::RectTransform>());
}

// ---------------------------------------------------------------- element builders

GameObject& EncyclopediaWindow::CreateRect(GameObject& parent, const std::string& name) {
    // The parent's layer is copied by hand here, as CreateColumn and AddLabel do for the elements
    // they make.
    GameObject& o = ui::panel(parent, name);
    o.setLayer(parent.layer());
    return o;
}

void EncyclopediaWindow::Stretch(GameObject& rect, float left, float top, float right, float bottom) {
    ui::El(rect).stretch(left, top, right, bottom);
}

// Minimum and preferred height are equal, so a layout column can't squeeze the row below the given
// height. The width is left to the column.
GameObject& EncyclopediaWindow::CreateRow(GameObject& parent, const std::string& name, float height) {
    GameObject& row = CreateRect(parent, name);
    ui::El(row).minSize(-1, height).preferred(-1, height);
    return row;
}

GameObject& EncyclopediaWindow::CreateColumn(GameObject& parent, const std::string& name, float spacing) {
    GameObject& column = ui::vstack(parent, name, spacing);
    column.setLayer(parent.layer());
    return column;
}

// Pins the page to the viewport's top edge at full width and lets its content decide the height.
// With the pivot at the top the page grows downwards, and its anchored y is 0 at the start and
// rises as the player scrolls down; scrollOffset() and setScrollOffset() rest on this.
GameObject& EncyclopediaWindow::CreatePage(const std::string& name) {
    GameObject& page = CreateColumn(*viewport_, name, 14);
    ui::El(page)
        .anchors({0, 1}, {1, 1})
        .pivot({0.5f, 1})
        .offsets({0, 0}, {0, 0})
        .fit(engine::ContentSizeFitter::FitMode::Unconstrained,
             engine::ContentSizeFitter::FitMode::PreferredSize);
    return page;
}

// Images don't take taps by default, so decoration can't cover a button. AddButton() switches that
// back on for its own graphic, which means it has to be called after AddImage().
void EncyclopediaWindow::AddImage(GameObject& rect, const std::string& sprite, Rgba colour) {
    ui::El(rect).image(sprite, colour).raycast(false);
}

// Makes rect tappable, with image as the graphic that shows the button's state, or rect's own
// graphic if image is null. Where neither gives a graphic, rect gets a transparent one, so the
// button still has something to be hit.
void EncyclopediaWindow::AddButton(GameObject& rect, GameObject* image, Action action) {
    engine::Graphic* graphic = (image ? *image : rect).getComponent<engine::Graphic>();
    if (!graphic) {
        ui::El(rect).image("", engine::colors::kTransparent);
        graphic = rect.getComponent<engine::Graphic>();
    }
    graphic->raycastTarget = true;
    auto& button = rect.addComponent<engine::Button>();
    button.targetGraphic = graphic;
    button.onClick.add(std::move(action));
}

// Returns the label, not the row, because callers change the text later. ToggleWorkshops() gets
// back to the button through the label's parent, so the label has to stay a direct child of the
// row.
GameObject& EncyclopediaWindow::AddTextButton(GameObject& parent, const std::string& name,
                                              const std::string& text, float height, Action action) {
    GameObject& row = CreateRow(parent, name, height);
    ui::El(row).image(buttonSprite).sliced(kSliceBorder);
    GameObject& label = AddLabel(row, text, 43, boldFont, LightBlue, TextAnchor::MiddleCenter);
    Stretch(label, 22, 6, 22, 6);
    AddButton(row, &row, std::move(action));
    return label;
}

// Text may shrink to 0.67 of the size asked for to fit its box: a size of 60 can go down to about
// 40. Callers that want wrapping at full size call fixedSize() afterwards.
GameObject& EncyclopediaWindow::AddLabel(GameObject& parent, const std::string& text, float size,
                                         const Font& font, Rgba colour, TextAnchor alignment) {
    ui::El label = ui::text(parent, "Text", text, size, colour);
    label.object().setLayer(parent.layer());
    label.align(alignment).autoSize(0.67f * size, size).raycast(false);
    setFont(label.get<engine::Text>(), font);
    return label;
}

GameObject& EncyclopediaWindow::AddTextRow(GameObject& page, const std::string& text, float size,
                                           float height, const Font& font, Rgba colour) {
    GameObject& row = CreateRow(page, text, height);
    GameObject& label = AddLabel(row, text, size, font, colour, TextAnchor::MiddleLeft);
    Stretch(label, 4, 0, 4, 0);
    return row;
}

void EncyclopediaWindow::AddPanel(GameObject& rect) {
    ui::El(rect).image(panelSprite).sliced(kSliceBorder).raycast(false);
}

// ---------------------------------------------------------------- header and catalogue

void EncyclopediaWindow::BuildHeader(GameObject& root, Action close) {
    // The band runs from 14 to 202 below the top edge, 188 high. The title keeps 186 free on its
    // right for the close button.
    GameObject& header = CreateRect(root, "Header");
    ui::El(header).anchors({0, 1}, {1, 1}).offsets({19, -202}, {-19, -14});
    AddImage(header, headerSprite, engine::colors::kWhite);
    ui::El(header).sliced(kSliceBorder);
    GameObject& title = AddLabel(header, Title(), 91, boldFont, HeadingColor, TextAnchor::MiddleLeft);
    ui::El(title).wrap(false);
    Stretch(title, 59, 12, 186, 10);

    GameObject& closeButton = CreateRect(header, "Close");
    ui::El(closeButton).anchor({1, 0.5f}).size(112, 112).pos(-115, 1);
    AddImage(closeButton, closeSprite, engine::colors::kWhite);
    AddButton(closeButton, &closeButton, std::move(close));
}

// The goal card tells the game's aim in words and then as a row of pictures: steel, the production
// line, the finished car. The description has a fixed size, so a longer translation makes the card
// taller.
void EncyclopediaWindow::BuildOverview(GameObject& page) {
    GameObject& overview = CreateColumn(page, "Factory overview", 0);
    ui::El(overview).padding({32, 32, 0, 0});
    GameObject& card = CreateColumn(overview, "Goal card", 14);
    ui::El(card).padding({44, 44, 32, 40}).image(overviewPanelSprite).sliced(kSliceBorder).raycast(false);

    AddTextRow(card, Text("goal"), 43, 43, boldFont, LightBlue);
    AddTextRow(card, Text("goal_title"), 79, 83, boldFont, HeadingColor);
    GameObject& description =
        AddLabel(card, Text("goal_description"), 42, regularFont, SecondaryText, TextAnchor::UpperLeft);
    fixedSize(description);

    GameObject& flow = ui::hstack(card, "Steel to car", 11);
    ui::El(flow)
        .minSize(-1, 244)
        .preferred(-1, 244)
        .padding({20, 20, 14, 7})
        .childAlign(TextAnchor::MiddleCenter)
        .expand(false, true)
        .image(productionGridSprite)
        .sliced(kSliceBorder)
        .raycast(false);
    AddFlowTile(flow, Text("part_metalbrick"), steelSprite, false);
    AddFlowArrow(flow);
    // If workshop 1 has no tutorial picture the sprite is empty, and AddFlowTile() then leaves the
    // picture area blank but keeps the caption.
    AddFlowTile(flow, Text("production_line"), GetTutorialPicture(1), true);
    AddFlowArrow(flow);
    AddFlowTile(flow, Text("part_stage_10_car_1"), carSprite, false);
}

void EncyclopediaWindow::AddFlowTile(GameObject& flow, const std::string& caption, const std::string& sprite,
                                     bool panoramic) {
    GameObject& tile = CreateRect(flow, caption);
    // Of the spare width a plain tile takes 1 share and the panoramic one 1.35, so in the goal
    // card the middle tile gets 1.35 of 3.35, about 40 percent.
    ui::El(tile).flexible(panoramic ? 1.35f : 1.0f, -1);
    GameObject& picture = CreateRect(tile, "Picture");
    // The lowest 53 units belong to the caption, which is 47 high, so 6 remain between the two.
    Stretch(picture, 0, 0, 0, 53);
    if (!sprite.empty()) {
        if (panoramic) {
            AddProductionPicture(picture, sprite);
        } else {
            GameObject& part = CreateRect(picture, "Part illustration");
            ui::El(part).size(212, 212).pos(0, 8);
            AddImage(part, sprite, engine::colors::kWhite);
            ui::El(part).preserveAspect();
        }
    }
    GameObject& label = AddLabel(tile, caption, 38, boldFont, HeadingColor, TextAnchor::MiddleCenter);
    ui::El(label).wrap(false).anchors({0, 0}, {1, 0}).pivot({0.5f, 0}).offsets({3, 0}, {-3, 47});
}

void EncyclopediaWindow::AddProductionPicture(GameObject& picture, const std::string& sprite) {
    // Two clips are nested: the panel's own shape masks what lies in it, and the crop, 3 units
    // further in, keeps the panel's edge visible around the picture.
    ui::El(picture).image(overviewPanelSprite).sliced(kSliceBorder, 1.5f).raycast(false).mask();
    GameObject& crop = CreateRect(picture, "Conveyor crop");
    Stretch(crop, 3, 3, 3, 3);
    ui::El(crop).rectMask();
    GameObject& illustration = CreateRect(crop, "Conveyor illustration");
    AddImage(illustration, sprite, engine::colors::kWhite);
    auto& fitter = illustration.addComponent<engine::AspectRatioFitter>();
    // EnvelopeParent makes the picture cover the crop without distortion, and the crop cuts off
    // the excess. In a crop of 300 by 180 a 2:1 picture becomes 360 by 180 and loses 30 on each
    // side.
    fitter.aspectMode = engine::AspectRatioFitter::AspectMode::EnvelopeParent;
    fitter.aspectRatio = kProductionPictureAspect;
}

void EncyclopediaWindow::AddFlowArrow(GameObject& flow) {
    GameObject& arrow = CreateRect(flow, "Arrow");
    ui::El(arrow).minSize(91, -1).preferred(91, -1).flexible(0, -1);
    GameObject& shaft = CreateRect(arrow, "Shaft");
    // The offset of 26.5 is half of the 53 that a tile reserves for its caption, so the arrow
    // lines up with the middle of the pictures, not of the whole tiles.
    ui::El(shaft).size(76, 2.5f).pos(-6, 26.5f);
    AddImage(shaft, "", kShaftColour);
    GameObject& tip = CreateRect(arrow, "Tip");
    ui::El(tip).size(33, 47).pos(32, 26.5f);
    AddImage(tip, flowChevron, engine::colors::kWhite);
}

// Walks WorkshopPages and skips ids the table doesn't have; skipped ones don't count towards
// InitialWorkshopCount, so gaps in the data don't shorten the part that is shown at once.
void EncyclopediaWindow::BuildWorkshops(GameObject& page) {
    GameObject& section = CreateColumn(page, "Workshop section", WorkshopRowSpacing);
    ui::El(section).padding({32, 32, 24, 0});
    AddWorkshopHeading(section);

    DataManager* design = G::O ? G::O->Dictionary.get() : nullptr;
    // Without the table there is no list to show, so the build fails as a whole and Open() cleans
    // up.
    if (!design) throw std::runtime_error("no design database");
    const auto rows = design->GetTableData<DictTypes::Workshops>();
    int added = 0;
    GameObject* additional = nullptr;
    for (const WorkshopPage& entry : WorkshopPages) {
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const auto& r) { return r && r->id == entry.workshopId; });
        if (row == rows.end()) continue;
        // The hidden column is created when the first row beyond the limit turns up. If there is
        // none, the method returns below without a toggle button and remainingRows stays empty.
        if (added == InitialWorkshopCount) additional = &CreateColumn(section, "Additional workshops", 12);
        AddWorkshopRow(additional ? *additional : section, *row, entry.outputPart);
        ++added;
    }
    if (!additional) return;
    additional->setActive(false);
    remainingRows = additional;
    engine::Ref<EncyclopediaWindow> self = this;
    // Added after the extra rows, so the button stands below them and moves down when they open.
    // ToggleWorkshops() allows for that when they close.
    workshopToggleLabel = &AddTextButton(section, "Toggle workshops", Text("expand"), 88, [self] {
        if (EncyclopediaWindow* w = self.get()) w->ToggleWorkshops();
    });
}

void EncyclopediaWindow::AddWorkshopHeading(GameObject& section) {
    GameObject& heading = ui::hstack(section, "Workshop heading", 9);
    ui::El(heading)
        .minSize(-1, 61)
        .preferred(-1, 61)
        .padding({2, 2, 0, 0})
        .childAlign(TextAnchor::MiddleLeft)
        .expand(false, true);
    GameObject& label =
        AddLabel(heading, Text("workshops"), 58, boldFont, HeadingColor, TextAnchor::MiddleLeft);
    // The label keeps its natural width and the rule takes all the spare width to its right.
    ui::El(label).wrap(false).flexible(0, -1);
    GameObject& rule = CreateRect(heading, "Rule");
    ui::El(rule).flexible(1, -1).minSize(-1, 2).preferred(-1, 2);
    AddImage(rule, "", kRuleColour);
    // The rule is a line, not the row's height.
    if (auto* group = heading.getComponent<engine::HorizontalLayoutGroup>())
        group->childForceExpandHeight = false;
}

void EncyclopediaWindow::AddWorkshopRow(GameObject& page, std::shared_ptr<DictTypes::Workshops> workshop,
                                        const std::string& output) {
    const int id = workshop->id;
    const std::string title = l10n().GetTextWithEnglishFallback<L10nTypes::Workshops>(id);
    const std::string description = Text("workshop_" + std::to_string(id));
    // A row without a pic yields the bare folder path, since value_or gives an empty name.
    const std::string icon = WorkshopIconPath + workshop->pic.value_or("");

    GameObject& row = CreateRow(page, "Workshop " + std::to_string(id), 168);
    ui::El(row).image(workshopRowSprite).sliced(kSliceBorder, 1.0f / WorkshopRowScale);
    GameObject& iconObject = CreateRect(row, "Icon");
    ui::El(iconObject).anchor({0, 0.5f}).size(144, 144).pos(102, 0);
    AddImage(iconObject, icon, engine::colors::kWhite);
    ui::El(iconObject).preserveAspect();

    GameObject& titleLabel = AddLabel(row, title, 66, boldFont, HeadingColor, TextAnchor::MiddleLeft);
    titleLabel.setName("Title");
    ui::El(titleLabel).wrap(false).ellipsis();
    // The row is 168 high and split in the middle at 84: the title gets the upper part less 7, the
    // description the lower part less 8. Text that doesn't fit ends in an ellipsis.
    Stretch(titleLabel, 216, 7, 112, 84);
    GameObject& descriptionLabel = AddLabel(row, description, WorkshopDescriptionFontSize, regularFont,
                                            SecondaryText, TextAnchor::MiddleLeft);
    descriptionLabel.setName("Description");
    ui::El(descriptionLabel).wrap(true).ellipsis();
    Stretch(descriptionLabel, 216, 84, 112, 8);

    GameObject& chevron = CreateRect(row, "Chevron");
    ui::El(chevron).anchor({1, 0.5f}).size(34.5f, 46.5f).pos(-52.5f, 0);
    AddImage(chevron, flowChevron, engine::colors::kWhite);

    engine::Ref<EncyclopediaWindow> self = this;
    // The handler owns copies of the strings and a share in the table row, since the vector the
    // row came from ends with BuildWorkshops().
    AddButton(row, &row, [self, workshop, title, description, icon, output] {
        if (EncyclopediaWindow* w = self.get()) w->ShowDetails(*workshop, title, description, icon, output);
    });
}

// Each question is a column with the tappable question on top and its answer below, hidden at
// first. Texts are read by number from 1 to FaqQuestionCount, so raising that count calls for a
// new question and answer text.
void EncyclopediaWindow::BuildFaq(GameObject& page) {
    GameObject& faq = CreateColumn(page, "FAQ", 12);
    ui::El(faq).padding({32, 32, 8, 24});
    AddTextRow(faq, Text("faq"), 49, 86, boldFont, HeadingColor);
    engine::Ref<EncyclopediaWindow> self = this;
    for (int n = 1; n <= FaqQuestionCount; ++n) {
        GameObject& item = CreateColumn(faq, "FAQ " + std::to_string(n), 0);
        AddPanel(item);

        GameObject& question = CreateColumn(item, "Question", 0);
        ui::El(question)
            .padding({76, 104, 20, 20})
            .childAlign(TextAnchor::MiddleLeft)
            .minSize(-1, 116)
            .image("", engine::colors::kTransparent);
        GameObject& label = AddLabel(question, Text("faq_question_" + std::to_string(n)), 58, boldFont,
                                     HeadingColor, TextAnchor::UpperLeft);
        fixedSize(label);
        // The bullet is a child of the label, not of the question column, so it stays beside the
        // first line however the text wraps. At -44 it begins 32 into the question's left padding
        // of 76 and ends at 62.
        GameObject& bullet = AddLabel(label, "•", 58, boldFont, LightBlue, TextAnchor::UpperLeft);
        bullet.setName("Bullet");
        fixedSize(bullet);
        ui::El(bullet).anchor({0, 1}).pivot({0, 1}).size(30, 72).pos(-44, 0);
        GameObject& indicator = AddLabel(question, "+", 53, regularFont, LightBlue, TextAnchor::MiddleCenter);
        indicator.setName("Indicator");
        fixedSize(indicator);
        // ignoreLayout keeps the sign out of the column's stacking; otherwise it would be placed
        // as another line under the question. The right padding of 104 leaves it room.
        ui::El(indicator).ignoreLayout().anchor({1, 0.5f}).size(62, 72).pos(-53, 0);

        GameObject& answer = CreateColumn(item, "Answer", 0);
        ui::El(answer).padding({76, 32, 0, 26});
        GameObject& answerLabel =
            AddLabel(answer, Text("faq_answer_" + std::to_string(n)), WorkshopDescriptionFontSize,
                     regularFont, SecondaryText, TextAnchor::UpperLeft);
        fixedSize(answerLabel);
        answer.setActive(false);

        engine::Ref<GameObject> answerRef = &answer, indicatorRef = &indicator;
        // The whole question area is the button, while the label is the graphic it acts on. The
        // Refs make the tap do nothing if the window or one of the two elements is gone.
        AddButton(question, &label, [self, answerRef, indicatorRef] {
            EncyclopediaWindow* w = self.get();
            if (w && answerRef && indicatorRef) w->ToggleFaqAnswer(*answerRef, *indicatorRef);
        });
    }
}

// ---------------------------------------------------------------- scrolling

void EncyclopediaWindow::refreshLayout() {
    // Rebuilds at once, because the callers measure positions straight after changing what is
    // visible and would otherwise read the old layout.
    engine::forceRebuild(gameObject());
}

// Gives 0 before the scroll view exists, as contentHeight() and scrollOffset() do without content.
float EncyclopediaWindow::viewportHeight() const {
    auto* r = viewport_ ? viewport_->getComponent<engine::RectTransform>() : nullptr;
    return r ? r->height() : 0.0f;
}

float EncyclopediaWindow::contentHeight() const {
    engine::ScrollRect* s = scroll.get();
    engine::RectTransform* content = s ? s->content.get() : nullptr;
    return content ? content->height() : 0.0f;
}

float EncyclopediaWindow::scrollOffset() const {
    engine::ScrollRect* s = scroll.get();
    engine::RectTransform* content = s ? s->content.get() : nullptr;
    return content ? content->anchoredPosition().y : 0.0f;
}

void EncyclopediaWindow::setScrollOffset(float offset) {
    engine::ScrollRect* s = scroll.get();
    engine::RectTransform* content = s ? s->content.get() : nullptr;
    if (!content) return;
    // The furthest offset is where the content's end meets the viewport's end: 2000 of content in
    // a viewport of 1500 allows 0 to 500. Content shorter than the viewport allows only 0.
    const float limit = std::max(contentHeight() - viewportHeight(), 0.0f);
    content->setAnchoredPosition({content->anchoredPosition().x, std::clamp(offset, 0.0f, limit)});
}

// Opens or closes one answer and, on opening, scrolls just far enough to show its lower end.
// Leftover scroll movement is stopped first so that it doesn't carry on from the new position.
void EncyclopediaWindow::ToggleFaqAnswer(GameObject& answer, GameObject& indicator) {
    if (engine::ScrollRect* s = scroll.get()) s->stopMovement();
    const bool open = !answer.activeSelf();
    answer.setActive(open);
    if (auto* t = indicator.getComponent<engine::Text>()) t->setText(open ? "-" : "+");
    refreshLayout();
    if (!open || !viewport_) return;
    auto* answerRect = answer.getComponent<engine::RectTransform>();
    auto* viewRect = viewport_->getComponent<engine::RectTransform>();
    if (!answerRect || !viewRect) return;
    // Canvas units to the content's own (the window may be scaled while it animates).
    const float scale = std::max(viewRect->lossyScale().y, 1e-6f);
    // The y axis points up, so the value is positive when the answer ends below the viewport. With
    // the viewport's bottom at 100 and the answer's at 40 the gap is 60, or 120 content units at a
    // scale of 0.5. Zero or less means it is already in view.
    const float below = (viewRect->canvasRect().yMin() - answerRect->canvasRect().yMin()) / scale;
    if (below > 0) setScrollOffset(scrollOffset() + below);
}

// Shows or hides the extra workshops. On hiding, the list above the button gets shorter, so the
// scroll offset is moved by the same amount and the button stays where the player tapped it.
void EncyclopediaWindow::ToggleWorkshops() {
    GameObject* rows = remainingRows.get();
    GameObject* label = workshopToggleLabel.get();
    if (!rows || !label) return;
    if (engine::ScrollRect* s = scroll.get()) s->stopMovement();
    GameObject* button = label->parent();
    auto* buttonRect = button ? button->getComponent<engine::RectTransform>() : nullptr;
    auto* viewRect = viewport_ ? viewport_->getComponent<engine::RectTransform>() : nullptr;
    // The button's distance from the viewport's top, in content units. It uses both rects without
    // checking, so it may be called only when both were found.
    auto fromTop = [&] {
        const float scale = std::max(viewRect->lossyScale().y, 1e-6f);
        return (viewRect->canvasRect().yMax() - buttonRect->canvasRect().yMax()) / scale;
    };
    const float before = buttonRect && viewRect ? fromTop() : 0.0f;
    const bool show = !rows->activeSelf();
    rows->setActive(show);
    if (auto* t = label->getComponent<engine::Text>()) t->setText(Text(show ? "collapse" : "expand"));
    refreshLayout();
    // After opening, the offset stays as it is, and the new rows appear where the button was.
    if (show || !buttonRect || !viewRect) return;
    // Offset and distance are both read after the rebuild, so they belong to the same layout. Say
    // the button was 900 from the top and collapsing puts it at -300 with an offset of 1500: the
    // new offset is 1500 - 300 - 900 = 300, and the button is back at 900.
    setScrollOffset(scrollOffset() + fromTop() - before);
}

// ---------------------------------------------------------------- recipe pages

std::vector<std::string> EncyclopediaWindow::RecipeInputs(const DictTypes::Workshops& workshop) {
    std::vector<std::string> entries{workshop.incoming_1.value_or(""), workshop.incoming_2.value_or(""),
                                     workshop.incoming_3.value_or("")};
    // For workshop 14, steel in the third slot changes places with the first: "A", "B",
    // "MetalBrick" becomes "MetalBrick", "B", "A". The swap comes before the filter because it
    // goes by slot number.
    if (workshop.id == 14 && entries[2] == "MetalBrick") std::swap(entries[0], entries[2]);
    std::vector<std::string> out;
    for (const std::string& e : entries)
        if (!isNoPart(e)) out.push_back(e);
    return out;
}

void EncyclopediaWindow::ShowDetails(const DictTypes::Workshops& workshop, const std::string& title,
                                     const std::string& description, const std::string& icon,
                                     const std::string& output) {
    // The arguments are references into the tapped row's handler. They stay valid here because the
    // catalogue is deactivated at the end, not destroyed.
    engine::ScrollRect* s = scroll.get();
    GameObject* cataloguePage = catalogue.get();
    if (!s || !cataloguePage) return;
    s->stopMovement();
    // Saved while the catalogue is still the scroll content; ShowCatalogue() puts this position
    // back.
    cataloguePosition = cataloguePage->getComponent<engine::RectTransform>()->anchoredPosition();
    // At most one details page is kept, so an earlier one goes before the new one is made.
    if (GameObject* old = details.get()) world().destroy(*old);

    GameObject& page = CreatePage("Workshop details");
    ui::El(page).padding({16, 16, 0, 32});
    details = &page;
    AddBackToCatalogue(page);

    // Workshops 14 and 15 have their own page titles, which replace the name shown in the list.
    std::string shownTitle = title;
    if (workshop.id == 15) shownTitle = Text("dashboard_installing_title");
    if (workshop.id == 14) shownTitle = Text("dashboard_workshop_title");
    AddDetailText(page, "Workshop title", shownTitle, 88, boldFont);

    std::vector<RecipePart> inputs;
    for (const std::string& entry : RecipeInputs(workshop))
        inputs.push_back(GetRecipePart(entry));
    const RecipePart result = GetRecipePart(output);

    BuildWorkshopIllustration(page, workshop, icon, inputs, result);
    AddDetailText(page, "Workshop description", description, 47, regularFont);
    // A workshop that needs no parts gets no input heading, and its page goes straight on to the
    // output.
    if (!inputs.empty()) {
        AddRecipeHeading(page, Text("input"));
        AddRecipeInputs(page, inputs);
    }
    AddRecipeHeading(page, Text("output"));
    AddRecipeOutput(page, result);

    // The swap comes after the page is complete: hide the catalogue, hand the new page to the
    // scroll view, then start it at its top.
    cataloguePage->setActive(false);
    s->setContent(page.getComponent<engine::RectTransform>());
    page.getComponent<engine::RectTransform>()->setAnchoredPosition({0, 0});
}

// The way back from ShowDetails(). The catalogue was kept whole, so opened answers and the
// expanded list are as the player left them.
void EncyclopediaWindow::ShowCatalogue() {
    engine::ScrollRect* s = scroll.get();
    GameObject* cataloguePage = catalogue.get();
    if (!s || !cataloguePage) return;
    s->stopMovement();
    if (GameObject* page = details.get()) {
        // Hidden before it is destroyed, so the two pages don't show together if the destruction
        // takes effect later.
        page->setActive(false);
        world().destroy(*page);
    }
    details.reset();
    cataloguePage->setActive(true);
    auto* rect = cataloguePage->getComponent<engine::RectTransform>();
    s->setContent(rect);
    // Set last, once the catalogue is active and is the scroll content again.
    rect->setAnchoredPosition(cataloguePosition);
}

void EncyclopediaWindow::AddBackToCatalogue(GameObject& page) {
    GameObject& row = CreateRow(page, "Back to catalogue", 106);
    ui::El(row).image("", engine::colors::kTransparent);
    GameObject& chevron = CreateRect(row, "Back chevron");
    ui::El(chevron).anchor({0, 0.5f}).size(53, 70).pos(64, 0);
    AddImage(chevron, flowChevron, engine::colors::kWhite);
    // The chevron of the catalogue rows, mirrored to point back.
    ui::El(chevron).mirror(true);
    GameObject& label = AddLabel(row, Text("all_workshops"), 55, boldFont, LightBlue, TextAnchor::MiddleLeft);
    ui::El(label).wrap(false);
    Stretch(label, 126, 4, 32, 4);
    engine::Ref<EncyclopediaWindow> self = this;
    AddButton(row, &label, [self] {
        if (EncyclopediaWindow* w = self.get()) w->ShowCatalogue();
    });
    // A y of 0 puts the line on the row's lower edge, between it and the page below.
    AddRecipeDivider(row, 0.0f);
}

void EncyclopediaWindow::AddDetailText(GameObject& page, const std::string& name, const std::string& text,
                                       float size, const Font& font) {
    // The holder adds side padding and grows with the text, which wraps at its full size.
    GameObject& holder = CreateColumn(page, name, 0);
    ui::El(holder).padding({28, 28, 4, 4});
    GameObject& label = AddLabel(holder, text, size, font, HeadingColor, TextAnchor::UpperLeft);
    fixedSize(label);
}

// The first match counts, and an empty string means there is no picture.
// BuildWorkshopIllustration() takes that as the sign to draw the recipe diagram.
std::string EncyclopediaWindow::GetTutorialPicture(int workshopId) const {
    for (const TutorialPicture& p : tutorialPictures)
        if (p.workshopId == workshopId) return p.sprite;
    return {};
}

// The label comes from the part's own name, the icon from an alias where there is one.
// "ScannedCar" is labelled by "part_scannedcar" but drawn as Stage_10_car_1, which becomes
// "Car_Body/sedan".
EncyclopediaWindow::RecipePart EncyclopediaWindow::GetRecipePart(const std::string& part) const {
    RecipePart out{Text("part_" + lower(part)), {}};
    // The dashboard part has a sprite of its own and skips the file lookup.
    if (part == "Console") {
        out.Icon = dashboardPartSprite;
        return out;
    }
    std::string name = part == "threads" ? "Threads" : part == "ScannedCar" ? "Stage_10_car_1" : part;
    const std::string body = "Car_Body/" + (name == "Stage_10_car_1" ? std::string("sedan") : name);
    // A car body picture wins if its file exists; otherwise the icon is taken from the parts
    // folder, without a check that it is there.
    out.Icon = pictureExists(body) ? body : PartIconPath + name;
    return out;
}

// Shows the workshop's tutorial picture if it has one, and otherwise a diagram that reads from
// left to right: the inputs, an arrow, the workshop, an arrow, the result.
void EncyclopediaWindow::BuildWorkshopIllustration(GameObject& page, const DictTypes::Workshops& workshop,
                                                   const std::string& icon,
                                                   const std::vector<RecipePart>& inputs,
                                                   const RecipePart& result) {
    GameObject& row = CreateRow(page, "Workshop illustration", 654);
    ui::El(row).image(recipeIllustrationSprite).sliced(kSliceBorder).raycast(false).mask();
    GameObject& picture = CreateRect(row, "Picture");
    Stretch(picture, 4, 4, 4, 4);
    if (const std::string shown = GetTutorialPicture(workshop.id); !shown.empty()) {
        AddImage(picture, shown, engine::colors::kWhite);
        ui::El(picture).preserveAspect();
        return;
    }
    GameObject& diagram = ui::hstack(picture, "Diagram", 12);
    Stretch(diagram, 0, 0, 0, 0);
    ui::El(diagram)
        .padding({66, 66, 42, 42})
        .childAlign(TextAnchor::MiddleCenter)
        .expand(false, true)
        .image(productionGridSprite)
        .sliced(kSliceBorder)
        .raycast(false);
    // Without inputs both the column and the first arrow are left out, so no arrow starts from
    // nothing.
    if (!inputs.empty()) {
        GameObject& column = CreateColumn(diagram, "Diagram inputs", 10);
        ui::El(column).childAlign(TextAnchor::MiddleCenter).flexible(1, -1);
        for (const RecipePart& input : inputs) {
            // Three inputs, the most there can be, need 3 x 164 + 2 x 10 = 512. The diagram has
            // 654 - 8 - 84 = 562, so they fit.
            GameObject& item = CreateRow(column, input.Label, 164);
            AddImage(item, input.Icon, engine::colors::kWhite);
            ui::El(item).preserveAspect();
        }
        AddDiagramArrow(diagram, kArrowIn);
    }
    GameObject& model = CreateRect(diagram, "Workshop model");
    // Two shares against one each for the inputs and the output, so the workshop is the largest of
    // the three.
    ui::El(model).flexible(2, -1);
    const std::string modelSprite = PartIconPath + workshop.pic.value_or("");
    // The picture from the parts folder is preferred; if that file is missing, the icon from the
    // list is used.
    AddImage(model, pictureExists(modelSprite) ? modelSprite : icon, engine::colors::kWhite);
    ui::El(model).preserveAspect();
    AddDiagramArrow(diagram, kArrowOut);
    GameObject& out = CreateRect(diagram, "Diagram output");
    ui::El(out).flexible(1, -1);
    AddImage(out, result.Icon, engine::colors::kWhite);
    ui::El(out).preserveAspect();
}

void EncyclopediaWindow::AddDiagramArrow(GameObject& parent, Rgba colour) {
    GameObject& arrow = CreateRect(parent, "Recipe arrow");
    // A fixed width with no share in the spare space, so that the pictures take it all.
    ui::El(arrow).minSize(100, -1).preferred(100, -1).flexible(0, -1);
    GameObject& direction = CreateRect(arrow, "Direction");
    ui::El(direction).size(95, 56);
    AddImage(direction, recipeArrowSprite, colour);
}

void EncyclopediaWindow::AddRecipeHeading(GameObject& page, const std::string& text) {
    GameObject& row = CreateRow(page, text, 96);
    // On the row's upper edge, so the line parts the section from what stands above it.
    AddRecipeDivider(row, 1.0f);
    GameObject& label = AddLabel(row, text, 60, boldFont, HeadingColor, TextAnchor::MiddleLeft);
    Stretch(label, 26, 18, 26, 0);
}

void EncyclopediaWindow::AddRecipeDivider(GameObject& row, float y) {
    GameObject& rule = CreateRect(row, "Rule");
    ui::El(rule).anchors({0, y}, {1, y}).pivot({0.5f, 0.5f}).offsets({24, -1.25f}, {-24, 1.25f});
    AddImage(rule, "", kDividerColour);
}

void EncyclopediaWindow::AddRecipeInputs(GameObject& page, const std::vector<RecipePart>& inputs) {
    GameObject& row = ui::hstack(page, "Recipe inputs", 24);
    ui::El(row).minSize(-1, 350).preferred(-1, 350).padding({24, 24, 0, 0}).expand(false, true);
    for (const RecipePart& input : inputs) {
        GameObject& card = CreateRect(row, input.Label);
        // Cards ask for a width of 436 and the row doesn't stretch them, so a single input isn't
        // drawn across the whole page.
        ui::El(card).preferred(436, -1).image(recipeInputSprite).sliced(kSliceBorder).raycast(false);
        GameObject& iconObject = CreateRect(card, "Part icon");
        Stretch(iconObject, 42, 18, 42, 91);
        AddImage(iconObject, input.Icon, engine::colors::kWhite);
        ui::El(iconObject).preserveAspect();
        GameObject& label = AddLabel(card, input.Label, 49, boldFont, LightBlue, TextAnchor::MiddleCenter);
        ui::El(label).wrap(true).anchors({0, 0}, {1, 0}).pivot({0.5f, 0}).offsets({15, 7}, {-15, 96});
    }
}

void EncyclopediaWindow::AddRecipeOutput(GameObject& page, const RecipePart& result) {
    GameObject& row = CreateRow(page, "Recipe output", 202);
    GameObject& card = CreateRect(row, "Result card");
    Stretch(card, 24, 0, 24, 0);
    ui::El(card).image(recipeOutputSprite).sliced(kSliceBorder).raycast(false);
    GameObject& iconObject = CreateRect(card, "Part icon");
    // The icon takes the left third of the card and the label starts at 0.36, so a long name can't
    // run into the picture.
    ui::El(iconObject).anchors({0, 0}, {0.33f, 1}).offsets({28, 10}, {-14, -10});
    AddImage(iconObject, result.Icon, engine::colors::kWhite);
    ui::El(iconObject).preserveAspect();
    GameObject& label = AddLabel(card, result.Label, 55, boldFont, HeadingColor, TextAnchor::MiddleLeft);
    ui::El(label).anchors({0.36f, 0}, {1, 1}).offsets({0, 12}, {-32, -12});
}

// ---------------------------------------------------------------- template

void registerEncyclopediaTemplate(engine::World& world) {
    // Registering again under the same name is skipped, so repeated calls do no harm.
    if (world.hasTemplate(kEncyclopediaTemplate)) return;
    world.registerTemplate(kEncyclopediaTemplate, [](GameObject& root) {
        engine::ensureRect(root);
        // The template sets names only. The window has no visible elements until Open() calls
        // Initialize(), which reads these fields, so they must be filled in here.
        auto& w = root.addComponent<EncyclopediaWindow>();
        const std::string dir = "Ui/Encyclopedia/";
        w.headerSprite = dir + "Header";
        w.overviewPanelSprite = dir + "OverviewPanel";
        w.productionGridSprite = dir + "ProductionGrid";
        w.workshopRowSprite = dir + "WorkshopRow";
        w.recipeIllustrationSprite = dir + "RecipeIllustration";
        w.recipeInputSprite = dir + "RecipeInput";
        w.recipeOutputSprite = dir + "RecipeOutput";
        w.recipeArrowSprite = dir + "RecipeArrow";
        w.panelSprite = dir + "Panel";
        w.buttonSprite = dir + "Button";
        w.closeSprite = "Ui/Icons/Close";
        w.flowChevron = dir + "Chevron";
        w.steelSprite = "WorkShops/Upgrade/MetalBrick";
        w.carSprite = "Car_Body/sedan";
        w.dashboardPartSprite = "WorkShops/Upgrade/Dashboard";
        // The goal card's production line; every other workshop shows its recipe diagram.
        w.tutorialPictures = {{1, dir + "ProductionLine"}};
    });
}
