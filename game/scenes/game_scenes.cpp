/*
 * Registers every scene by name and builds two of them itself, the launch scene and "Main".
 * Registering only hands over builder functions; the objects are made when a scene is loaded.
 * "Main" puts the long-lived managers on one object, configures their data sources, then publishes
 * most of them through Global, so that later code reaches them by G::O. It also joins the ad agent
 * and the factory floor through two function hooks: one tells the agent whether play time counts,
 * the other lets the floor ask for a video without knowing the agent.
 */
#include "game/scenes/game_scenes.hpp"
#include "game/scenes/challenge_scenes.hpp"
#include "game/scenes/factory_scenes.hpp"
#include "game/scenes/transition_scenes.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/paths.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/declared_variables.hpp"
#include "game/core/events_server.hpp"
#include "game/core/global.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/scene_loader.hpp"
#include "game/core/settings.hpp"
#include "game/core/simple_audio_manager.hpp"
#include "game/core/startup.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/gui/gui_templates.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/quests_window.hpp"
#include "game/player/kronos.hpp"
#include "game/player/player_data.hpp"
#include "game/services/ads_agent.hpp"
#include "game/services/global_notifications.hpp"
#include "game/services/http_client.hpp"

#include <filesystem>
#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr int kPlayerDatabaseVersion = 1;
constexpr float kLoadingSceneHideDelay = 0.5f;

// Splits the .wav files of the sounds folder into music and clips by file name, the name without
// its extension being the key: "music_a.wav" becomes the track "music_a", prefix kept, and
// "click.wav" the clip "click". The extension must be in lower case to match.
void addSounds(SimpleAudioManager& audio) {
    fs::path dir = fs::path(engine::Paths::applicationDataPath()) / "sounds";
    // With an error code, a missing folder gives an empty loop and a warning instead of an
    // exception, and the game starts without sounds.
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".wav") files.push_back(entry.path());
    if (ec) engine::logWarning("No sounds at {}: {}", dir.string(), ec.message());
    // Directory order is unspecified; sorting makes the order of both lists depend on the file
    // names alone.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        std::string name = f.stem().string();
        (name.rfind("music_", 0) == 0 ? audio.musicTracks : audio.audioClips).push_back({name, f});
    }
}

void buildLaunch(engine::World& world) {
    world.createObject("DatabaseImporter").addComponent<DatabaseImporter>();
}

// Whether a factory is being played: its HUD is up and the calendar runs.
bool factoryBeingPlayed() {
    // Anything missing, from G::O down to the HUD, counts as not playing, so the ad agent can ask
    // in any frame.
    MainGUI* hud = G::O ? G::O->mainGUI.get() : nullptr;
    ::Kronos* kronos = G::O ? G::O->Kronos.get() : nullptr;
    return hud && hud->isActiveAndEnabled() && kronos && !kronos->stopGame;
}

// The floor's rewarded coin pile asks the ad service through its hook: one subscription per
// video, dropped on the first outcome that is not an interstitial.
void showRewardedVideoForTheFloor(std::function<void(int status)> listener) {
    AdsAgent* ads = G::O ? G::O->AdsAgent.get() : nullptr;
    // Without an agent the request ends as closed at once, so the floor still gets an outcome.
    if (!ads) {
        listener(FactoryManager::RewardVideoClosed);
        return;
    }
    // The callback has to drop a subscription that exists only once subscribe has returned, so it
    // reaches it through this shared pointer. The reset also breaks the ring in which callback and
    // subscription keep each other alive.
    auto subscription = std::make_shared<engine::Subscription>();
    *subscription = ads->OnAdsEvent.subscribe([listener, subscription](AdsAgent::AdsStatus status) {
        // The statuses are translated one by one, not cast, so the agent's and the floor's
        // constants need not have equal values.
        switch (status) {
        case AdsAgent::AdsStatus::InterstitialShowed:
            listener(FactoryManager::InterstitialShowed);
            return;
        case AdsAgent::AdsStatus::RewardVideoFinished:
            subscription->reset();
            listener(FactoryManager::RewardVideoFinished);
            return;
        case AdsAgent::AdsStatus::RewardVideoClosed:
            subscription->reset();
            listener(FactoryManager::RewardVideoClosed);
            return;
        }
    });
    // Must come after the subscription: on an unsupported platform the agent reports the close
    // before this call returns, and a later subscriber would miss it.
    ads->ShowRewardedVideo();
}

void buildMain(engine::World& world, const GameSetup& setup) {
    auto& go = world.createObject("Global");
    // Creation order is the start-up order the managers rely on.
    auto& global = go.addComponent<Global>();
    go.addComponent<DoNotDestroy>();
    auto& settings = go.addComponent<Settings>();
    settings.yearsToShowOn = {2023, 2025, 2027, 2029};
    auto& variables = go.addComponent<Variables>();
    // The tutorial's first run has six pages.
    variables.maxTutorialSteps = 6;

    // The design data is opened read-only from the application's folder. The metrics below are
    // written during play, so they live in the persistent folder, carry a version and take
    // exclusive access.
    DataManagerSettings dict;
    dict.dataTypesNamespace = "DictTypes";
    dict.isReadOnly = true;
    dict.enableDataCaching = true;
    dict.filePath = fs::path(engine::Paths::applicationDataPath()) / "design.bytes";
    go.addComponent<DataManagerHost>(DataManagerHost::Role::Dictionary, dict);

    DataManagerSettings metrics;
    metrics.dataTypesNamespace = "MetricsTypes";
    metrics.dataBaseVersion = kPlayerDatabaseVersion;
    metrics.enableDataCaching = true;
    metrics.dataVariablesDeclaration = declaredVariables();
    metrics.filePath = fs::path(engine::Paths::persistentDataPath()) / "metrics.bytes";
    metrics.exclusiveAccess = true;
    go.addComponent<DataManagerHost>(DataManagerHost::Role::Metrics, metrics);

    auto& l10n = go.addComponent<LocalizationManager>();
    l10n.supportedLanguages = {Language::English, Language::Russian};
    // A failure is only logged and start-up goes on; the loading line, for one, has a fallback
    // text of its own.
    try {
        l10n.openDatabase();
    } catch (const std::exception& e) {
        engine::logError("Cannot open the localization database: {}", e.what());
    }

    auto& events = go.addComponent<EventsServer>();

    auto& audio = go.addComponent<SimpleAudioManager>();
    addSounds(audio);

    // The player state and the calendar must exist before the loader makes the stored factory current;
    // they start after the localization manager has picked the language.
    auto& http = go.addComponent<HTTPClient>();
    http.host = setup.backendHost;
    auto& ads = go.addComponent<AdsAgent>();
    ads.isPlaying = factoryBeingPlayed;
    FactoryManager::showRewardedVideo = showRewardedVideoForTheFloor;
    auto& player = go.addComponent<PlayerData>();
    player.idlePopup = engine::TemplateRef{kWelcomeBackTemplate};
    player.questPopup = engine::TemplateRef{kQuestDetailTemplate};
    auto& kronos = go.addComponent<Kronos>();
    auto& notifications = go.addComponent<GlobalNotifications>();

    auto& loader = go.addComponent<SceneLoader>();
    loader.loadingSceneName = "LoadingScene";
    loader.delayBeforHideLoadingScene = kLoadingSceneHideDelay;

    // Published once all the components exist. Code that asks through G::O has to allow for these
    // being unset, as the ad hooks above do.
    global.Settings = settings;
    global.Variables = variables;
    global.L10n = l10n;
    global.EventsServer = events;
    global.SimpleAudioManager = audio;
    global.SceneLoader = loader;
    global.HTTPClient = http;
    global.AdsAgent = ads;
    global.PlayerData = player;
    global.Kronos = kronos;
    global.globalNotifications = notifications;

    auto& next = world.createObject("onGlobalsLoaded").addComponent<onGlobalsLoaded>();
    // The factory-switch scene picks the factory to enter: a running challenge, else the stored one.
    next.scenesIndexes[1] = "Janus";
    next.nextSceneIndex = onGlobalsLoaded::SceneIndex::Scene1;
    world.createObject("LockRemover").addComponent<LockRemover>();
}

} // namespace

// The builders run after this call has returned, so setup is copied into its lambda, while world
// is held by reference and must outlive them.
void registerGameScenes(engine::World& world, GameSetup setup) {
    world.scenes().registerScene(kLaunchScene, [&world](engine::Scene&) { buildLaunch(world); });
    world.scenes().registerScene("Main", [&world, setup](engine::Scene&) { buildMain(world, setup); });
    registerLoadingScene(world);
    registerTransitionScenes(world);
    registerFactoryScenes(world);
    registerChallengeScenes(world);
}
