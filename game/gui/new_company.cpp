/*
 * Lets the player pick a logo and a name for the company, then saves both and opens the newspaper.
 * A tapped BrandItem writes its id into the window and has the logo row rebuilt. The choose button
 * goes to saveSettings when the cleaned name has text, and otherwise through randomizePlayer,
 * which fills in what is lacking first. The builders at the end wire the objects and callbacks
 * these methods rely on, and must be registered before the templates are instantiated.
 */
#include "game/gui/new_company.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/random.hpp"
#include "engine/ui/builder.hpp"
#include "engine/ui/controls.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/gui/window_style.hpp"
#include "game/player/kronos.hpp"
#include "game/player/player_data.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

using namespace window_style;
namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;

namespace {

constexpr engine::Rgba kItemChosen{230, 236, 245, 255};

void syncAccount() {
    if (PlayerData* p = G::playerData()) p->UpdateServerData();
}

} // namespace

// ---------------------------------------------------------------- the brand item

void BrandItem::onItemClick() {
    // The item reaches its window through a ref and does nothing once that window is gone or
    // closing. Setting doNotRandomLogo makes the pick survive a later randomizePlayer.
    NewCompany* window = parentWindow.get();
    if (!window || window->isClosing()) return;
    window->doNotRandomLogo = true;
    window->currentCompany = brandID;
    // Comes last because the rebuild destroys the row's items, this one included.
    window->UpdateSlider();
}

void BrandItem::setChosen(bool chosen) {
    setShown(checkObject, chosen);
    setShown(selBack, chosen);
    setShown(defBack, !chosen);
}

// ---------------------------------------------------------------- the window

std::string NewCompany::cleanName(std::string_view typed) {
    // Works on code points, not bytes: both ends are trimmed of Unicode white space, then the
    // length is capped. A name made of spaces alone becomes empty, which callers treat as no name.
    icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(typed.data(), static_cast<int32_t>(typed.size())));
    auto trimEnd = [&s] {
        while (s.length() > 0) {
            // char32At returns the whole character even when the index falls on its second UTF-16
            // unit; U16_LENGTH then removes one or two units to match.
            const UChar32 c = s.char32At(s.length() - 1);
            if (!u_isUWhiteSpace(c)) break;
            s.truncate(s.length() - U16_LENGTH(c));
        }
    };
    int32_t start = 0;
    while (start < s.length() && u_isUWhiteSpace(s.char32At(start)))
        start += U16_LENGTH(s.char32At(start));
    s.remove(0, start);
    trimEnd();
    // Counting and cutting by code points lets a character of two UTF-16 units count as one and
    // never splits it. The cut can expose a space, hence the second trim: with a limit of 5, "Anna
    // Maria" becomes "Anna " and then "Anna".
    if (s.countChar32() > kMaxNameLength) {
        s.truncate(s.moveIndex32(0, kMaxNameLength));
        trimEnd();
    }
    std::string out;
    s.toUTF8String(out);
    return out;
}

void NewCompany::start() {
    UpdateSlider();
    // The row is put back to its start twice, so a shift that happens between the two calls is
    // undone as well.
    invoke("returnContents", 0.1, [this] { returnContents(); });
    invoke("returnContents", 0.3, [this] { returnContents(); });
}

void NewCompany::returnContents() {
    // Set before syncAccount so that the update it asks for comes after the change.
    if (PlayerData* p = G::playerData()) p->nicknameShowed = 1;
    if (GameObject* content = sliderContent.get()) content->transform().localPosition = glm::vec3(0.0f);
    syncAccount();
}

void NewCompany::UpdateSlider() {
    GameObject* content = sliderContent.get();
    if (!content || !G::O || !G::O->Dictionary) return;
    // The children are copied first, because the loop destroys them while walking the list.
    const std::vector<GameObject*> old = content->children();
    for (GameObject* item : old) {
        // Hidden at once, so the old items do not show beside the new ones if the destruction
        // takes effect later.
        item->setActive(false);
        world().destroy(*item);
    }
    brandIds_.clear();
    engine::Ref<NewCompany> self = this;
    for (const auto& row : G::O->Dictionary->GetTableData<DictTypes::Trademarks>()) {
        // Recorded before the item is built, so a brand whose template fails can still be drawn by
        // randomizePlayer.
        brandIds_.push_back(row->id);
        GameObject& itemObject = world().instantiate(brandItemPrefab, content);
        itemObject.transform().localPosition = glm::vec3(0.0f);
        itemObject.transform().localScale = glm::vec3(1.0f);
        itemObject.setName("Brand" + std::to_string(row->id));
        BrandItem* item = itemObject.getComponent<BrandItem>();
        if (!item) {
            engine::logError("Template '{}' has no BrandItem", brandItemPrefab.name);
            world().destroy(itemObject);
            continue;
        }
        item->parentWindow = self;
        item->brandID = row->id;
        if (engine::UiImage* image = item->brandImage.get()) image->sprite = brandLogo(row->id);
        // The mark follows currentCompany on each rebuild, so a tap needs no separate step to
        // unmark the previous choice.
        item->setChosen(row->id == currentCompany);
    }
}

std::string NewCompany::typedName() const {
    const engine::InputField* field = NameInputField.get();
    return cleanName(field ? field->text() : std::string());
}

void NewCompany::onChooseCompany() {
    if (isClosing()) return;
    // Tells randomizePlayer that the player pressed the button. It must be set before that call,
    // or nicknameClosed would change from 1 to 2.
    fromButton = true;
    if (PlayerData* p = G::playerData()) p->nicknameClosed = 1;
    syncAccount();
    if (!typedName().empty())
        saveSettings();
    else
        randomizePlayer();
}

void NewCompany::randomizePlayer() {
    if (isClosing()) return;
    if (!fromButton) {
        if (PlayerData* p = G::playerData()) p->nicknameClosed = 2;
        syncAccount();
    }
    // saveSettings reads the name back from the input field, so the default has to be put there
    // before it is called.
    if (engine::InputField* field = NameInputField.get()) field->setText("Player");
    // A logo the player tapped is kept. Otherwise the upper bound of rangeInt is exclusive, so
    // four brands give an index from 0 to 3; with no brands currentCompany stays as it was.
    if (!doNotRandomLogo && !brandIds_.empty())
        currentCompany = brandIds_[static_cast<std::size_t>(
            engine::Random::rangeInt(0, static_cast<int>(brandIds_.size())))];
    saveSettings();
}

void NewCompany::saveSettings() {
    if (isClosing()) return;
    PlayerData* player = G::playerData();
    // Without player data nothing is saved and the window stays open.
    if (!player) return;
    const std::string name = typedName();
    player->username = name;
    DataManager& metrics = metricsDb();
    // Both variables are stored before the player state, the statistics and the floor's brand are
    // refreshed, so those steps run with the new values in place.
    metrics.SetVariable("player_brand", currentCompany);
    metrics.SetVariable("username", name);
    player->UpdateVariables();
    player->RegenerateStatistics();
    if (FactoryManager* floor = FactoryManager::Find(world())) floor->UpdateBrand();
    Hide();
    if (PopupGUI* popup = popupGUI.get()) popup->ShowNewspaper(1, 0, brandName(currentCompany), "", 0);
}

// ---------------------------------------------------------------- templates

namespace {

void buildBrandItem(GameObject& root) {
    auto& item = root.addComponent<BrandItem>();
    // The tap action holds a ref, so a tap that comes due after the row was rebuilt finds no item
    // and does nothing.
    engine::Ref<BrandItem> self = &item;
    ui::El(root).size(300, 300).preferred(300, 300);
    ui::El button = actionButton(root, "Button", "", [self] {
        if (BrandItem* i = self.get()) i->onItemClick();
    });
    // Invisible but stretched over the whole item, the button is the tap area. The pictures on it
    // turn raycasts off so that they do not take the tap themselves.
    button.color({0, 0, 0, 0}).stretch();
    // A drag that scrolls the logos picks none.
    button.get<ButtonAdvanced>().isScrollView = true;
    ui::El def = ui::image(button, "DefBack", "", kRow);
    def.stretch().raycast(false);
    item.defBack = &def.object();
    ui::El sel = ui::image(button, "SelBack", "", kItemChosen);
    // Starts inactive like the check mark, which matches setChosen(false) until UpdateSlider marks
    // the chosen brand.
    sel.stretch().raycast(false).active(false);
    item.selBack = &sel.object();
    ui::El logo = ui::image(button, "Logo", "");
    logo.stretch(30, 30, 30, 30).preserveAspect().raycast(false);
    item.brandImage = &logo.get<engine::UiImage>();
    ui::El check = ui::image(button, "Check", "Ui/Icons/Confirm");
    check.anchor({1, 0}).pivot({1, 0}).size(90, 90).pos(-8, 8).preserveAspect().raycast(false).active(false);
    item.checkObject = &check.object();
}

void buildNewCompany(GameObject& root) {
    auto& window = root.addComponent<NewCompany>();
    engine::Ref<NewCompany> self = &window;
    ui::El win(root);
    win.image("", kPanel).anchor({0.5f, 0.5f}).size(1340, 1200);

    label(win, "Title", localizedOr("new_company_title", "Found your company"), 76)
        .anchors({0, 1}, {1, 1})
        .pivot({0.5f, 1})
        .size(-80, 140)
        .pos(0, -40)
        .autoSize(40, 76)
        .bold();
    label(win, "LogoHint", localizedOr("new_company_logo", "Choose a logo"), 48, TextAnchor::MiddleLeft, kDim)
        .anchors({0, 1}, {1, 1})
        .pivot({0.5f, 1})
        .size(-120, 80)
        .pos(0, -200)
        .autoSize(28, 48);

    // The logos in one row that scrolls sideways.
    ui::El logos = ui::image(win, "Logos", "", engine::colors::kTransparent);
    logos.anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).size(-120, 300).pos(0, -290).rectMask();
    ui::El content = ui::hstack(logos, "Content", 24);
    content.anchors({0, 0}, {0, 1}).pivot({0, 0.5f}).size(0, 0).pos(0, 0);
    // The content grows with its items while its height follows the mask. Five logos of 300 with
    // gaps of 24 need 1596 units against a visible width of 1220, so the row scrolls.
    content.fit(engine::ContentSizeFitter::FitMode::PreferredSize,
                engine::ContentSizeFitter::FitMode::Unconstrained);
    auto& scroll = logos.get<engine::ScrollRect>();
    scroll.content = &content.rect();
    scroll.vertical = false;
    scroll.horizontal = true;
    window.sliderContent = &content.object();

    label(win, "NameHint", localizedOr("new_company_name", "Director's name"), 48, TextAnchor::MiddleLeft,
          kDim)
        .anchors({0, 1}, {1, 1})
        .pivot({0.5f, 1})
        .size(-120, 80)
        .pos(0, -630)
        .autoSize(28, 48);
    ui::El field = ui::image(win, "NameInputField", "", {240, 242, 248, 255});
    field.anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).size(-120, 150).pos(0, -720);
    auto& input = field.get<engine::InputField>();
    // Limits the typing; cleanName applies the same constant again to the name that is saved.
    input.characterLimit = NewCompany::kMaxNameLength;
    ui::El typed = label(field, "Text", "", 60, TextAnchor::MiddleLeft, {32, 34, 40, 255});
    typed.stretch(30, 0, 30, 0);
    // What the player types shows as typed: no markup.
    typed.get<engine::Text>().richText = false;
    input.textComponent = &typed.get<engine::Text>();
    ui::El placeholder =
        label(field, "Placeholder", localizedOr("new_company_name_placeholder", "Type your name"), 60,
              TextAnchor::MiddleLeft, {140, 146, 160, 255});
    placeholder.stretch(30, 0, 30, 0);
    input.placeholder = &placeholder.get<engine::Text>();
    // typedName and randomizePlayer reach the text through this ref, just as UpdateSlider fills
    // the row through sliderContent.
    window.NameInputField = &input;

    ui::El choose = captionButton(win, "ChooseButton", localizedOr("new_company_choose", "Found the company"),
                                  kBuy, [self] {
                                      if (NewCompany* w = self.get()) w->onChooseCompany();
                                  });
    choose.anchor({0.5f, 0}).pivot({0.5f, 0}).size(760, 170).pos(0, 80);
    window.ChooseButton = &choose.object();
}

} // namespace

void registerNewCompanyTemplates(engine::World& world, const std::string& windowName) {
    // Each template is registered only when its name is still free, so repeated calls change
    // nothing, and the item template is shared by windows registered under different names.
    if (!world.hasTemplate(kBrandItemTemplate)) world.registerTemplate(kBrandItemTemplate, buildBrandItem);
    if (!world.hasTemplate(windowName)) world.registerTemplate(windowName, buildNewCompany);
}
