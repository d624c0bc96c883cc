/*
 * Shows the sound and music switches, the links, the version line and the progress reset. The
 * template builds both switches as on and binds the buttons; start then corrects the switches from
 * the stored sound mode, fills in the version line and hides the website and support links that
 * have no address. Afterwards the visible half of each switch is the window's only record of its
 * state, and a change to one switch reads the other to work out the single mode number saved in
 * Metrics. Links go through address functions that return an empty string when there is nothing to
 * open.
 */
#include "game/gui/settings_window.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/app_version.hpp"
#include "engine/platform/open_url.hpp"
#include "engine/ui/builder.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/global.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/settings.hpp"
#include "game/core/simple_audio_manager.hpp"
#include "game/gui/bonus_windows.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/gui/window_style.hpp"
#include "game/player/factory_switch.hpp"
#include "game/player/player_data.hpp"

#include <cmath>

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;

namespace {

// A missing object counts as not shown, so a switch that was never built reads as off.
bool shown(const engine::Ref<GameObject>& o) {
    return o && o->activeSelf();
}

SimpleAudioManager* audio() {
    return G::O ? G::O->SimpleAudioManager.get() : nullptr;
}

const Settings* settings() {
    return G::O ? G::O->Settings.get() : nullptr;
}

// English is the fallback while there is no localization manager.
Language currentLanguage() {
    LocalizationManager* l = G::O ? G::O->L10n.get() : nullptr;
    return l ? l->lang() : Language::English;
}

} // namespace

void SettingsWindow::start() {
    InitAudioVisual();
    UpdateVersionInfo();
    window_style::setShown(websiteButton, !websiteAddress().empty());
    window_style::setShown(supportButton, !supportAddress().empty());
}

// Sets only the look of the switches from the saved mode; the audio manager is not called. Each
// early return leaves both switches on, as built.
void SettingsWindow::InitAudioVisual() {
    if (!G::O || !G::O->Metrics) return;
    int mode = 0;
    try {
        const double stored = G::O->Metrics->GetVariable("sound_mode").number;
        // The range is checked before the cast because converting a NaN or a double too large for
        // int is undefined behaviour. Such values become 0, which the test below rejects; a
        // fraction is cut, so 2.7 reads as 2.
        mode = std::isfinite(stored) && std::fabs(stored) < 100.0 ? static_cast<int>(stored) : 0;
    } catch (const std::exception& e) {
        engine::logWarning("SettingsWindow: sound_mode unreadable: {}", e.what());
        return;
    }
    if (mode < 1 || mode > 4) return; // the template shows both on, as the audio plays them
    // One number holds both switches: 1 is both off, 2 sound only, 3 both on and 4 music only.
    // SoundOnOff and MusicOnOff write the same coding, so the three must change together.
    const bool sound = mode == 2 || mode == 3;
    const bool music = mode == 3 || mode == 4;
    window_style::setShown(soundOn, sound);
    window_style::setShown(soundOff, !sound);
    window_style::setShown(musicOn, music);
    window_style::setShown(musicOff, !music);
}

void SettingsWindow::UpdateVersionInfo() {
    const PlayerData* player = G::playerData();
    // The user ID reads 0 when there is no player data.
    setLabel(versionInfo.get(), "ver. " + engine::applicationVersion() + " / " +
                                    languageName(currentLanguage()) +
                                    "; user ID: " + std::to_string(player ? player->id : 0));
}

void SettingsWindow::storeSoundMode(int mode) {
    // Without Metrics the choice still applies to the audio and the switches but is not saved.
    if (G::O && G::O->Metrics) G::O->Metrics->SetVariable<int>("sound_mode", mode);
}

// Applies the new state, redraws the switch and then saves the mode.
void SettingsWindow::SoundOnOff(bool enabled) {
    if (SimpleAudioManager* a = audio()) a->SetAudioOnOff(enabled);
    window_style::setShown(soundOn, enabled);
    window_style::setShown(soundOff, !enabled);
    const bool music = shown(musicOn);
    // The music half comes from what its switch shows. Turning sound off while music is on stores
    // 4; with music off as well it stores 1.
    storeSoundMode(enabled ? (music ? 3 : 2) : (music ? 4 : 1));
}

void SettingsWindow::MusicOnOff(bool enabled) {
    if (SimpleAudioManager* a = audio()) a->SetMusicOnOff(enabled);
    window_style::setShown(musicOn, enabled);
    window_style::setShown(musicOff, !enabled);
    const bool sound = shown(soundOn);
    // Mirrors SoundOnOff: turning music off while sound is on stores 2, and turning it on while
    // sound is off stores 4.
    storeSoundMode(enabled ? (sound ? 3 : 4) : (sound ? 2 : 1));
}

void SettingsWindow::AskResetUserData() {
    // A tap that lands while the window is closing must not open a confirmation over it.
    if (isClosing()) return;
    // The player may answer after this window is gone, so the callback checks a Ref before using
    // it.
    engine::Ref<SettingsWindow> self = this;
    showResetConfirm(window_style::text("reset_question"), [self] {
        if (SettingsWindow* w = self.get()) w->ResetUserData();
    });
}

// Runs only from the confirmation's callback. Nothing is cleared here; the method just loads the
// scene.
void SettingsWindow::ResetUserData() {
    loadSceneByName(world(), "Rebirth");
}

std::string SettingsWindow::websiteAddress() {
    const Settings* s = settings();
    return s ? s->websiteUrl : std::string();
}

std::string SettingsWindow::supportAddress() {
    const Settings* s = settings();
    // The prefix is left off an empty address, so that start can hide the button by testing the
    // result for emptiness.
    return s && !s->supportEmail.empty() ? "mailto:" + s->supportEmail : std::string();
}

std::string SettingsWindow::privacyPolicyAddress() {
    const Settings* s = settings();
    if (!s) return {};
    // Russian has its own page and the other languages share one. Both choices are members of the
    // settings, so the reference stays valid while they exist.
    const std::string& page =
        currentLanguage() == Language::Russian ? s->privacyPolicyPageRussian : s->privacyPolicyPage;
    // The setting names a data file, not a full address, so it has to be turned into a URL before
    // it can be opened.
    return page.empty() ? std::string() : engine::dataFileUrl(page);
}

void SettingsWindow::GoToWebsite() {
    if (const std::string url = websiteAddress(); !url.empty()) engine::openUrl(url);
}

void SettingsWindow::Support() {
    if (const std::string url = supportAddress(); !url.empty()) engine::openUrl(url);
}

void SettingsWindow::PrivacyPolicy() {
    // An empty address makes the tap do nothing.
    if (const std::string url = privacyPolicyAddress(); !url.empty()) engine::openUrl(url);
}

// ---------------------------------------------------------------- template

namespace {

// A row with its caption on the left and the on and off states of a switch on the right.
void switchRow(GameObject& column, const std::string& name, const std::string& caption,
               engine::Ref<GameObject>& on, engine::Ref<GameObject>& off, std::function<void()> turnOff,
               std::function<void()> turnOn) {
    using namespace window_style;
    ui::El row = ui::image(column, name, "", kRow);
    row.preferred(-1, 170).raycast(false);
    label(row, "Label", caption, 60, TextAnchor::MiddleLeft).stretch(50, 0, 420, 0).autoSize(30, 60);
    auto state = [&](const std::string& stateName, const std::string& text, engine::Rgba colour,
                     std::function<void()> action) {
        ui::El b = captionButton(row, stateName, text, colour, std::move(action));
        b.anchor({1, 0.5f}).pivot({1, 0.5f}).size(320, 130).pos(-25, 0);
        return &b.object();
    };
    // Each button shows the present state and does the opposite: tapping the "on" button turns the
    // switch off. The two lie in the same place, so exactly one should be active.
    on = state(name + "On", text("switch_on"), kBuy, std::move(turnOff));
    off = state(name + "Off", text("switch_off"), kLocked, std::move(turnOn));
    // Starting with "off" hidden gives the default of both switches on, which InitAudioVisual
    // keeps when no valid mode is stored.
    off->setActive(false);
}

void buildSettingsWindow(GameObject& root) {
    using namespace window_style;
    auto& window = root.addComponent<SettingsWindow>();
    engine::Ref<SettingsWindow> self = &window;
    // Each action checks that the window still exists before calling it.
    auto act = [self](auto fn) {
        return [self, fn] {
            if (SettingsWindow* w = self.get()) fn(*w);
        };
    };

    ui::El panel = rootPanel(root, 1240, 1560);
    window_style::titleBar(panel, label(panel, "Title", text("settings"), 72),
                           act([](SettingsWindow& w) { w.Hide(); }));

    ui::El column = ui::vstack(panel, "Rows", 30);
    // The bottom margin of 170 keeps the rows clear of the version line, which takes the space
    // from 50 to 140.
    column.stretch(60, 230, 60, 170);
    switchRow(column, "Sound", text("sound"), window.soundOn, window.soundOff,
              act([](SettingsWindow& w) { w.SoundOnOff(false); }),
              act([](SettingsWindow& w) { w.SoundOnOff(true); }));
    switchRow(column, "Music", text("music"), window.musicOn, window.musicOff,
              act([](SettingsWindow& w) { w.MusicOnOff(false); }),
              act([](SettingsWindow& w) { w.MusicOnOff(true); }));

    auto link = [&](const std::string& name, const std::string& caption, std::function<void()> action) {
        ui::El b = captionButton(column, name, caption, kButton, std::move(action));
        b.preferred(-1, 150);
        return &b.object();
    };
    // Kept in the window so that start can hide it when the settings give no address; the support
    // button is kept for the same reason.
    window.websiteButton =
        link("WebsiteButton", text("website"), act([](SettingsWindow& w) { w.GoToWebsite(); }));
    window.supportButton =
        link("SupportButton", text("support"), act([](SettingsWindow& w) { w.Support(); }));
    link("PrivacyButton", text("privacy_policy"), act([](SettingsWindow& w) { w.PrivacyPolicy(); }));
    ui::El spacer = ui::panel(column, "Spacer");
    spacer.preferred(-1, 40);
    captionButton(column, "ResetButton", text("settings_reset_progress"), kDanger,
                  act([](SettingsWindow& w) { w.AskResetUserData(); }))
        .preferred(-1, 150);

    ui::El version = label(panel, "VersionInfo", "", 40, TextAnchor::MiddleCenter, kDim);
    version.autoSize(20, 40);
    version.anchors({0, 0}, {1, 0}).pivot({0.5f, 0}).size(-120, 90).pos(0, 50);
    // The label is built empty and gets its text in UpdateVersionInfo, when the window starts.
    window.versionInfo = &version.object();
}

} // namespace

void registerSettingsTemplate(engine::World& world, const std::string& name) {
    // The first registration under a name stays, so a repeated call changes nothing.
    if (!world.hasTemplate(name)) world.registerTemplate(name, buildSettingsWindow);
}
