#pragma once

#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "game/gui/popup_controller.hpp"

#include <string>

// The settings: the sound and music switches ("sound_mode"), the version line, the progress reset
// of the current factory (after a confirmation) and the outside links. A link without an address
// is hidden.
class SettingsWindow : public PopupController {
public:
    // The on and off states of the two switches: tapping the one shown turns the switch over.
    engine::Ref<engine::GameObject> soundOn;
    engine::Ref<engine::GameObject> soundOff;
    engine::Ref<engine::GameObject> musicOn;
    engine::Ref<engine::GameObject> musicOff;
    engine::Ref<engine::GameObject> versionInfo;
    engine::Ref<engine::GameObject> websiteButton;
    engine::Ref<engine::GameObject> supportButton;

    void InitAudioVisual();
    void UpdateVersionInfo();
    void SoundOnOff(bool enabled);
    void MusicOnOff(bool enabled);
    // Asks first; yes runs ResetUserData.
    void AskResetUserData();
    // Loads "Rebirth", the current factory's progress reset.
    void ResetUserData();
    void GoToWebsite();
    void Support();
    void PrivacyPolicy();

    // The addresses the links open; empty when the game has none.
    static std::string websiteAddress();
    static std::string supportAddress();
    // The privacy page of the current language, shipped with the game.
    static std::string privacyPolicyAddress();

protected:
    void start() override;

private:
    void storeSoundMode(int mode);
};

void registerSettingsTemplate(engine::World& world, const std::string& name);
