// The settings, rating and tutorial popups, opened through the popup manager.
#include "gui_fixture.hpp"

#include "engine/audio/audio_service.hpp"
#include "engine/audio/recording_audio.hpp"
#include "engine/platform/app_version.hpp"
#include "engine/platform/open_url.hpp"
#include "engine/platform/paths.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/scene_loader.hpp"
#include "game/core/settings.hpp"
#include "game/core/simple_audio_manager.hpp"
#include "game/gui/bonus_windows.hpp"
#include "game/gui/rate_windows.hpp"
#include "game/gui/settings_window.hpp"
#include "game/gui/tutorial_controller.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>

using namespace gui_test;

namespace {

// The popups with the game's texts (English), a sound manager, a scene loader and a recorder of the
// addresses opened.
class WindowsTest : public GuiFixture {
protected:
    // The recording audio and the opener are in place before a test calls startUi, so no sound
    // device or browser is needed.
    void SetUp() override {
        GuiFixture::SetUp();
        engine::setAudio(std::make_unique<engine::RecordingAudio>());
        engine::setUrlOpener([this](const std::string& url) { opened.push_back(url); });
    }
    void TearDown() override {
        // The opener captures this fixture, so it is removed before anything is torn down. The
        // audio goes last and is therefore still there while the base class takes the world apart.
        engine::setUrlOpener(nullptr);
        GuiFixture::TearDown();
        engine::setAudio(nullptr);
    }

    // Runs while startUi builds the global object. The language is read here, so a test that wants
    // another one must set it before startUi; a later change has no effect on the texts.
    void onGlobalBuilt() override {
        auto& l10n = globalObject->addComponent<LocalizationManager>();
        l10n.supportedLanguages = {Language::English, Language::Russian};
        l10n.useDefaultLanguage = true;
        l10n.defaultLanguage = language;
        // The supported and default languages are set before the database is opened.
        l10n.openDatabase();
        global->L10n = l10n;
        audio = &globalObject->addComponent<SimpleAudioManager>();
        global->SimpleAudioManager = audio;
        loader = &globalObject->addComponent<SceneLoader>();
        global->SceneLoader = loader;
        // Requests are recorded instead of sent, which lets a test read the forms and answer them
        // itself.
        global->HTTPClient = &globalObject->addComponent<player_test::RecordingHttp>();
    }

    // The posts to the feedback script (the account sync posts too).
    std::vector<player_test::SentRequest> feedbackPosts() const {
        std::vector<player_test::SentRequest> out;
        // The cast relies on onGlobalBuilt having installed a RecordingHttp, so this works only
        // after startUi. The matching requests are returned as copies.
        for (const auto& r : static_cast<player_test::RecordingHttp&>(*global->HTTPClient).sent)
            if (r.method == "feedback") out.push_back(r);
        return out;
    }

    // The window an opener of the popup manager opened, after its first frame.
    template <class T> T& open(const std::function<void(PopupGUI&)>& opener) {
        opener(*popups);
        // Only the centre layout is searched. A popup on the top layout, such as the reset
        // question, has to be looked up by the test itself.
        auto* w = dynamic_cast<T*>(lastWindow(popups->layoutCenter));
        // A fatal gtest assertion needs a function returning void, so a wrong window is reported
        // with an exception, which ends the test before a null pointer is used.
        if (!w) throw std::runtime_error("the opener opened no such window");
        world->tick();
        return *w;
    }

    // A wrong path is recorded as a failure and the window's own object is returned, so the test
    // can go on without dereferencing null.
    engine::GameObject& child(PopupController& w, const std::string& path) {
        engine::GameObject* o = w.gameObject().findChild(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? *o : w.gameObject();
    }

    Language language = Language::English;
    std::vector<std::string> opened;
    SimpleAudioManager* audio = nullptr;
    SceneLoader* loader = nullptr;
};

// ---------------------------------------------------------------- settings

TEST_F(WindowsTest, TheSwitchesStoreTheSoundModeAndTurnTheAudioAtOnce) {
    startUi();
    // The mode packs both switches into one number: 1 is both off, 2 sound only, 3 both on and 4
    // music only.
    setVar("sound_mode", 3);
    auto& w = open<SettingsWindow>(&PopupGUI::ShowSettings);
    struct Case {
        const char* tap;
        int mode;
        // The state expected after the tap. The tapped object is named after the state it shows,
        // so tapping SoundOn turns the sound off: 3 becomes 4, MusicOn then gives 1, and SoundOff
        // brings the sound back as 2.
        bool sound, music;
    };
    // Sound off with music on, then music off, then sound on.
    for (const Case& c :
         {Case{"Rows/Sound/SoundOn", 4, false, true}, Case{"Rows/Music/MusicOn", 1, false, false},
          Case{"Rows/Sound/SoundOff", 2, true, false}}) {
        SCOPED_TRACE(c.tap);
        tapAndWait(child(w, c.tap));
        EXPECT_EQ(var("sound_mode"), c.mode);
        EXPECT_EQ(shown(w.soundOn), c.sound);
        EXPECT_EQ(shown(w.soundOff), !c.sound);
        EXPECT_EQ(shown(w.musicOn), c.music);
        EXPECT_EQ(shown(w.musicOff), !c.music);
        // The flags of the audio manager must follow in the same step as the stored mode, without
        // closing the window.
        EXPECT_EQ(audio->audioEnabled, c.sound);
        EXPECT_EQ(audio->musicEnabled, c.music);
        run(1.0); // the buttons' lock-out
    }
}

TEST_F(WindowsTest, TheWindowShowsTheStoredModeAndBothOnForAnUnsetOne) {
    startUi();
    struct Case {
        double mode;
        // 0 stands for a mode never stored and 9 for one outside the known range; both fall back
        // to sound and music on.
        bool sound, music;
    } cases[] = {{1, false, false}, {2, true, false}, {3, true, true},
                 {4, false, true},  {0, true, true},  {9, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        setVar("sound_mode", c.mode);
        auto& w = open<SettingsWindow>(&PopupGUI::ShowSettings);
        EXPECT_EQ(shown(w.soundOn), c.sound);
        EXPECT_EQ(shown(w.soundOff), !c.sound);
        EXPECT_EQ(shown(w.musicOn), c.music);
        EXPECT_EQ(shown(w.musicOff), !c.music);
        // The window needs about a second to go away. Waiting for it keeps the next pass from
        // picking up the old one.
        w.Hide();
        run(1.1);
    }
}

TEST_F(WindowsTest, TheVersionLineNamesTheBuildTheLanguageAndThePlayer) {
    startUi();
    player->id = 4711;
    auto& w = open<SettingsWindow>(&PopupGUI::ShowSettings);
    EXPECT_EQ(label(w.versionInfo), "ver. " + engine::applicationVersion() + " / English; user ID: 4711");
    // With an empty version the comparison above would still pass, since both sides use the same
    // function.
    EXPECT_FALSE(engine::applicationVersion().empty());
}

TEST_F(WindowsTest, TheResetAsksFirstAndNoLeavesTheFactoryAlone) {
    int rebirths = 0;
    world->scenes().registerScene("Rebirth", [&](engine::Scene&) { ++rebirths; });
    startUi();
    auto& w = open<SettingsWindow>(&PopupGUI::ShowSettings);
    tapAndWait(child(w, "Rows/ResetButton"));
    // The question opens on the top layout, above the settings window, which stays in the centre.
    auto* confirm = dynamic_cast<ResetConfirmPopup*>(lastWindow(popups->layoutTop));
    ASSERT_NE(confirm, nullptr) << "one tap never resets";
    world->tick();
    EXPECT_NE(label(confirm->message).find("Reset this factory?"), std::string::npos);
    tapAndWait(*confirm->gameObject().findChild("Window/Buttons/CancelButton"));
    // The wait gives a wrongly started scene change time to happen before the counter is read.
    run(1.5);
    EXPECT_EQ(rebirths, 0);
    EXPECT_EQ(childrenOf(popups->layoutCenter), 1) << "only the settings stay";

    tapAndWait(child(w, "Rows/ResetButton"));
    confirm = dynamic_cast<ResetConfirmPopup*>(lastWindow(popups->layoutTop));
    ASSERT_NE(confirm, nullptr);
    world->tick();
    confirm->Confirm();
    // Both calls come before the next frame, so the first must already mark the popup as closing;
    // otherwise the scene could be loaded twice.
    confirm->Confirm(); // a closing popup ignores its buttons
    run(3.0);
    EXPECT_EQ(rebirths, 1);
}

TEST_F(WindowsTest, ALinkWithoutAnAddressIsHiddenAndTheOthersOpenThroughTheOpener) {
    startUi();
    {
        auto& w = open<SettingsWindow>(&PopupGUI::ShowSettings);
        // No website or support address has been set yet, so these two buttons hide while the
        // privacy button, which needs no setting, remains.
        EXPECT_FALSE(shown(w.websiteButton));
        EXPECT_FALSE(shown(w.supportButton));
        tapAndWait(child(w, "Rows/PrivacyButton"));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], engine::dataFileUrl("privacy/privacy-policy.html"));
        EXPECT_TRUE(engine::isOpenableUrl(opened[0])) << "the page ships with the game";
        w.Hide();
        run(1.1);
    }
    // Forgetting the privacy page lets the final comparison cover exactly the two addresses opened
    // below.
    opened.clear();
    settings->websiteUrl = "https://cars.example.org/";
    settings->supportEmail = "help@cars.example.org";
    // A new window is opened after the settings change, and its buttons are expected to reflect
    // the new addresses.
    auto& w = open<SettingsWindow>(&PopupGUI::ShowSettings);
    ASSERT_TRUE(shown(w.websiteButton));
    ASSERT_TRUE(shown(w.supportButton));
    w.GoToWebsite();
    w.Support();
    // The website is passed on as stored, while the support address gets a mailto: prefix.
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://cars.example.org/", "mailto:help@cars.example.org"}));
}

TEST_F(WindowsTest, RussianGetsItsOwnPrivacyPageAndVersionLine) {
    // This has to come before startUi, where the localization takes its default language.
    language = Language::Russian;
    startUi();
    EXPECT_EQ(SettingsWindow::privacyPolicyAddress(), engine::dataFileUrl("privacy/privacy-policy-ru.html"));
    EXPECT_TRUE(engine::isOpenableUrl(SettingsWindow::privacyPolicyAddress()));
    auto& w = open<SettingsWindow>(&PopupGUI::ShowSettings);
    EXPECT_NE(label(w.versionInfo).find(" / Russian; user ID: "), std::string::npos);
}

// ---------------------------------------------------------------- the rating question

TEST_F(WindowsTest, YesOpensTheStoreWhenThereIsOneAndThanks) {
    // The first pass has no store address and the second has one. The thanks must appear in both;
    // only the opened address differs.
    for (const std::string store : {"", "https://store.example.org/carfactory"}) {
        SCOPED_TRACE(store);
        opened.clear();
        // The interface is built in the first pass and kept for the second.
        if (!global) startUi();
        settings->storeUrl = store;
        popups->ShowRateGamePopup(2);
        auto* c = dynamic_cast<RateGameController*>(lastWindow(popups->layoutCenter));
        ASSERT_NE(c, nullptr);
        world->tick();
        // The number given to the popup manager arrives unchanged in the controller.
        EXPECT_EQ(c->iOSRateWinType, 2);
        tapAndWait(*c->yesButton);
        EXPECT_EQ(opened, store.empty() ? std::vector<std::string>{} : std::vector<std::string>{store});
        EXPECT_TRUE(shown(c->thanksBlock));
        EXPECT_TRUE(shown(c->okButton));
        EXPECT_TRUE(shown(c->closeButton));
        EXPECT_FALSE(shown(c->yesButton));
        EXPECT_FALSE(shown(c->fiveStarsBlock));
        // A yes is answered without a feedback post; only the form behind the no button sends one.
        EXPECT_TRUE(feedbackPosts().empty());
        c->Hide();
        run(1.1);
    }
}

TEST_F(WindowsTest, NoAsksWhatToImproveAndSendPostsTheFormInOrderWhateverTheAnswer) {
    startUi();
    player->id = 31;
    popups->ShowRateGamePopup(1);
    auto* c = dynamic_cast<RateGameController*>(lastWindow(popups->layoutCenter));
    ASSERT_NE(c, nullptr);
    world->tick();
    ASSERT_EQ(c->togglesText.size(), 4u);
    EXPECT_FALSE(label(c->togglesText[0]).empty()) << "the answers come from the localization";

    tapAndWait(*c->noButton);
    EXPECT_TRUE(shown(c->togglesBlock));
    EXPECT_TRUE(shown(c->improveBlock));
    EXPECT_TRUE(shown(c->sendButton));
    EXPECT_FALSE(shown(c->inputBlock));
    // The fourth answer is the one with a free text, so choosing it reveals the input field.
    c->togglesList[3]->setIsOn(true);
    EXPECT_TRUE(shown(c->inputBlock));
    c->inputField->setText("More colours & cars=fast");
    // Choosing another answer hides the field again but does not clear what was typed, and the
    // post below still carries it.
    c->togglesList[1]->setIsOn(true);
    EXPECT_FALSE(shown(c->inputBlock));

    tapAndWait(*c->sendButton);
    const auto posts = feedbackPosts();
    ASSERT_EQ(posts.size(), 1u);
    const auto& sent = posts[0];
    // The fields are compared as an ordered list, so their sequence counts as well as their
    // values. The option is the index of the chosen toggle plus one, here 1 + 1 = 2, and the text
    // keeps its & and = because the form holds it unencoded.
    EXPECT_EQ(sent.form.fields(), (std::vector<std::pair<std::string, std::string>>{
                                      {"game_version", engine::applicationVersion()},
                                      {"feedback_text", "More colours & cars=fast"},
                                      {"player_id", "31"},
                                      {"option", "2"}}));
    EXPECT_TRUE(shown(c->thanksBlock));
    EXPECT_FALSE(shown(c->togglesBlock));
    EXPECT_FALSE(shown(c->sendButton));
    // A failed reply changes nothing on the window.
    sent.listener(HTTPClient::ResponseData{});
    EXPECT_TRUE(shown(c->thanksBlock));
}

TEST_F(WindowsTest, TheFeedbackTextIsCutAtAThousandCharacters) {
    startUi();
    popups->ShowRateGamePopup(1);
    auto* c = dynamic_cast<RateGameController*>(lastWindow(popups->layoutCenter));
    ASSERT_NE(c, nullptr);
    std::string text;
    for (int i = 0; i < 1200; ++i)
        text += "ж"; // two bytes each: the cut counts characters
    c->inputField->setTextWithoutNotify(text);
    // The form is built without being sent, so the cut can be checked on its own.
    const HTTPClient::RequestData form = c->feedbackForm();
    const std::string* sent = form.find("feedback_text");
    ASSERT_NE(sent, nullptr);
    // The input is 1200 characters in 2400 bytes, and the first 1000 characters take 2000 bytes. A
    // cut that counted bytes would leave only 500 letters.
    EXPECT_EQ(*sent, text.substr(0, 2000));
}

// ---------------------------------------------------------------- the star slider

class RateWindowTest : public WindowsTest {
protected:
    RateWindow& openSlider() {
        auto& w = open<RateWindow>(&PopupGUI::ShowRate);
        run(0.6); // the opening slide to position 5
        return w;
    }
    // The group moves left as the rating rises: at position p it rests at -(p - 1) * kStep, which
    // is -4 steps for 5 and 0 for 1.
    float x(RateWindow& w) { return w.sliderGroup->transform().localPosition.x; }
};

TEST_F(RateWindowTest, OpensAtFiveAndTwoQuickTapsLandTwoStepsAway) {
    startUi();
    auto& w = openSlider();
    EXPECT_EQ(w.currentPosition, 5);
    EXPECT_FLOAT_EQ(x(w), -4 * RateWindow::kStep);
    w.MoveSlider("right");
    EXPECT_EQ(w.currentPosition, 5) << "5 ignores a step up";
    w.MoveSlider("left");
    run(0.1);
    w.MoveSlider("left");
    run(0.1);
    // The second tap arrives 0.1 s into the slide from -4 to -3 steps. The running slide first
    // jumps to its end at -3 and the new one starts from there, so the group is already past -3
    // now and comes to rest exactly at -2.
    EXPECT_GT(x(w), -3 * RateWindow::kStep) << "the first slide was completed before the second";
    run(0.5);
    EXPECT_EQ(w.currentPosition, 3);
    EXPECT_FLOAT_EQ(x(w), -2 * RateWindow::kStep);
    // The stored destination is back at zero once no slide is running.
    EXPECT_FLOAT_EQ(glm::length(w.destinationPoint), 0.0f);
    // Starting from 3, the first two calls lead to 2 and 1 and the third has nowhere to go.
    w.MoveSlider("left");
    w.MoveSlider("left");
    w.MoveSlider("left");
    run(0.6);
    EXPECT_EQ(w.currentPosition, 1) << "1 ignores a step down";
    EXPECT_FLOAT_EQ(x(w), 0.0f);
}

TEST_F(RateWindowTest, LowRatingsGoToTheSupportMailAndHighOnesToTheStore) {
    startUi();
    settings->supportEmail = "help@cars.example.org";
    settings->storeUrl = "https://store.example.org/carfactory";
    struct Case {
        int position;
        // 3 and 4 sit on either side of the border: 3 is the highest rating that goes to the
        // support mail and 4 the lowest that goes to the store.
        std::string address;
    } cases[] = {{3, "mailto:help@cars.example.org"}, {4, "https://store.example.org/carfactory"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        opened.clear();
        auto& w = openSlider();
        // The steps follow one another without a pause, since each call completes the slide before
        // it: two calls lead from 5 to 3, one from 5 to 4.
        for (int p = 5; p > c.position; --p)
            w.MoveSlider("left");
        run(0.6);
        ASSERT_EQ(w.currentPosition, c.position);
        EXPECT_EQ(w.rateAddress(), c.address);
        w.Rate();
        EXPECT_EQ(opened, std::vector<std::string>{c.address});
        // Rating also closes the window, and the wait after it clears the layout for the next
        // case.
        EXPECT_TRUE(w.isClosing());
        run(1.1);
    }
}

TEST_F(RateWindowTest, WithoutAStoreTheRateButtonHidesForHighRatings) {
    startUi();
    settings->supportEmail = "help@cars.example.org";
    auto& w = openSlider();
    // Position 5 leads to the store, and no store address is set, so there is nothing the button
    // could open.
    EXPECT_FALSE(shown(w.rateButton));
    w.MoveSlider("left");
    w.MoveSlider("left");
    // Two steps down reach 3, where the support address applies. The button returns with the
    // position itself, without waiting for the slide to end.
    EXPECT_TRUE(shown(w.rateButton));
}

// ---------------------------------------------------------------- the tutorial

class TutorialTest : public WindowsTest {
protected:
    // The floor's ten in-scene markers, all hidden.
    void addMarkers() {
        // The controller gets the markers in its steps list, and the fixture keeps its own
        // pointers in the same order, so an index means the same marker in both.
        auto& host = world->createObject("Tutorial");
        auto& t = host.addComponent<TutorialGameplayController>();
        for (int i = 0; i < 10; ++i) {
            auto& m = world->createObject("Step " + std::to_string(i));
            m.setActive(false);
            t.steps.emplace_back(&m);
            markers.push_back(&m);
        }
    }
    // The result holds the zero-based indices of the active markers in ascending order.
    std::vector<int> shownMarkers() const {
        std::vector<int> out;
        for (std::size_t i = 0; i < markers.size(); ++i)
            if (markers[i]->activeSelf()) out.push_back(static_cast<int>(i));
        return out;
    }
    TutorialController* page(int step) {
        popups->ShowTutorial(step);
        auto* t = dynamic_cast<TutorialController*>(lastWindow(popups->layoutCenter));
        // The first frame runs only if a tutorial page opened; otherwise the caller receives null
        // and has to assert on it.
        if (t) world->tick();
        return t;
    }
    // The objects belong to the world; these pointers only observe them.
    std::vector<engine::GameObject*> markers;
};

TEST_F(TutorialTest, APageShowsItsPictureCounterAndTextAndKeepsTheHighestPageShown) {
    startUi();
    // The limit is deliberately lower than the page opened later. The counter then reads 5/3,
    // which shows that the total comes from this variable and that the page number is not clamped
    // to it.
    global->Variables->maxTutorialSteps = 3;
    setVar("tutorial_last", 4);
    TutorialController* t = page(2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(var("tutorial_last"), 4) << "an earlier page keeps the highest";
    t->Hide();
    run(1.1);

    t = page(5);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(label(t->stepText), "STEP <color=#A1F7FF><b>5/3</b></color>");
    EXPECT_EQ(label(t->tutorialText), global->L10n->GetText("Help_text_5"));
    EXPECT_FALSE(label(t->encyclopediaButtonLabel).empty());
    for (int p = 0; p < static_cast<int>(t->tutorialSteps.size()); ++p)
        if (t->tutorialSteps[p]) {
            EXPECT_EQ(t->tutorialSteps[p]->activeSelf(), p == 5) << p;
        }
    EXPECT_EQ(var("tutorial_last"), 5);
}

TEST_F(TutorialTest, ClosingAPageShowsItsMarkerOrLeadsOnToTheNextPage) {
    struct Case {
        int page;
        std::vector<int> markers;
        // The marker list holds zero-based indices, while tutorialInGameStep counts from 1:
        // closing page 2 shows marker 2 and stores step 3.
        int next; // the page shown after closing, 0 when the popup closes
    } cases[] = {{1, {0}, 0}, {2, {2}, 0}, {3, {5}, 0}, {4, {}, 0}, {14, {}, 13}, {10, {}, 12}};
    startUi();
    addMarkers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // All cases share one world, so the marker left by the previous case is hidden first.
        TutorialGameplayController::HideSteps();
        // Pages 10 and 14 have no text of their own in the game: they stand on the page they lead to.
        TutorialController* t = page(c.next ? c.next : c.page);
        ASSERT_NE(t, nullptr);
        // Sets the page whose closing is under test, whatever page the popup was opened on.
        t->currentStep = c.page;
        tapAndWait(*t->gameObject().findChild("CloseButton"));
        EXPECT_EQ(shownMarkers(), c.markers);
        if (!c.markers.empty()) {
            EXPECT_EQ(TutorialGameplayController::tutorialInGameStep, c.markers[0] + 1);
        }
        // Leading on reuses the same popup with a new currentStep, so it stays open and the test
        // has to hide it itself. The other pages close it.
        EXPECT_EQ(t->isClosing(), c.next == 0);
        if (c.next != 0) {
            EXPECT_EQ(t->currentStep, c.next);
            t->Hide();
        }
        run(1.1);
    }
}

TEST_F(TutorialTest, TheEncyclopediaOpensInPlaceOfThePageAndClosesBackToIt) {
    startUi();
    TutorialController* t = page(1);
    ASSERT_NE(t, nullptr);
    tapAndWait(*t->gameObject().findChild("Page/EncyclopediaButton"));
    world->tick();
    engine::GameObject* encyclopedia = t->gameObject().findChild("Encyclopedia");
    ASSERT_NE(encyclopedia, nullptr);
    EXPECT_FALSE(t->tutorialView->activeSelf());
    EXPECT_FALSE(t->closeButton->activeSelf()) << "the page's button does not show over the encyclopedia";
    // Called directly because the button is hidden at this point; the refusal must sit in the
    // action as well.
    t->CloseAction();
    EXPECT_FALSE(t->isClosing()) << "the page cannot close while the encyclopedia covers it";

    tap(*encyclopedia->findChild("Header/Close"));
    run(0.1);
    EXPECT_TRUE(t->tutorialView->activeSelf());
    EXPECT_TRUE(t->closeButton->activeSelf());
    // Closing removes the encyclopedia object rather than hiding it, and brings back the page and
    // its button.
    EXPECT_EQ(t->gameObject().findChild("Encyclopedia"), nullptr);
}

TEST_F(TutorialTest, AClosingPageIgnoresItsButtons) {
    startUi();
    addMarkers();
    TutorialController* t = page(1);
    ASSERT_NE(t, nullptr);
    // Skipping starts the closing without showing a marker. A CloseAction on page 1 would normally
    // show marker 0, so an empty marker list proves that the call after it was ignored.
    t->SkipAction();
    ASSERT_TRUE(t->isClosing());
    t->CloseAction();
    t->ShowEncyclopedia();
    EXPECT_TRUE(shownMarkers().empty());
    EXPECT_TRUE(t->tutorialView->activeSelf()) << "no encyclopedia over a closing page";
}

} // namespace
