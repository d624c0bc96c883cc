// The templates of the quest windows: the window of the three quest cards, the legacy chain's grid
// with its rows of cells, and the detail popup of a legacy quest.
#include "engine/ui/builder.hpp"
#include "engine/ui/controls.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/quests_window.hpp"
#include "game/gui/window_style.hpp"

#include <functional>
#include <tuple>

namespace ui = engine::ui;
using engine::GameObject;
using engine::Rgba;
using engine::TextAnchor;

namespace {

using window_style::closeButton;
using window_style::kBarBack;
using window_style::kBarFill;
using window_style::kButton;
using window_style::kBuy;
using window_style::kDim;
using window_style::kPanel;
using window_style::kRow;
using window_style::kVideo;
using window_style::label;
using window_style::localizedLabel;
using window_style::titleBar;

constexpr Rgba kCancel{120, 64, 64, 255};
constexpr Rgba kGold{255, 221, 138, 255};
constexpr Rgba kLink{92, 104, 128, 255};

// Rows of the grid: three cells, 342.4 units a row.
constexpr float kRowHeight = 342.4f;
// Three cells fill one row exactly: 342.4 / 3 is about 114.13 units each. The row height must
// match the 342.4 a row in QuestsWindow::gridCellHeight, or the scrolled area and the stacked rows
// drift apart.
constexpr float kCellHeight = kRowHeight / 3.0f;

// A picture that lets taps through; the caller sizes or stretches it.
ui::El picture(GameObject& parent, const std::string& name, const std::string& sprite) {
    return window_style::picture(parent, name, sprite, 100);
}

engine::UiImage* imageOf(const ui::El& e) {
    return e.object().getComponent<engine::UiImage>();
}

// A coloured button with a caption (and an icon before it when named).
ui::El captionButton(GameObject& parent, const std::string& name, Rgba colour, const std::string& key,
                     std::function<void()> fn, const std::string& iconSprite = "") {
    ui::El b = window_style::actionButton(parent, name, colour, std::move(fn));
    // The caption starts 16 units in, or at 124 when there is an icon: the icon begins at 20 and
    // is 96 wide, so it ends at 116 and leaves a gap of 8.
    float left = 16;
    if (!iconSprite.empty()) {
        picture(b, "Icon", iconSprite).anchor({0, 0.5f}).pivot({0, 0.5f}).size(96, 96).pos(20, 0);
        left = 124;
    }
    localizedLabel(b, "Label", key, 56).bold().stretch(left, 8, 16, 8).autoSize(30, 56);
    return b;
}

// A progress bar with its text over it; returns the bar, the fill and the text.
struct Bar {
    ui::El bar;
    engine::UiImage* fill;
    GameObject* text;
};
Bar progressBar(GameObject& parent, float textSize) {
    // The style helper hands back the fill, so the bar itself is reached as the fill's parent. The
    // text hangs on the bar rather than on the fill, and callers place and hide the bar, which
    // takes both children with it.
    ui::El fill = window_style::progressBar(parent, "ProgressBlock");
    ui::El bar(*fill.object().parent());
    ui::El text = label(bar, "Value", "", textSize);
    text.stretch(12, 0, 12, 0).autoSize(24, textSize);
    return {bar, imageOf(fill), &text.object()};
}

// The three reward displays side by side in one slot: money, a workshop or a car part.
void rewardDisplays(GameObject& slot, QuestsWindow& w, float height) {
    // All three displays stretch over the whole slot and start inactive. They would cover one
    // another, so whoever fills in a reward should switch on just the one that fits the prize.
    ui::El money = ui::panel(slot, "RewardMoney");
    money.stretch().active(false);
    picture(money, "Coin", "Ui/Icons/Coin").anchor({0, 0.5f}).pivot({0, 0.5f}).size(height, height).pos(0, 0);
    ui::El amount = label(money, "Amount", "", height * 0.7f, TextAnchor::MiddleLeft);
    // The text starts 20 units after the square picture: for a height of 130 that is 150 units in,
    // with a font of up to 91 that may shrink to 30 for a long amount.
    amount.bold().stretch(height + 20, 0, 0, 0).autoSize(30, height * 0.7f);
    amount.object().getComponent<engine::Text>()->color = kGold;
    w.RewardMoney = &money.object();
    w.RewardMoneyAmount = &amount.object();

    // Builds one picture-and-name display and writes its parts straight into the window's fields
    // through the reference parameters. The image handed out is the inner picture, so a new sprite
    // set on it leaves the frame behind it as it is.
    const auto named = [&](const std::string& name, engine::Ref<GameObject>& block,
                           engine::Ref<GameObject>& text, engine::Ref<engine::UiImage>& image) {
        ui::El b = ui::panel(slot, name);
        b.stretch().active(false);
        ui::El frame = ui::image(b, "Frame", "", kBarBack);
        frame.anchor({0, 0.5f}).pivot({0, 0.5f}).size(height, height).pos(0, 0).raycast(false);
        ui::El img = picture(frame, "Image", "");
        img.stretch(8, 8, 8, 8);
        ui::El n = label(b, "Name", "", 44, TextAnchor::MiddleLeft);
        n.wrap(true).stretch(height + 20, 0, 0, 0).autoSize(26, 44);
        block = &b.object();
        text = &n.object();
        image = imageOf(img);
    };
    named("RewardWorkshop", w.RewardWorkshop, w.RewardWorkshopName, w.RewardWorkshopImage);
    named("RewardPart", w.RewardPart, w.RewardPartName, w.RewardPartImage);
}

// The collect buttons of a reward: for a money prize also the video that pays it three times.
void rewardBlocks(GameObject& slot, QuestsWindow& w) {
    // The button handlers hold a Ref and test it on each tap instead of keeping a raw pointer, so
    // a tap with no window behind it does nothing.
    engine::Ref<QuestsWindow> self = &w;
    const auto collect = [self] {
        if (QuestsWindow* q = self.get()) q->GetReward();
    };
    ui::El money = ui::panel(slot, "BlockGetRewardMoney");
    money.stretch().active(false);
    // The collect button takes the left 58% of the slot and the video button the rest. Each gives
    // up 12 units at the shared edge, which leaves a gap of 24 between them.
    captionButton(money, "CollectButton", kBuy, "collect", collect)
        .anchors({0, 0}, {0.58f, 1})
        .insets(0, 0, 12, 0);
    ui::El video = captionButton(
        money, "VideoButton", kVideo, "reward_x3",
        [self] {
            if (QuestsWindow* q = self.get()) q->GetRewardAds();
        },
        "Ui/Icons/Video");
    video.anchors({0.58f, 0}, {1, 1}).insets(12, 0, 0, 0);
    w.blockGetRewardMoney = &money.object();
    // The window shows and hides its video buttons through this list, so a new button that
    // collects by video has to be added here as well.
    w.rewardVideoButtons.emplace_back(&video.object());

    ui::El other = ui::panel(slot, "BlockGetReward");
    other.stretch().active(false);
    // This has the same bounds as the money block's collect button, so the button stays in place
    // whichever prize type is shown. The right 42% stays empty because this block has no video.
    captionButton(other, "CollectButton", kBuy, "collect", collect)
        .anchors({0, 0}, {0.58f, 1})
        .insets(0, 0, 12, 0);
    w.blockGetReward = &other.object();
}

// ---------------------------------------------------------------- the card window

void buildCard(GameObject& parent, NewQuestsWindow& window, engine::Ref<QuestsWindow>& slot,
               const std::string& name, bool main) {
    // Builds one card and stores its QuestsWindow in the given slot of the parent window. The card
    // is a full QuestsWindow with both role flags set, and only the parts a card needs are filled
    // in.
    ui::El card = ui::image(parent, name, "", kRow);
    card.preferred(-1, 720);
    auto& q = card.object().addComponent<QuestsWindow>();
    q.isNewQuest = true;
    q.isPopup = true;
    // The place is 1 for the main quest, 2 for the object named ExtraQuest1 and 3 for any other
    // name. Renaming that object would silently turn the second place into a third.
    q.newQuestType = main ? 1 : name == "ExtraQuest1" ? 2 : 3;
    slot = &q;

    ui::El content = ui::panel(card, "Content");
    content.stretch();
    q.questContent = &content.object();
    localizedLabel(content, "Caption", main ? "quest_main" : "quest_extra", 40, TextAnchor::MiddleLeft)
        .anchors({0, 1}, {1, 1})
        .pivot({0, 1})
        .size(-260, 60)
        .pos(30, -20)
        .object()
        .getComponent<engine::Text>()
        ->color = kDim;
    ui::El title = label(content, "Title", "", 60, TextAnchor::MiddleLeft);
    // The width is the card's less 260, starting at 30, so the title ends 230 units before the
    // right edge. The badge begins 160 units before it (130 wide, 30 margin), which leaves 70 free
    // between them.
    title.bold().anchors({0, 1}, {1, 1}).pivot({0, 1}).size(-260, 80).pos(30, -80).autoSize(34, 60);
    q.questTitle = &title.object();
    if (main) {
        // Only the main card has a number badge. On the two extra cards questNumberNew stays
        // unset, so code that writes the number has to allow for that.
        ui::El badge = ui::image(content, "Number", "", kGold);
        badge.anchor({1, 1}).pivot({1, 1}).size(130, 130).pos(-30, -20).raycast(false);
        ui::El n = label(badge, "Value", "", 60);
        n.bold().stretch().autoSize(30, 60).object().getComponent<engine::Text>()->color = kPanel;
        q.questNumberNew = &n.object();
    }

    ui::El frame = ui::image(content, "PictureFrame", "", kBarBack);
    frame.anchor({0, 1}).pivot({0, 1}).size(300, 300).pos(30, -170).raycast(false);
    ui::El image = picture(frame, "Picture", "Ui/Icons/Quests");
    image.stretch(20, 20, 20, 20);
    q.questImage = imageOf(image);
    ui::El extra = picture(frame, "ExtraIcon", "");
    // Centred close to the frame's lower right corner, 10 units inside it on both axes, so the
    // icon of 110 overhangs the frame by 45 on each of those sides.
    extra.anchor({1, 0}).pivot({0.5f, 0.5f}).size(110, 110).pos(-10, 10).active(false);
    q.questImageExtra = imageOf(extra);

    ui::El description = label(content, "Description", "", 54, TextAnchor::MiddleLeft);
    // The picture frame ends at 330 (30 + 300), so the text starts at 360. Its width is the card's
    // less 400, which leaves 40 units at the right.
    description.wrap(true)
        .anchors({0, 1}, {1, 1})
        .pivot({0, 1})
        .size(-400, 300)
        .pos(360, -170)
        .autoSize(30, 54);
    q.questDescription = &description.object();

    ui::El reward = ui::panel(content, "Reward");
    reward.anchor({0, 0}).pivot({0, 0}).size(530, 150).pos(30, 40);
    rewardDisplays(reward, q, 130);

    ui::El actions = ui::panel(content, "Actions");
    // The reward panel covers 30 to 560, so the actions start at 600 and end 30 units before the
    // right edge. Changing the width of one panel means moving the other.
    actions.anchors({0, 0}, {1, 0}).pivot({0, 0}).size(-630, 150).pos(600, 40);
    Bar bar = progressBar(actions, 52);
    // The bar shares this panel with the two collect blocks added below and overlaps them, so all
    // of them start hidden. The insets of 30 leave it 90 units tall in the panel of 150.
    bar.bar.stretch(0, 30, 0, 30).active(false);
    q.ProgressBlock = &bar.bar.object();
    q.questProgressFill = bar.fill;
    q.questProgressValue = bar.text;
    rewardBlocks(actions, q);

    // The tutorial's pointer at the first reward's collect button.
    ui::El hand = picture(content, "HelperHand", "WorkShops/Construction/Hand");
    // The pivot is the top centre, so the hand's upper edge lies at 115, the middle of the actions
    // panel (40 + 150 / 2), and 200 units in from its left edge. A picture lets taps through, so
    // the button under the hand still works.
    hand.anchor({0, 0}).pivot({0.5f, 1}).size(130, 130).pos(800, 115).active(false);
    q.helperHand = &hand.object();

    if (main) {
        // A sibling of Content, not a child of it: hiding the quest's content leaves this block
        // free to be shown. It stretches over the whole card.
        ui::El done = ui::image(card, "CompletedBlock", "", kRow);
        done.stretch().active(false);
        picture(done, "Check", "Ui/Icons/Quests")
            .anchor({0.5f, 1})
            .pivot({0.5f, 1})
            .size(260, 260)
            .pos(0, -90);
        // The check picture reaches from 90 to 350 units below the top, so the title's area starts
        // at 380.
        localizedLabel(done, "Title", "quests_all_completed", 64)
            .bold()
            .wrap(true)
            .anchors({0, 0}, {1, 1})
            .insets(60, 380, 60, 180)
            .autoSize(34, 64);
        localizedLabel(done, "Text", "quests_all_completed_text", 44)
            .wrap(true)
            .anchors({0, 0}, {1, 0})
            .pivot({0.5f, 0})
            .size(-120, 160)
            .pos(0, 30)
            .autoSize(26, 44);
        window.completedBlock = &done.object();
    }
}

// Builds the new-quest window. The component is added first because each buildCard call writes its
// card into one of the window's fields.
void buildNewQuestsWindow(GameObject& root) {
    auto& window = root.addComponent<NewQuestsWindow>();
    engine::Ref<NewQuestsWindow> self = &window;
    ui::El win(root);
    win.image("", kPanel).stretch();
    titleBar(win, localizedLabel(win, "Title", "quests", 72), [self] {
        if (NewQuestsWindow* w = self.get()) w->Hide();
    });

    // A short screen scrolls the cards.
    ui::ScrollView view = ui::scrollView(win, "Scroll");
    view.view.stretch(40, 200, 40, 0);
    view.content.padding({0, 0, 0, 40});
    // Three cards of 720, two gaps of 30 and the bottom padding of 40 make 2260 units of content;
    // what does not fit the view is reached by scrolling.
    view.content.get<engine::VerticalLayoutGroup>().spacing = 30;
    buildCard(view.content, window, window.mainQuest, "MainQuest", true);
    buildCard(view.content, window, window.extraQuest1, "ExtraQuest1", false);
    buildCard(view.content, window, window.extraQuest2, "ExtraQuest2", false);
    // Inside the scroll view a drag must not collect a reward.
    for (auto* b : view.content.object().getComponentsInChildren<ButtonAdvanced>(true))
        b->isScrollView = true;
}

// ---------------------------------------------------------------- the legacy grid

void buildGridCell(GameObject& row, int index) {
    // Cells are stacked downwards inside a row: index 0 starts at 0, index 1 at about -114.13 and
    // index 2 at about -228.27. The transparent image covers the whole cell and takes the taps,
    // since the link, the back picture and the fill let them through.
    ui::El cell = ui::image(row, "Cell" + std::to_string(index + 1), "", engine::colors::kTransparent);
    cell.anchors({0, 1}, {1, 1})
        .pivot({0.5f, 1})
        .size(-40, kCellHeight)
        .pos(0, -kCellHeight * static_cast<float>(index));
    auto& item = cell.object().addComponent<QuestGridItem>();
    engine::Ref<QuestGridItem> self = &item;
    auto& tap = cell.get<ButtonAdvanced>();
    tap.isScrollView = true;
    tap.onClickAction.add([self] {
        if (QuestGridItem* i = self.get()) i->onQuestClick();
    });
    item.questPopup = engine::TemplateRef{kQuestDetailTemplate};
    item.backImage1 = "Ui/Quests/CellAvailable";
    item.backImage3 = "Ui/Quests/CellActive";
    item.backImage5 = "Ui/Quests/CellLocked";
    item.frontImage2 = "Ui/Quests/FillComplete";
    item.frontImage3 = "Ui/Quests/FillProgress";
    item.colorAvailable = engine::colors::kWhite;
    item.colorActive = engine::colors::kWhite;
    item.colorLocked = kDim;

    ui::El link = ui::image(cell, "Link", "", kLink);
    // The back picture starts 20 units below the cell's top, and this link of 22 bridges that gap
    // and reaches 2 units into the picture. Each cell gets one, as the builder does not know which
    // cell comes first in its column.
    link.anchor({0.5f, 1}).pivot({0.5f, 1}).size(14, 22).pos(0, 0).raycast(false);
    item.links.emplace_back(&link.object());
    // The locked picture is the starting state, so a cell that has not been filled in yet looks
    // locked.
    ui::El back = ui::image(cell, "CellImage", item.backImage5);
    back.sliced({30, 30, 30, 30}).stretch(0, 20, 0, 0).raycast(false);
    item.cellImage = &back.object();
    ui::El fill = ui::image(back, "Fill", item.frontImage3);
    // Filled from the left with an amount of 0 and hidden, so no progress shows until the cell is
    // styled.
    fill.stretch(8, 8, 8, 8)
        .filled(engine::FillMethod::Horizontal, 0.0f, engine::FillOrigin::kLeft)
        .raycast(false);
    fill.active(false);
    item.cellFill = &fill.object();
    ui::El number = label(back, "Number", "", 54);
    number.bold().stretch();
    item.questNumberText = &number.object();
}

// A row is three cells one above another within a single column, not one cell from each column.
// Four rows therefore hold 12 quests of one place, and the grid cell for them is 4 * 342.4 + 560 =
// 1929.6 units high.
void buildQuestRow(GameObject& root) {
    ui::El row(root);
    engine::ensureRect(root);
    row.preferred(-1, kRowHeight);
    for (int i = 0; i < 3; ++i)
        buildGridCell(root, i);
}

void buildQuestsGrid(GameObject& root) {
    // Neither isPopup nor isNewQuest is set here, and that is what marks this QuestsWindow as the
    // grid.
    auto& window = root.addComponent<QuestsWindow>();
    engine::Ref<QuestsWindow> self = &window;
    window.questRowPrefab = engine::TemplateRef{kQuestRowTemplate};
    ui::El win(root);
    win.image("", kPanel).stretch();
    titleBar(
        win, localizedLabel(win, "Title", "quests", 72),
        [self] {
            if (QuestsWindow* w = self.get()) w->Hide();
        },
        window_style::kScreenOverhang);

    ui::ScrollView view = ui::scrollView(win, "Scroll");
    view.view.stretch(window_style::kScreenOverhang, 180, window_style::kScreenOverhang, 20);
    window.scrollObject = &view.scroll;
    // The grid has one single cell, which holds all three columns together. It starts at the
    // height for no rows, 560, and has to grow with the tallest column for the scroll area to
    // cover every row.
    ui::El grid = ui::grid(view.content, "Grid", {1440, QuestsWindow::gridCellHeight(0)});
    grid.get<engine::GridLayoutGroup>().constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid.get<engine::GridLayoutGroup>().constraintCount = 1;
    window.ScrollContent = &grid.object();
    // The grid places its cell on its vertical pass only: the cell starts at its width so that the
    // columns' stacks are laid out across it on the horizontal pass.
    ui::El columns = ui::panel(grid, "Columns");
    columns.size(1440, QuestsWindow::gridCellHeight(0));

    const char* headers[3] = {"quest_line_body", "quest_line_suspension", "quest_line_engine"};
    // Pointers to the window's fields let one loop build all three columns. The order of headers
    // and slots must agree: body, suspension, engine, as in QuestGridItem::QuestType.
    engine::Ref<GameObject>* slots[3] = {&window.questColumn1, &window.questColumn2, &window.questColumn3};
    for (int p = 0; p < 3; ++p) {
        // Each column takes a third of the width: p = 1 spans 1/3 to 2/3, which is 480 of the 1440
        // units.
        const float from = static_cast<float>(p) / 3.0f, to = static_cast<float>(p + 1) / 3.0f;
        localizedLabel(columns, "Header" + std::to_string(p + 1), headers[p], 50)
            .bold()
            .anchors({from, 1}, {to, 1})
            .pivot({0.5f, 1})
            .size(-30, 120)
            .pos(0, -10)
            .autoSize(28, 50);
        ui::El column = ui::vstack(columns, "Column" + std::to_string(p + 1));
        // The header ends 130 units below the top (10 + 120), so the column begins at 150. The
        // columns are left empty here; their rows come from questRowPrefab.
        column.anchors({from, 0}, {to, 1}).insets(0, 150, 0, 0);
        column.childAlign(TextAnchor::UpperCenter);
        *slots[p] = &column.object();
    }
}

// ---------------------------------------------------------------- the detail popup

void buildQuestDetail(GameObject& root) {
    auto& q = root.addComponent<QuestsWindow>();
    // isPopup without isNewQuest marks the detail popup of a legacy quest; the cards set both
    // flags.
    q.isPopup = true;
    engine::Ref<QuestsWindow> self = &q;
    ui::El win(root);
    win.image("", kPanel).anchor({0.5f, 0.5f}).size(1300, 1400);

    closeButton(win,
                [self] {
                    if (QuestsWindow* w = self.get()) w->HidePopup();
                })
        .anchor({1, 1})
        .pivot({1, 1})
        .pos(-20, -20);
    ui::El content = ui::panel(win, "Content");
    content.stretch();
    q.questContent = &content.object();
    ui::El title = label(content, "Title", "", 64, TextAnchor::MiddleLeft);
    title.bold().anchors({0, 1}, {1, 1}).pivot({0, 1}).size(-220, 140).pos(40, -10).autoSize(34, 64);
    q.questTitle = &title.object();

    ui::El frame = ui::image(content, "PictureFrame", "", kBarBack);
    frame.anchor({0, 1}).pivot({0, 1}).size(360, 360).pos(40, -180).raycast(false);
    ui::El image = picture(frame, "Picture", "Ui/Icons/Quests");
    image.stretch(24, 24, 24, 24);
    q.questImage = imageOf(image);
    ui::El description = label(content, "Description", "", 56, TextAnchor::MiddleLeft);
    description.wrap(true)
        .anchors({0, 1}, {1, 1})
        .pivot({0, 1})
        .size(-480, 360)
        .pos(440, -180)
        .autoSize(30, 56);
    q.questDescription = &description.object();

    localizedLabel(content, "RewardCaption", "quest_reward", 48, TextAnchor::MiddleLeft)
        .anchor({0, 1})
        .pivot({0, 1})
        .size(300, 150)
        .pos(40, -580)
        .autoSize(28, 48)
        .object()
        .getComponent<engine::Text>()
        ->color = kDim;
    ui::El reward = ui::panel(content, "Reward");
    reward.anchors({0, 1}, {1, 1}).pivot({0, 1}).size(-400, 150).pos(360, -580);
    rewardDisplays(reward, q, 140);

    Bar bar = progressBar(content, 56);
    // The bar lies in the same area as the two warnings below (they start at 760, the bar at 790),
    // so these three start hidden and are meant to be shown one at a time.
    bar.bar.anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).size(-80, 100).pos(0, -790).active(false);
    q.ProgressBlock = &bar.bar.object();
    q.questProgressFill = bar.fill;
    q.questProgressValue = bar.text;
    // Each tuple is copied, but its last element is a pointer to the window's field, so the
    // assignment at the end of the loop reaches the window itself.
    for (auto [name, key, slot] :
         {std::tuple{"CompletePrevWarning", "quest_complete_previous", &q.CompletePrevWarning},
          std::tuple{"CompleteAnotherWarning", "quest_complete_another", &q.CompleteAnotherWarning}}) {
        ui::El warning = localizedLabel(content, name, key, 50);
        warning.wrap(true)
            .anchors({0, 1}, {1, 1})
            .pivot({0.5f, 1})
            .size(-80, 260)
            .pos(0, -760)
            .autoSize(28, 50);
        warning.object().getComponent<engine::Text>()->color = kGold;
        warning.active(false);
        *slot = &warning.object();
    }

    ui::El actions = ui::panel(content, "Actions");
    actions.anchors({0, 0}, {1, 0}).pivot({0.5f, 0}).size(-80, 170).pos(0, 50);
    // Start and Cancel have identical bounds, the middle 60% of the panel, and the reward blocks
    // stretch over the same panel. All begin inactive, and the quest's state decides which one is
    // switched on.
    q.buttonStart = &captionButton(actions, "StartButton", kButton, "quest_start",
                                   [self] {
                                       if (QuestsWindow* w = self.get()) w->StartQuest();
                                   })
                         .anchors({0.2f, 0}, {0.8f, 1})
                         .insets(0, 0, 0, 0)
                         .active(false)
                         .object();
    q.buttonCancel = &captionButton(actions, "CancelButton", kCancel, "cancel",
                                    [self] {
                                        if (QuestsWindow* w = self.get()) w->CancelQuest();
                                    })
                          .anchors({0.2f, 0}, {0.8f, 1})
                          .insets(0, 0, 0, 0)
                          .active(false)
                          .object();
    rewardBlocks(actions, q);
}

} // namespace

// Registers the four builders, each only if its name is still free, so a repeated call changes
// nothing and an existing template is kept. The caller picks the names of the two windows. The row
// and the detail popup use fixed names, because the grid and its cells refer to them through those
// constants.
void registerQuestWindowTemplates(engine::World& world, const std::string& questsName,
                                  const std::string& newQuestsName) {
    if (!world.hasTemplate(newQuestsName)) world.registerTemplate(newQuestsName, buildNewQuestsWindow);
    if (!world.hasTemplate(questsName)) world.registerTemplate(questsName, buildQuestsGrid);
    if (!world.hasTemplate(kQuestRowTemplate)) world.registerTemplate(kQuestRowTemplate, buildQuestRow);
    if (!world.hasTemplate(kQuestDetailTemplate))
        world.registerTemplate(kQuestDetailTemplate, buildQuestDetail);
}
