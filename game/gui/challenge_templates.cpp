// The templates of the challenges list, its card and the goal popup.
#include "game/gui/challenge_windows.hpp"

#include "engine/core/world.hpp"
#include "engine/ui/builder.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/window_style.hpp"

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;
using namespace window_style;

namespace {

// The list's challengePrefab and the registration below must use the same name, or the list cannot
// make its cards.
constexpr const char* kCardTemplate = "Popups/ChallengeBlock";

// Numbers run from 0: variants("Cup", 4) gives Ui/Challenges/Cup0 to Ui/Challenges/Cup3. The
// position in the list is the colour index that ChallengesBlock::Init looks up.
std::vector<std::string> variants(const std::string& stem, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back("Ui/Challenges/" + stem + std::to_string(i));
    return out;
}

// Builds the card without data and hands its parts to the ChallengesBlock, whose Init fills them
// for one challenge. Three blocks hold the in-progress, won and locked contents, and Init shows
// one of them at a time. A part left unassigned here would be skipped by Init's null checks, so
// the card would show its template look with no error.
void buildCard(GameObject& root) {
    auto& block = root.addComponent<ChallengesBlock>();
    engine::Ref<ChallengesBlock> self = &block;
    block.cupAssets = variants("Cup", 4);
    block.timerAssets = variants("Timer", 4);
    // One more than the other sets: 0 to 3 follow the colour index, and 4 is the face of a locked
    // card.
    block.blockSprites = variants("Block", 5);
    block.fillSprites = variants("Fill", 4);
    // Same order as the sprite lists above, since one index picks the text colour, cup, timer,
    // face and fill together.
    block.colourVariants = {
        {255, 214, 74, 255}, {120, 180, 240, 255}, {120, 210, 140, 255}, {196, 150, 230, 255}};

    engine::ensureRect(root);
    ui::El c(root);
    c.image("Ui/Challenges/Block1").sliced({24, 24, 24, 24}).preferred(-1, 340).raycast(false);

    // The sprite stays empty until Init names the challenge's scene picture.
    ui::El img = ui::image(c, "Image", "");
    img.anchor({0, 0.5f}).pivot({0, 0.5f}).size(260, 260).pos(40, 0).preserveAspect().raycast(false);
    block.challengeImage = img.object().getComponent<engine::UiImage>();
    ui::El badge = ui::image(c, "NumberBadge", "", kPanel);
    badge.anchor({0, 1}).pivot({0, 1}).size(100, 100).pos(24, -24).raycast(false);
    block.challengeNumber = &label(badge, "ChallengeNumber", "", 56).stretch().bold().object();

    // In progress: the goal's title, the progress and its bar.
    ui::El active = ui::panel(c, "ActiveBlock");
    // The left inset of 330 clears the picture, which ends at 40 + 260 = 300; the right inset of
    // 420 clears the button, which takes 30 + 360 = 390. Each side keeps a gap of 30.
    active.anchors({0, 0}, {1, 1}).insets(330, 30, 420, 30);
    // The tag <sprite=0> draws the first inline sprite of the text, which Init sets to the timer
    // of the challenge's colour.
    block.progressTitleText = &label(active, "ProgressTitle", "<sprite=0> " + text("challenge_progress"), 48,
                                     TextAnchor::MiddleLeft)
                                   .anchors({0, 0.66f}, {1, 1})
                                   .insets(0, 0, 0, 0)
                                   .autoSize(26, 48)
                                   .object();
    block.progressText = &label(active, "ProgressText", "", 56, TextAnchor::MiddleLeft)
                              .anchors({0, 0.33f}, {1, 0.66f})
                              .insets(0, 0, 0, 0)
                              .autoSize(28, 56)
                              .bold()
                              .object();
    ui::El bar = ui::image(active, "Bar", "", {16, 20, 30, 255});
    bar.anchors({0, 0.05f}, {1, 0.28f}).insets(0, 0, 0, 0).raycast(false);
    ui::El fill = ui::image(bar, "Fill", "Ui/Challenges/Fill1");
    // Starts empty; Init writes the share of the goal reached into fillAmount, so the bar grows
    // from the left.
    fill.stretch(4, 4, 4, 4)
        .filled(engine::FillMethod::Horizontal, 0.0f, engine::FillOrigin::kLeft)
        .raycast(false);
    block.progressFill = fill.object().getComponent<engine::UiImage>();
    block.activeBlock = &active.object();

    // Won: the cup and the record.
    ui::El finished = ui::panel(c, "FinishedBlock");
    // Same insets as the in-progress block, because the two take each other's place on the card.
    finished.anchors({0, 0}, {1, 1}).insets(330, 30, 420, 30);
    block.finishedTitleText =
        &label(finished, "FinishedTitle", "<sprite=0> " + text("challenge_won"), 52, TextAnchor::MiddleLeft)
             .anchors({0, 0.5f}, {1, 1})
             .insets(0, 0, 0, 0)
             .autoSize(26, 52)
             .object();
    block.recordText = &label(finished, "RecordText", "", 56, TextAnchor::MiddleLeft)
                            .anchors({0, 0}, {1, 0.5f})
                            .insets(0, 0, 0, 0)
                            .autoSize(28, 56)
                            .bold()
                            .object();
    block.finishedBlock = &finished.object();
    // The won and locked blocks start hidden, so until Init has run the card has only its
    // in-progress block showing.
    finished.active(false);

    // Locked: what opens it.
    ui::El locked = ui::panel(c, "LockedBlock");
    locked.anchors({0, 0}, {1, 1}).insets(330, 30, 40, 30);
    label(locked, "Caption", text("challenge_locked"), 48, TextAnchor::MiddleLeft, kDim)
        .wrap(true)
        .stretch()
        .autoSize(26, 48);
    block.lockedBlock = &locked.object();
    locked.active(false);

    // The mark of the challenge being played. It reaches 24 + 80 = 104 down from the top, while
    // the button below reaches 30 + 140 = 170 up from the bottom, so on a card 340 high 66 stay
    // free between them.
    ui::El playing = ui::image(c, "CurrentBlock", "", kBuy);
    playing.anchor({1, 1}).pivot({1, 1}).size(360, 80).pos(-30, -24).raycast(false).active(false);
    label(playing, "Label", text("challenge_current"), 38).stretch(10, 0, 10, 0).autoSize(22, 38);
    block.currentBlock = &playing.object();

    // The list destroys and rebuilds its cards, so the action goes through a Ref and checks it
    // before use.
    ui::El play = captionButton(c, "SwitchButton", text("challenge_play"), kButton, [self] {
        if (ChallengesBlock* b = self.get()) b->SwitchChallenge();
    });
    play.anchor({1, 0}).pivot({1, 0}).size(360, 140).pos(-30, 30);
    // The list scrolls: a drag over the button moves the list and never enters a map.
    play.get<ButtonAdvanced>().isScrollView = true;
    block.switchButton = &play.object();
}

// Only the name of the card template is stored here; UpdateContents makes the cards under
// popup.content, one for each row of the challenge table.
void buildList(GameObject& root) {
    auto& popup = root.addComponent<ChallengesPopup>();
    popup.challengePrefab = engine::TemplateRef{kCardTemplate};
    ui::El win = windowPanel(root, popup, text("challenges"), 1340, 2000);
    ui::ScrollView view = ui::scrollView(win, "Scroll");
    view.view.anchors({0, 0}, {1, 1}).insets(30, 180, 30, 30);
    // Cards that ask for a height of 340 with gaps of 24 repeat every 364 units.
    view.content.get<engine::VerticalLayoutGroup>().spacing = 24;
    popup.content = &view.content.object();
}

void buildInfo(GameObject& root) {
    auto& popup = root.addComponent<ChallengeInfoPopup>();
    engine::Ref<ChallengeInfoPopup> self = &popup;
    ui::El win = windowPanel(root, popup, text("challenge_goal"), 1160, 820);
    // The bottom inset of 260 keeps the text above the button, whose top edge is at 60 + 150 =
    // 210. In a window 820 high that leaves 820 - 180 - 260 = 380 for the description.
    popup.challengeDescription = &label(win, "Description", "", 54)
                                      .wrap(true)
                                      .anchors({0, 0}, {1, 1})
                                      .insets(60, 180, 60, 260)
                                      .object();
    captionButton(win, "OkButton", text("confirm"), kBuy,
                  [self] {
                      if (ChallengeInfoPopup* p = self.get()) p->Hide();
                  })
        .anchor({0.5f, 0})
        .pivot({0.5f, 0})
        .size(440, 150)
        .pos(0, 60);
}

} // namespace

// A name that is already registered keeps its first builder, so calling this again for the same
// world changes nothing. The card has a fixed name, while the caller chooses those of the list and
// the goal popup.
void registerChallengeWindowTemplates(engine::World& world, const std::string& list,
                                      const std::string& info) {
    if (!world.hasTemplate(kCardTemplate)) world.registerTemplate(kCardTemplate, buildCard);
    if (!world.hasTemplate(list)) world.registerTemplate(list, buildList);
    if (!world.hasTemplate(info)) world.registerTemplate(info, buildInfo);
}
