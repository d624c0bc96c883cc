#pragma once

#include "engine/core/world.hpp"

#include <memory>
#include <string>

class DataManager;
class Settings;
class Variables;
class LocalizationManager;
class EventsServer;
class SceneLoader;
class SimpleAudioManager;
class PlayerData;
class HTTPClient;
class AdsAgent;
class Kronos;
class MainGUI;
class PopupGUI;
class GlobalNotifications;

// The registry of the game's managers, on the global object that lives for the whole process.
class Global : public engine::Component {
public:
    Global();
    ~Global() override;

    engine::Ref<::Settings> Settings;
    engine::Ref<::Variables> Variables;
    // The design database (read only) and the player database with the "Variables" table.
    std::unique_ptr<DataManager> Dictionary;
    std::unique_ptr<DataManager> Metrics;
    engine::Ref<LocalizationManager> L10n;
    // The framework's typed event bus; the game raises nothing on it.
    engine::Ref<::EventsServer> EventsServer;
    engine::Ref<::SceneLoader> SceneLoader;
    engine::Ref<::SimpleAudioManager> SimpleAudioManager;
    engine::Ref<::PlayerData> PlayerData;
    engine::Ref<::HTTPClient> HTTPClient;
    engine::Ref<::AdsAgent> AdsAgent;
    engine::Ref<::Kronos> Kronos;
    engine::Ref<MainGUI> mainGUI;
    engine::Ref<PopupGUI> popupGUI;
    engine::Ref<engine::GameObject> camera;
    engine::Ref<GlobalNotifications> globalNotifications;
    static inline Global* Objects = nullptr;

    int nextFactoryNumber = -1;

    void SetFactoryNumber(int factoryID);
    // The suffix of a factory's own variable names: "" for the first factory, else "_" + its number.
    static std::string postfixOf(int factoryID);
    const std::string& getGamePostfix() const { return gamePostfix; }
    int getFactoryNumber() const { return factoryNumber; }

protected:
    void onCreated() override;
    void onDestroyed() override;

private:
    std::string gamePostfix;
    int factoryNumber = 0;
};

// The static access point of the registry, valid once the global object exists.
struct G {
    static inline Global* O = nullptr;
    // The player state of the running factory; null before the registry or the state exists.
    static ::PlayerData* playerData();
};
