/*
 * Runs two rating popups: one asks a yes or no question and collects feedback, the other slides
 * through five star positions. The build functions create the widgets, store references to them in
 * the controller and bind the buttons to its methods; start then finishes what depends on the text
 * table or the settings. The question window changes stage by showing and hiding blocks built up
 * front, so a handler must also hide what the previous stage showed. The star window keeps its
 * rating in currentPosition, which decides the address that Rate opens. An empty address means
 * there is nothing to open.
 */
#include "game/gui/rate_windows.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/app_version.hpp"
#include "engine/platform/open_url.hpp"
#include "engine/ui/builder.hpp"
#include "engine/ui/controls.hpp"
#include "game/core/global.hpp"
#include "game/core/l10n_types.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/settings.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/window_style.hpp"
#include "game/player/player_data.hpp"

#include <glm/common.hpp>

#include <algorithm>

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;

namespace {

// Gives an empty string when the global object or its settings are absent, so callers handle that
// case exactly like a game with no store page.
std::string storeAddress() {
    const Settings* s = G::O ? G::O->Settings.get() : nullptr;
    return s ? s->storeUrl : std::string();
}

// The prefix is added only to a non-empty address. A bare "mailto:" would pass the callers'
// empty() checks and count as something to open.
std::string supportMailAddress() {
    const Settings* s = G::O ? G::O->Settings.get() : nullptr;
    return s && !s->supportEmail.empty() ? "mailto:" + s->supportEmail : std::string();
}

// The first `limit` characters (code points) of UTF-8 text.
std::string firstCharacters(const std::string& text, int limit) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so the mask leaves 0x80 for them.
        // Skipping them counts each character once, at its first byte.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // The cut falls on the first byte of the character after the limit, so no character is
        // split. With limit 2 and "aéb" the characters begin at bytes 0, 1 and 3; at byte 3 the
        // count is already 2, and bytes 0 to 2, "aé", are returned.
        if (count++ == limit) return text.substr(0, i);
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------- the rating question

void RateGameController::start() {
    // The builder leaves the answer labels empty. They are filled here, and stay empty if there is
    // no localization manager.
    LocalizationManager* l = G::O ? G::O->L10n.get() : nullptr;
    if (!l) return;
    // Table rows count from 1 and the vector from 0, so label 0 takes row 1. The option a toggle
    // reports follows the same numbering, which ties the sent number to the text the player saw.
    for (std::size_t i = 0; i < togglesText.size(); ++i)
        setLabel(togglesText[i].get(), l->GetText<L10nTypes::RateGameAnswers>(static_cast<int>(i) + 1));
}

// Moves from the question to the thanks. The window stays open under the store page, and the
// thanks appear even when there is no address to open.
void RateGameController::OnYesClick() {
    if (const std::string url = storeAddress(); !url.empty()) engine::openUrl(url);
    window_style::setShown(yesButton, false);
    window_style::setShown(noButton, false);
    // The close button is hidden while the question stands, so the player gets it only after
    // giving an answer.
    window_style::setShown(closeButton, true);
    window_style::setShown(okButton, true);
    window_style::setShown(fiveStarsBlock, false);
    window_style::setShown(thanksBlock, true);
}

// Moves from the question to the feedback stage. The input block stays hidden here because
// OnOptionClick decides when free text is wanted.
void RateGameController::OnNoClick() {
    window_style::setShown(yesButton, false);
    window_style::setShown(noButton, false);
    window_style::setShown(fiveStarsBlock, false);
    window_style::setShown(improveBlock, true);
    window_style::setShown(togglesBlock, true);
    // Send is offered before an answer is chosen; in that case the form carries option 0, the
    // initial value of currentOption.
    window_style::setShown(sendButton, true);
    window_style::setShown(closeButton, true);
}

void RateGameController::OnOptionClick(int value) {
    currentOption = value;
    // Answer 4 is the one that takes free text. Choosing another answer hides the field again, so
    // the number is tied to the order of rows in the answers table.
    window_style::setShown(inputBlock, value == 4);
}

HTTPClient::RequestData RateGameController::feedbackForm() const {
    HTTPClient::RequestData form;
    const PlayerData* player = G::playerData();
    form["game_version"] = engine::applicationVersion();
    form["feedback_text"] =
        firstCharacters(inputField ? inputField->text() : std::string(), kMaxFeedbackLength);
    // Id 0 stands for a missing player record, so the field is present in the form either way.
    form["player_id"] = std::to_string(player ? player->id : 0);
    form["option"] = std::to_string(currentOption);
    return form;
}

void RateGameController::OnSendClick() {
    if (HTTPClient* client = G::O ? G::O->HTTPClient.get() : nullptr) {
        // The reply may come after the window has been destroyed, so the callback holds a Ref and
        // checks it instead of keeping a bare this.
        engine::Ref<RateGameController> self = this;
        client->SendRequest("feedback", feedbackForm(), [self](const HTTPClient::ResponseData& response) {
            if (RateGameController* c = self.get()) c->netListener(response);
        });
    }
    engine::logInfo("SELECTED OPTION: {}", currentOption);
    // Everything from the earlier stages is hidden without waiting for the reply, which is only
    // logged when it comes. With the send button gone, the player cannot send the form a second
    // time from this stage.
    window_style::setShown(yesButton, false);
    window_style::setShown(noButton, false);
    window_style::setShown(sendButton, false);
    window_style::setShown(closeButton, true);
    window_style::setShown(okButton, true);
    window_style::setShown(fiveStarsBlock, false);
    window_style::setShown(togglesBlock, false);
    window_style::setShown(improveBlock, false);
    window_style::setShown(inputBlock, false);
    window_style::setShown(thanksBlock, true);
}

void RateGameController::netListener(const HTTPClient::ResponseData& response) {
    engine::logInfo("Feedback reply: status {}, data {}", static_cast<int>(response.status),
                    response.data.value_or("none"));
}

// ---------------------------------------------------------------- the star slider

void RateWindow::start() {
    // The strip is built with position 1 in view while currentPosition starts at 5. Sliding four
    // steps to the left, 4 * 825 = 3300, brings the two into agreement; a different starting
    // position would need a different step count here.
    MoveSliderDirection(-1, 4);
    updateRateButton();
}

// Changes the rating at once and lets the strip catch up, so Rate pressed during a slide already
// uses the new position. The strip moves against the rating: going from 5 to 4 shifts it right by
// 825, from -3300 to -2475.
void RateWindow::MoveSlider(const std::string& direction) {
    if (direction == "left") {
        // At either end the call returns before touching the strip, which keeps currentPosition
        // within 1 to 5 and the strip from sliding past its last panel.
        if (currentPosition == 1) return;
        --currentPosition;
        MoveSliderDirection(+1, 1);
    } else {
        if (currentPosition == 5) return;
        ++currentPosition;
        MoveSliderDirection(-1, 1);
    }
    // Crossing between 3 and 4 switches the address from mail to store, and either may be missing,
    // so the button is checked again after each move.
    updateRateButton();
}

void RateWindow::MoveSliderDirection(int direction, int step) {
    GameObject* group = sliderGroup.get();
    if (!group) return;
    // A slide under way ends where it was going (its end may be the zero point itself).
    if (currentCorutine.running()) {
        currentCorutine.stop();
        // Finishing the old slide first keeps the strip on whole steps. If a tap comes when a
        // slide to -3300 has only reached -2000, the strip jumps to -3300 and the new slide starts
        // there; starting from -2000 would leave it between two positions for good.
        group->transform().localPosition = destinationPoint;
        destinationPoint = glm::vec3(0.0f);
    }
    currentCorutine = startRoutine(Animate({static_cast<float>(direction * step) * kStep, 0.0f, 0.0f}));
}

engine::Routine RateWindow::Animate(glm::vec3 whereToMove) {
    GameObject* group = sliderGroup.get();
    if (!group) co_return;
    // The target is relative to where the group stands when the routine begins, so the group must
    // already rest on a whole step.
    const glm::vec3 end = group->transform().localPosition + whereToMove;
    destinationPoint = end;
    float elapsed = 0.0f;
    while (elapsed <= kSlideSeconds) {
        glm::vec3& at = group->transform().localPosition;
        // Each frame blends from the current place, not from the starting one, so the movement is
        // not linear: at 0.25 s the factor is 0.5 and half of the remaining distance goes in that
        // single frame. The first pass has factor 0 and moves nothing.
        at = glm::mix(at, end, std::clamp(elapsed / kSlideSeconds, 0.0f, 1.0f));
        elapsed += world().time().deltaTime;
        co_await engine::nextFrame();
    }
    // The exact end is set after the loop, so rounding left by the blending does not build up over
    // many slides.
    group->transform().localPosition = end;
    destinationPoint = glm::vec3(0.0f);
}

std::string RateWindow::rateAddress() const {
    // Positions 1 to 3 go to the support mail, 4 and 5 to the store page.
    return currentPosition < 4 ? supportMailAddress() : storeAddress();
}

void RateWindow::updateRateButton() {
    // Hides the button when the current position has nowhere to lead, so a tap on it does not just
    // close the window.
    window_style::setShown(rateButton, !rateAddress().empty());
}

void RateWindow::Rate() {
    if (const std::string url = rateAddress(); !url.empty()) engine::openUrl(url);
    Hide();
}

// ---------------------------------------------------------------- templates

namespace {

void buildRateGameWindow(GameObject& root) {
    using namespace window_style;
    auto& c = root.addComponent<RateGameController>();
    engine::Ref<RateGameController> self = &c;
    // Wraps a call on the controller as a button action. The Ref is checked at each press, so an
    // action that outlives the controller does nothing.
    auto act = [self](auto fn) {
        return [self, fn] {
            if (RateGameController* w = self.get()) fn(*w);
        };
    };
    // Switches an element off and hands back its object, so a block can be stored and hidden in
    // one expression until its stage comes.
    auto hidden = [](ui::El e) {
        e.active(false);
        return &e.object();
    };

    ui::El panel = rootPanel(root, 1240, 1600);
    c.closeButton = hidden(window_style::titleBar(panel, label(panel, "Title", text("rate_title"), 72),
                                                  act([](RateGameController& w) { w.Hide(); }))
                               .close);

    // The question: five stars and yes or no.
    ui::El question = ui::panel(panel, "Question");
    question.stretch(60, 230, 60, 300);
    c.fiveStarsBlock = &question.object();
    ui::El stars = ui::hstack(question, "Stars", 20);
    stars.anchors({0, 0.5f}, {1, 0.5f})
        .pivot({0.5f, 0})
        .size(0, 200)
        .pos(0, 40)
        .childAlign(TextAnchor::MiddleCenter);
    stars.expand(false, false);
    for (int i = 1; i <= 5; ++i)
        ui::image(stars, "Star" + std::to_string(i), "Ui/Rate/Star")
            .preferred(180, 180)
            .preserveAspect()
            .raycast(false);
    paragraph(question, "Text", text("rate_question"), 60, TextAnchor::UpperCenter)
        .anchors({0, 0.5f}, {1, 0.5f})
        .pivot({0.5f, 1})
        .size(0, 260)
        .pos(0, -20);

    // What to improve: the heading, the answers and the free text.
    ui::El improve = paragraph(panel, "Improve", text("rate_improve"), 60, TextAnchor::MiddleCenter);
    improve.anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).size(-120, 160).pos(0, -200);
    c.improveBlock = hidden(improve);
    ui::El answers = ui::vstack(panel, "Answers", 20);
    // With four answers the rows take 4 * 130 + 3 * 20 = 580, from 390 to 970 below the panel's
    // top. The input block begins at 1600 - 280 - 300 = 1020, so a fifth row, ending at 1120,
    // would run into it.
    answers.anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).size(-120, 0).pos(0, -390);
    answers.fit(engine::ContentSizeFitter::FitMode::Unconstrained,
                engine::ContentSizeFitter::FitMode::PreferredSize);
    auto& group = answers.get<engine::ToggleGroup>();
    LocalizationManager* l = G::O ? G::O->L10n.get() : nullptr;
    // Until the localization has started the row count cannot be relied on, so four rows are
    // built, enough to include the free text answer.
    const int count = l && l->started() ? l->GetRowsNumber<L10nTypes::RateGameAnswers>() : 4;
    for (int i = 0; i < count; ++i) {
        const int option = i + 1;
        ui::El row = ui::image(answers, "Answer" + std::to_string(option), "", kRow);
        row.preferred(-1, 130);
        auto& toggle = row.get<engine::Toggle>();
        toggle.setGroup(&group);
        // An empty box; its mark shows while the answer is chosen.
        ui::El check = ui::image(row, "Check", "", kLocked);
        check.anchor({0, 0.5f}).pivot({0, 0.5f}).size(70, 70).pos(30, 0).raycast(false);
        ui::El mark = ui::image(check, "Mark", "Ui/Icons/Confirm");
        mark.stretch(4, 4, 4, 4).preserveAspect().raycast(false);
        toggle.graphic = mark.object().getComponent<engine::Graphic>();
        toggle.onValueChanged.add([self, option](bool on) {
            // Only the toggle being switched on reports. A toggle switched off would otherwise
            // overwrite currentOption with the answer just left.
            if (RateGameController* w = self.get(); w && on) w->OnOptionClick(option);
        });
        c.togglesList.emplace_back(&toggle);
        // Labels are added in option order because start finds the text for each by its index.
        c.togglesText.emplace_back(&label(row, "Label", "", 52, TextAnchor::MiddleLeft)
                                        .stretch(130, 0, 30, 0)
                                        .autoSize(26, 52)
                                        .object());
    }
    c.togglesBlock = hidden(answers);

    ui::El input = ui::image(panel, "Input", "", kRow);
    input.anchors({0, 0}, {1, 0}).pivot({0.5f, 0}).size(-120, 300).pos(0, 280);
    auto& field = input.get<engine::InputField>();
    field.characterLimit = RateGameController::kMaxFeedbackLength;
    field.lineType = engine::InputField::LineType::MultiLine;
    ui::El typed = paragraph(input, "Text", "", 46);
    typed.stretch(30, 20, 30, 20).autoSize(46, 46);
    // What the player types is shown as typed, never read as markup.
    typed.get<engine::Text>().richText = false;
    field.textComponent = &typed.get<engine::Text>();
    ui::El placeholder = paragraph(input, "Placeholder", text("rate_placeholder"), 46);
    placeholder.stretch(30, 20, 30, 20);
    placeholder.get<engine::Text>().color = kDim;
    field.placeholder = placeholder.object().getComponent<engine::Graphic>();
    c.inputField = &field;
    c.inputBlock = hidden(input);

    ui::El thanks = paragraph(panel, "Thanks", text("rate_thanks"), 70, TextAnchor::MiddleCenter);
    thanks.stretch(60, 250, 60, 300);
    c.thanksBlock = hidden(thanks);

    auto bottom = [&](const std::string& name, const std::string& caption, engine::Rgba colour, float x,
                      float width, std::function<void()> action) {
        ui::El b = captionButton(panel, name, caption, colour, std::move(action));
        b.anchor({0.5f, 0}).pivot({0.5f, 0}).size(width, 160).pos(x, 80);
        return b;
    };
    // No and yes stand side by side: 480 wide and centred at -280 and 280, they leave a gap of 80.
    // Send and OK share the middle place, so only one of them may be shown at a time.
    c.noButton =
        &bottom("NoButton", text("no"), kLocked, -280, 480, act([](RateGameController& w) { w.OnNoClick(); }))
             .object();
    c.yesButton =
        &bottom("YesButton", text("yes"), kBuy, 280, 480, act([](RateGameController& w) { w.OnYesClick(); }))
             .object();
    c.sendButton = hidden(bottom("SendButton", text("send"), kButton, 0, 700,
                                 act([](RateGameController& w) { w.OnSendClick(); })));
    c.okButton =
        hidden(bottom("OkButton", text("ok"), kBuy, 0, 700, act([](RateGameController& w) { w.Hide(); })));
}

void buildRateWindow(GameObject& root) {
    using namespace window_style;
    auto& w = root.addComponent<RateWindow>();
    engine::Ref<RateWindow> self = &w;
    auto act = [self](auto fn) {
        return [self, fn] {
            if (RateWindow* r = self.get()) fn(*r);
        };
    };

    ui::El panel = rootPanel(root, 1240, 1150);
    window_style::titleBar(panel, label(panel, "Title", text("rate_stars_title"), 72),
                           act([](RateWindow& r) { r.Hide(); }));

    // One position is shown at a time through the window; the strip slides a step per position.
    ui::El view = ui::panel(panel, "Slider");
    // The view is exactly one step wide and clips the rest of the strip. Changing kStep alters the
    // view, the panels and the slide distance together.
    view.anchor({0.5f, 0.5f}).size(RateWindow::kStep, 420).pos(0, 60).rectMask();
    ui::El strip = ui::panel(view, "Positions");
    // The left pivot makes x = 0 show position 1. Position p lies at 825 * (p - 1), so the strip
    // must stand at minus that value to show it.
    strip.anchor({0, 0.5f}).pivot({0, 0.5f}).size(RateWindow::kStep * 5, 420).pos(0, 0);
    for (int p = 1; p <= 5; ++p) {
        ui::El position = ui::panel(strip, "Position" + std::to_string(p));
        position.anchor({0, 0.5f})
            .pivot({0, 0.5f})
            .size(RateWindow::kStep, 420)
            .pos(RateWindow::kStep * (p - 1), 0);
        ui::El row = ui::hstack(position, "Stars", 10);
        row.stretch(20, 40, 20, 120).childAlign(TextAnchor::MiddleCenter).expand(false, false);
        // Position p has p full stars and 5 - p empty ones. Five of 145 with four gaps of 10 take
        // 765, within the 785 left by the side margins.
        for (int i = 1; i <= 5; ++i)
            ui::image(row, "Star" + std::to_string(i), i <= p ? "Ui/Rate/Star" : "Ui/Rate/StarEmpty")
                .preferred(145, 145)
                .preserveAspect()
                .raycast(false);
        label(position, "Caption", text("rate_stars_" + std::to_string(p)), 56)
            .autoSize(28, 56)
            .anchors({0, 0}, {1, 0})
            .pivot({0.5f, 0})
            .size(0, 100)
            .pos(0, 10);
    }
    w.sliderGroup = &strip.object();

    auto arrow = [&](const std::string& name, const std::string& word, float x, bool mirrored) {
        // Both arrows use the same picture, mirrored for the left one. The word must be exactly
        // "left" to lower the rating, since MoveSlider takes anything else as right.
        ui::El b = actionButton(panel, name, "Ui/Encyclopedia/Chevron",
                                act([word](RateWindow& r) { r.MoveSlider(word); }));
        b.anchor({0.5f, 0.5f}).size(110, 150).pos(x, 60).preserveAspect().mirror(mirrored);
        // Each tap is a step, however quick.
        b.get<ButtonAdvanced>().instantRepeat = true;
    };
    arrow("LeftArrow", "left", -(RateWindow::kStep / 2 + 80), true);
    arrow("RightArrow", "right", RateWindow::kStep / 2 + 80, false);

    ui::El rate =
        captionButton(panel, "RateButton", text("rate_button"), kBuy, act([](RateWindow& r) { r.Rate(); }));
    rate.anchor({0.5f, 0}).pivot({0.5f, 0}).size(700, 160).pos(0, 80);
    w.rateButton = &rate.object();
}

} // namespace

void registerRateTemplates(engine::World& world, const std::string& rateGameName,
                           const std::string& rateName) {
    // A name already registered is left alone, so calling this again for the same world is
    // harmless.
    if (!world.hasTemplate(rateGameName)) world.registerTemplate(rateGameName, buildRateGameWindow);
    if (!world.hasTemplate(rateName)) world.registerTemplate(rateName, buildRateWindow);
}
