#pragma once

#include "gui_fixture.hpp"

#include "engine/audio/audio_service.hpp"
#include "engine/audio/recording_audio.hpp"
#include "engine/platform/paths.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/scene_loader.hpp"
#include "game/core/simple_audio_manager.hpp"
#include "game/gui/new_company.hpp"
#include "game/gui/newspaper_controller.hpp"
#include "game/gui/stats_window.hpp"

#include <memory>
#include <string>
#include <vector>

namespace gui_test {

// The factory interface with the game's own texts (English), the newspaper rows of the game's
// design, brand logos, and the sounds played on the recording back end.
class CompanyFixture : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        engine::Paths::setApplicationDataPathOverride(CF_DATA_OUT);
        auto recorder = std::make_unique<engine::RecordingAudio>();
        audio = recorder.get();
        for (const char* name : {"Newspaper", "JingleBells", "GoodNews", "Button"})
            audio->defineClip(name, 1.0);
        engine::setAudio(std::move(recorder));
        for (const auto& brand : dict().GetTableData<DictTypes::Trademarks>()) {
            brand->pic = "Brand_" + std::to_string(brand->id);
            dict().UpdateRowData(brand);
        }
        struct Paper {
            int id, year, type;
            const char* pic;
        };
        const Paper papers[] = {
            {1, 0, 1, "Founding"},        {2, 0, 2, "YearGood"},      {3, 0, 2, "YearBad"},
            {4, 0, 4, "FirstPart"},       {5, 0, 5, "FirstCar"},      {6, 0, 6, "IncomeRecord"},
            {7, 0, 3, "SteelUp"},         {8, 1, 3, "SteelUp"},       {14, 7, 3, "SteelDown"},
            {18, 0, 18, "ChallengeLost"}, {19, 0, 19, "ChallengeWon"}};
        for (const Paper& p : papers) {
            auto row = std::make_shared<DictTypes::Newspaper>();
            row->id = p.id;
            row->year = p.year;
            row->type = p.type;
            row->pic = p.pic;
            dict().AddRowData(row);
        }
    }
    void TearDown() override {
        GuiFixture::TearDown();
        engine::setAudio(nullptr);
        engine::Paths::setApplicationDataPathOverride("");
    }

    void onGlobalBuilt() override {
        auto& l10n = globalObject->addComponent<LocalizationManager>();
        l10n.supportedLanguages = {Language::English, Language::Russian};
        l10n.defaultLanguage = language;
        l10n.useDefaultLanguage = true;
        l10n.openDatabase();
        global->L10n = l10n;
        auto& sounds = globalObject->addComponent<SimpleAudioManager>();
        // Its clips are known when it is created: these are linked to the ones the device has.
        for (const char* name : {"Newspaper", "JingleBells", "GoodNews", "Button"})
            sounds.clipLinks.emplace(name, AudioClip{name, {}});
        global->SimpleAudioManager = sounds;
        // Made here, before the factory is chosen: it makes the stored "factory_id" current.
        global->SceneLoader = &globalObject->addComponent<SceneLoader>();
    }

    // The one-shots played so far, by clip name.
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        const std::string prefix = "playOneShot ";
        for (const auto& e : audio->events())
            if (e.text.rfind(prefix, 0) == 0) {
                std::string clip = e.text.substr(prefix.size());
                clip = clip.substr(0, clip.find(' '));
                if (clip != "Button") out.push_back(clip);
            }
        return out;
    }

    // The windows of a kind under the centre container, oldest first.
    template <class T> std::vector<T*> windowsOf() const {
        std::vector<T*> out;
        if (engine::GameObject* c = popups->layoutCenter.get())
            for (engine::GameObject* w : c->children())
                if (T* t = w->getComponent<T>(); t && !w->pendingDestroy()) out.push_back(t);
        return out;
    }

    static std::string shownText(const engine::Ref<engine::Text>& t) { return t ? t->shownText() : "<none>"; }

    engine::RecordingAudio* audio = nullptr;
    // The game's language, set before SetUp.
    Language language = Language::English;
};

} // namespace gui_test
