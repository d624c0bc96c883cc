/*
 * Builds, fills and closes the newspaper page. The registered templates create the objects and
 * wire the controller's refs and buttons; Init then picks the matching table rows and prints each
 * through applyRow. While the page is open the floor is locked and the camera does not follow, and
 * HideAnimation gives both back, the lock by a timer. The challenge buttons leave by another path:
 * they store the next map in the player's wipeChallengeMap and load the wipe scene.
 */
#include "game/gui/newspaper_controller.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/render/text_layout.hpp"
#include "engine/ui/builder.hpp"
#include "engine/ui/window_animator.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/global.hpp"
#include "game/core/l10n_types.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/scene_loader.hpp"
#include "game/core/simple_audio_manager.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/gui/window_style.hpp"
#include "game/player/kronos.hpp"
#include "game/player/player_data.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

using namespace window_style;
namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;

namespace {

// Seconds: the sound's delay runs from applyRow, the other two from HideAnimation. kUnlockDelay
// must stay below kCloseDelay, because unlockBack expects the folding page to be still among the
// open windows.
constexpr float kSoundDelay = 1.5f;
constexpr float kUnlockDelay = 2.0f;
constexpr float kCloseDelay = 3.0f;
constexpr const char* kWipeChallengeScene = "WipeChallenge";
// The page and its print.
constexpr engine::Rgba kPaper{244, 238, 222, 255};
constexpr engine::Rgba kInk{32, 34, 40, 255};

Kronos* kronos() {
    return G::O ? G::O->Kronos.get() : nullptr;
}

// The row's text in the game's language, English when that is blank; none when the row has none.
template <class Table> std::optional<std::string> rowText(int id) {
    LocalizationManager* l = G::O ? G::O->L10n.get() : nullptr;
    if (!l) return std::nullopt;
    // A lookup that throws counts as a row without text, so applyRow leaves that part of the page
    // as it was and still sets the rest.
    try {
        std::string t = l->GetTextWithEnglishFallback<Table>(id);
        if (LocalizationManager::isBlank(t)) return std::nullopt;
        return t;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

int sharedInt(const char* name) {
    return variableInt(metricsDb().GetVariable(name, true).number);
}

// Leaves the map through the wipe scene, which wipes it and enters the chosen map or the first
// factory.
void loadAfterChallenge() {
    // CloseChallengeResult has already closed the page by now, so without a loader the player
    // stays on the map and only the log tells why.
    SceneLoader* loader = G::O ? G::O->SceneLoader.get() : nullptr;
    if (!loader) {
        engine::logWarning("No scene loader: the challenge result cannot leave the map");
        return;
    }
    loader->Load(kWipeChallengeScene);
}

} // namespace

// ---------------------------------------------------------------- rules

std::string NewspaperController::issueDate(int month, int year) {
    // Month 3 of 2024 gives "01.03.2024"; the month is padded to two digits, the year is printed
    // as it is.
    return fmt::format("01.{:02}.{}", month, year);
}

// An id other than 0 overrides the type. Type 2 with id 0 yields the rows of type 2, while type 2
// with id 7 yields row 7 whatever its type. Null rows are skipped, so callers may dereference what
// they get.
std::vector<std::shared_ptr<DictTypes::Newspaper>>
NewspaperController::matchingRows(const std::vector<std::shared_ptr<DictTypes::Newspaper>>& rows,
                                  int newspaperType, int newspaperID) {
    std::vector<std::shared_ptr<DictTypes::Newspaper>> out;
    for (const auto& row : rows)
        if (row && (newspaperID == 0 ? row->type == newspaperType : row->id == newspaperID))
            out.push_back(row);
    return out;
}

bool NewspaperController::directorIsFirstPlaceholder(int rowID) {
    // These are row ids, not newspaper types: a type 1 row with id 3 still gets the brand for
    // "@@1".
    constexpr std::array<int, 6> kDirectorRows{1, 2, 5, 8, 18, 19};
    for (int id : kDirectorRows)
        if (id == rowID) return true;
    return false;
}

// Mixes two numberings: 1 and 4 are types, 18 and 19 are row ids. A row with id 1 and type 2
// therefore shows its own picture.
bool NewspaperController::showsBrandLogo(const DictTypes::Newspaper& row) {
    return row.type == 1 || row.type == 4 || row.id == 18 || row.id == 19;
}

// The ids are tested before the type, so row 3 plays "JingleBells" even if its type is 6.
std::string NewspaperController::delayedSound(const DictTypes::Newspaper& row) {
    if (row.id == 2 || row.id == 3) return "JingleBells";
    if (row.type == 6 || row.id == 19) return "GoodNews";
    return {};
}

// Reads the input from left to right and writes to a separate string that is not scanned again.
// With "@@1 earned @@2", a first placeholder of "@@2" and a stringValue of "50", the result is
// "@@2 earned 50".
std::string NewspaperController::FormatText(const std::optional<std::string>& text, const std::string& brand,
                                            const std::string& director, const std::string& firstPlaceholder,
                                            const std::string& player) const {
    struct Placeholder {
        std::string_view key;
        const std::string& value;
    };
    // In the order the values are tried at each position.
    const std::array<Placeholder, 6> placeholders{{{"@@BRAND@@", brand},
                                                   {"@@BOSS@@", director},
                                                   {"@@1", firstPlaceholder},
                                                   {"@@2", stringValue},
                                                   {"@@PROFIT@@", stringValue},
                                                   {"@@PLAYER NAME@@", player}}};
    const std::string_view in = text ? std::string_view(*text) : std::string_view();
    std::string out;
    out.reserve(in.size());
    // The loop has no step of its own: a hit moves i past the whole key, anything else by one
    // byte. Each branch must advance i or the loop would not end.
    for (std::size_t i = 0; i < in.size();) {
        const Placeholder* hit = nullptr;
        // The keys all begin with '@', so other characters skip the search. A key matches as a
        // prefix: "@@10" becomes the first placeholder's value followed by "0". Near the end
        // substr returns what is left, so a cut-off key such as "@@BRA" does not match and is
        // copied as text.
        if (in[i] == '@')
            for (const Placeholder& p : placeholders)
                if (in.substr(i, p.key.size()) == p.key) {
                    hit = &p;
                    break;
                }
        if (hit) {
            out += hit->value;
            i += hit->key.size();
        } else {
            // Copying single bytes keeps UTF-8 text intact, since the byte for '@' does not occur
            // inside a multi-byte character.
            out += in[i++];
        }
    }
    return out;
}

// ---------------------------------------------------------------- the page

bool NewspaperController::Init(int newspaperType, int newspaperID) {
    // Kept for HideAnimation, which decides by the type whether to restart the calendar or show
    // the tutorial.
    npType = newspaperType;
    PlayerData* player = G::playerData();
    // Must be set before applyRow, which takes the brand's name and logo from it; 0 stands in when
    // there is no player data.
    companyDictID = player ? player->player_brand : 0;

    const auto rows =
        matchingRows(dictionaryDb().GetTableData<DictTypes::Newspaper>(), newspaperType, newspaperID);
    for (const auto& row : rows)
        applyRow(*row);
    // Returns before the lock and the calendar are touched, so an Init that found nothing has not
    // stopped the game.
    if (rows.empty()) {
        engine::logWarning("Newspaper template not found (type {}, ID {}).", newspaperType, newspaperID);
        return false;
    }

    PopupGUI* popup = popupGUI.get();
    // The type decides here, not the row's id: Init(0, 18) would print row 18 but leave the
    // calendar running, so openers of a result page must pass 18 or 19 as the type.
    if (isChallengeResult(newspaperType)) {
        // The page lies open at once; the calendar waits until the player leaves the map.
        if (auto* anim = gameObject().getComponent<engine::WindowAnimator>()) anim->finish();
        if (!noLock && popup) popup->SetClickLock(true);
        // Both ways of closing the page set this back to false; a new way out has to do the same
        // or the calendar stays stopped.
        if (Kronos* k = kronos()) k->stopGame = true;
    } else if (!noLock && popup) {
        popup->SetClickLock(true);
    }
    return true;
}

void NewspaperController::applyRow(const DictTypes::Newspaper& row) {
    engine::logInfo("npItem.id: {}", row.id);
    const Kronos* k = kronos();
    // Without a Kronos the page is dated to January of the first year.
    setText(newspaperIssueDate, issueDate(k ? k->currentMonth : 1, k ? k->currentYear : Kronos::kFirstYear));

    const PlayerData* player = G::playerData();
    const std::string brand = brandName(companyDictID);
    // The name the player typed is shown as typed: it never becomes markup.
    const std::string director = engine::escapeRichText(player ? player->username : std::string());
    const std::string playerName = localizedOr("player_name", "Player");
    const std::string& first = directorIsFirstPlaceholder(row.id) ? director : brand;
    // A row without a headline leaves the title alone, so with several matching rows an earlier
    // row's headline can remain above a later row's body.
    if (auto headline = rowText<L10nTypes::Newspaper_header>(row.id))
        setText(newspaperTitle, FormatText(headline, brand, director, first, playerName));
    if (auto body = rowText<L10nTypes::Newspaper_main>(row.id))
        setText(newspaperText, FormatText(body, brand, director, first, playerName));

    engine::UiImage* logo = newspaperImage.get();
    engine::UiImage* picture = newspaperImageAlter.get();
    const bool brandLogoShown = showsBrandLogo(row);
    // A row without a picture gives the bare "Newspaper/", which is not an empty string. That is
    // why the picture slot below is shown by a test of row.pic and not of the sprite.
    const std::string sprite =
        brandLogoShown ? brandLogo(companyDictID) : "Newspaper/" + row.pic.value_or("");
    // A slot without a picture stays hidden rather than show a blank square.
    if (logo) {
        // Both slots are written for each row, so a logo set by an earlier row disappears when a
        // later row brings a picture.
        logo->sprite = brandLogoShown ? sprite : std::string();
        logo->gameObject().setActive(brandLogoShown && !sprite.empty());
    }
    if (picture) {
        picture->sprite = brandLogoShown ? std::string() : sprite;
        picture->gameObject().setActive(!brandLogoShown && row.pic && !row.pic->empty());
    }

    if (std::string later = delayedSound(row); !later.empty()) {
        // Stored in the member because playSound runs later and reads the name only then.
        soundName = std::move(later);
        invoke("playSound", kSoundDelay, [this] { playSound(); });
    }
    if (G::O)
        if (SimpleAudioManager* audio = G::O->SimpleAudioManager.get()) audio->PlayOneShot("Newspaper");
}

void NewspaperController::start() {
    PopupGUI* popup = popupGUI.get();
    if (!noLock && popup) popup->SetClickLock(true);
    if (engine::TouchCameraController* cam = touchCamera(popup)) {
        // Saved before it is zeroed, so that HideAnimation can put the same value back.
        cameraCurrentSetting = cam->followFactor;
        cam->followFactor = 0.0f;
    }
}

void NewspaperController::playSound() {
    if (G::O)
        if (SimpleAudioManager* audio = G::O->SimpleAudioManager.get()) audio->PlayOneShot(soundName);
}

void NewspaperController::HideAnimation() {
    // Ends a repeated close before it can schedule a second unlock or removal.
    if (!beginClosing()) return;
    playState(gameObject(), "NewspaperAniReversed");
    invoke("unlockBack", kUnlockDelay, [this] { unlockBack(); });
    PopupGUI* popup = popupGUI.get();
    // A saved 0 means the camera was already not following when the page opened, for instance
    // because another window had stopped it; nothing is written back then.
    if (cameraCurrentSetting != 0.0f)
        if (engine::TouchCameraController* cam = touchCamera(popup)) cam->followFactor = cameraCurrentSetting;
    // A result page closed without leaving the map lets the calendar run again.
    if (isChallengeResult(npType))
        if (Kronos* k = kronos()) k->stopGame = false;
    if (npType == 1 && popup) popup->ShowTutorial(1);
    PopupGUI::CloseWindow(gameObject(), ShowInterstitialOnClose(), kCloseDelay);
}

void NewspaperController::unlockBack() {
    PopupGUI* popup = popupGUI.get();
    if (noLock || !popup) return;
    // The folding page is still a child of its layout at this moment and counts as one. A total of
    // 1 is this page alone and unlocks the floor; 2 means another window is open, and the lock
    // stays.
    int open = 0;
    for (const auto* layout : {&popup->layoutBottom, &popup->layoutCenter, &popup->layoutTop})
        if (GameObject* o = layout->get()) open += o->childCount();
    if (open < 2) popup->SetClickLock(false);
}

// ---------------------------------------------------------------- challenge results

void NewspaperController::StartNextQuest() {
    // Tested before wipeChallengeMap is written, so a tap on a page already closing cannot replace
    // the map chosen by the first button.
    if (isClosing()) return;
    const int c = sharedInt("current_challenge");
    // With challenge 3 current and 4 the last unlocked, map 4 is stored. With 3 the last unlocked,
    // the tap does nothing and the page stays open.
    if (c >= sharedInt("last_unlocked_challenge")) return;
    if (PlayerData* p = G::playerData()) p->wipeChallengeMap = c + 1;
    CloseChallengeResult();
}

void NewspaperController::RestartQuest() {
    if (isClosing()) return;
    const int c = sharedInt("current_challenge");
    if (PlayerData* p = G::playerData()) p->wipeChallengeMap = c;
    CloseChallengeResult();
}

void NewspaperController::ReturnToFactory() {
    if (isClosing()) return;
    // 0 means that no challenge map is chosen, which sends the wipe scene to the first factory.
    if (PlayerData* p = G::playerData()) p->wipeChallengeMap = 0;
    CloseChallengeResult();
}

// Callers write wipeChallengeMap first, since the load at the end starts the scene that acts on
// it. The window goes with no delay and no folding, as the map is being left anyway.
void NewspaperController::CloseChallengeResult() {
    if (!beginClosing()) return;
    if (Kronos* k = kronos()) k->stopGame = false;
    PopupGUI::CloseWindow(gameObject(), ShowInterstitialOnClose(), 0.0f);
    loadAfterChallenge();
}

// ---------------------------------------------------------------- templates

namespace {

// Lost and Won build the same objects; their texts and pictures differ only through the row that
// Init applies.
enum class Edition { Normal, Lost, Won };

// A band of the page between two fractions of its height from the top, inset at the sides.
ui::El band(ui::El el, float top, float bottom, float side = 60.0f) {
    // Anchors count from the bottom while the fractions count from the top, hence the subtraction:
    // a band from 0.14 to 0.3 gets vertical anchors 0.7 to 0.86.
    el.anchors({0, 1 - bottom}, {1, 1 - top}).insets(side, 0, side, 0);
    return el;
}

// Print on the page, in the newspaper's serif face.
ui::El printed(GameObject& parent, const std::string& name, const std::string& value, float size,
               TextAnchor align, bool bold) {
    ui::El t = label(parent, name, value, size, align, kInk);
    t.family(engine::FontFamily::Serif).bold(bold);
    return t;
}

void buildNewspaper(GameObject& root, Edition edition) {
    auto& paper = root.addComponent<NewspaperController>();
    // The button handlers hold this Ref rather than a pointer and check it at the tap, so a
    // handler outliving the controller does nothing.
    engine::Ref<NewspaperController> self = &paper;
    ui::El(root).stretch();
    ui::El page = ui::image(root, "Page", "", kPaper);
    page.stretch(50, 120, 50, 120);

    const std::string masthead = localizedOr("newspaper_name", "The Factory Herald");
    // A result page keeps the corner of its close button clear.
    const float mastheadSide = edition == Edition::Normal ? 60.0f : 150.0f;
    // The close button of a result page is 110 wide and sits 16 from the edge, taking 126 units;
    // an inset of 150 leaves 24 between it and the masthead.
    band(printed(page, "Masthead", masthead, 120, TextAnchor::MiddleCenter, true), 0.015f, 0.085f,
         mastheadSide)
        .autoSize(60, 120);
    band(ui::image(page, "RuleTop", "", kInk), 0.09f, 0.094f).raycast(false);
    const std::string category = edition == Edition::Normal
                                     ? localizedOr("newspaper_category", "Business")
                                     : localizedOr("newspaper_category_challenge", "Challenges");
    paper.newspaperCategory =
        &band(printed(page, "Category", category, 44, TextAnchor::MiddleLeft, false), 0.097f, 0.125f)
             .get<engine::Text>();
    // Shares its band with the category, one aligned right and the other left, so that both read
    // as a single line between the two rules.
    paper.newspaperIssueDate =
        &band(printed(page, "IssueDate", "", 44, TextAnchor::MiddleRight, false), 0.097f, 0.125f)
             .get<engine::Text>();
    band(ui::image(page, "RuleBottom", "", kInk), 0.128f, 0.13f).raycast(false);

    ui::El title = band(printed(page, "Headline", "", 96, TextAnchor::MiddleCenter, true), 0.14f, 0.3f);
    // A long headline wraps and shrinks from 96 down to 48 to fit its band.
    title.wrap(true).autoSize(48, 96);
    paper.newspaperTitle = &title.get<engine::Text>();

    // Logo and photo fill the same band on top of each other, which works because applyRow
    // activates at most one of them.
    ui::El picture = band(ui::panel(page, "Picture"), 0.31f, 0.58f);
    ui::El logo = ui::image(picture, "Logo", "");
    logo.stretch().preserveAspect().raycast(false);
    paper.newspaperImage = &logo.get<engine::UiImage>();
    ui::El photo = ui::image(picture, "Photo", "");
    photo.stretch().preserveAspect().raycast(false);
    paper.newspaperImageAlter = &photo.get<engine::UiImage>();

    // Ends at 0.87 so that the text stays above the result page's buttons, which begin at 0.89.
    ui::El body = band(printed(page, "Body", "", 56, TextAnchor::UpperLeft, false), 0.6f, 0.87f, 70.0f);
    body.wrap(true).autoSize(30, 56);
    paper.newspaperText = &body.get<engine::Text>();

    if (edition == Edition::Normal) {
        ui::El close = captionButton(page, "CloseButton", localizedOr("close", "Close"), kButton, [self] {
            if (NewspaperController* n = self.get()) n->HideAnimation();
        });
        close.anchor({0.5f, 0}).pivot({0.5f, 0}).size(600, 150).pos(0, 50);
    } else {
        ui::El buttons = ui::hstack(page, "Buttons", 24);
        band(buttons, 0.89f, 0.97f, 40.0f);
        buttons.childAlign(TextAnchor::MiddleCenter);
        // Built on the lost page as well; StartNextQuest itself ignores the tap when no further
        // map is unlocked.
        ui::El next =
            captionButton(buttons, "NextButton", localizedOr("newspaper_next_map", "Next map"), kBuy, [self] {
                if (NewspaperController* n = self.get()) n->StartNextQuest();
            });
        next.preferred(400, -1);
        captionButton(buttons, "RestartButton", localizedOr("newspaper_restart", "Try again"), kButton,
                      [self] {
                          if (NewspaperController* n = self.get()) n->RestartQuest();
                      })
            .preferred(400, -1);
        captionButton(buttons, "FactoryButton", localizedOr("newspaper_to_factory", "To the factory"),
                      kButton,
                      [self] {
                          if (NewspaperController* n = self.get()) n->ReturnToFactory();
                      })
            .preferred(400, -1);
        // A result page is closed by leaving the map; its close button lets the player stay.
        ui::El close = actionButton(page, "CloseButton", "Ui/Icons/Close", [self] {
            if (NewspaperController* n = self.get()) n->HideAnimation();
        });
        close.anchor({1, 1}).pivot({1, 1}).size(110, 110).pos(-16, -16).preserveAspect();
    }

    // The page unfolds as it opens.
    playState(root, "NewspaperAni");
}

} // namespace

void registerNewspaperTemplates(engine::World& world, const std::string& normal, const std::string& lost,
                                const std::string& won) {
    const std::pair<const std::string&, Edition> editions[] = {
        {normal, Edition::Normal}, {lost, Edition::Lost}, {won, Edition::Won}};
    // Names already registered are skipped, so a repeated call adds nothing. The builder copies
    // the edition because it runs when a page is opened, after this array is gone.
    for (const auto& [name, edition] : editions)
        if (!world.hasTemplate(name))
            world.registerTemplate(name, [e = edition](GameObject& root) { buildNewspaper(root, e); });
}
