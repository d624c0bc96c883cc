/*
 * Runs the game from start-up to exit code. Session::run sets up paths, random seed, script,
 * window, input, physics and audio in a fixed order, loads the launch scene, then hands over to
 * one of two loops. The headless loop ticks as fast as it can and slows down only for backend
 * requests; the window loop follows the real clock and draws each pass. Scripted input and SDL
 * events end in the same engine calls, so the game meets both in the same way. After the loop,
 * finish writes the screenshot and state dump that were asked for.
 */
#include "app/game_app.hpp"

#include "app/frame.hpp"
#include "app/script.hpp"

#include "engine/audio/audio_service.hpp"
#include "engine/audio/recording_audio.hpp"
#include "engine/audio/sdl_mixer_audio.hpp"
#include "engine/core/log.hpp"
#include "engine/core/state_report.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/clock.hpp"
#include "engine/platform/http_transport.hpp"
#include "engine/platform/open_url.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/platform_error.hpp"
#include "engine/platform/random.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/events.hpp"
#include "game/scenes/game_scenes.hpp"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>

namespace app {

namespace {

constexpr int kOffscreenWidth = 540;
constexpr int kOffscreenHeight = 960;

// Set by the signal handler and tested by both loops before each pass, so a stop request ends the
// loop in the normal way and finish() still writes its files.
std::atomic<bool> gStop{false};

void onSignal(int) {
    gStop = true;
}

// None means the file could not be opened; an empty file gives an empty string, so an empty script
// still counts as a script.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The built databases the game cannot start without; empty when they are all there.
std::string missingGameData() {
    std::filesystem::path dir = engine::Paths::applicationDataPath();
    for (const char* file : {"design.bytes", "l10n.bytes"}) {
        std::error_code ec;
        // With an error_code the test returns false instead of throwing, so a path that cannot be
        // examined counts as missing.
        if (!std::filesystem::is_regular_file(dir / file, ec)) return (dir / file).string();
    }
    return {};
}

// Adds an "engine" section to the state that collectState gathers, and the one-shot sounds when
// audio is being recorded. The camera in it is the one a frame of this screen size would be drawn
// with.
bool writeDump(engine::World& world, glm::vec2 screen, const std::string& file) {
    nlohmann::ordered_json state = engine::collectState();
    nlohmann::ordered_json engineState;
    engineState["time"] = world.time().time;
    engineState["frame"] = world.time().frameCount;
    engineState["timeScale"] = world.time().timeScale;
    auto* active = world.scenes().activeScene();
    engineState["activeScene"] = active ? active->name() : "";
    nlohmann::ordered_json scenes = nlohmann::ordered_json::array();
    for (auto* s : world.scenes().loadedScenes())
        scenes.push_back(s->name());
    engineState["scenes"] = scenes;
    const engine::TopDownCamera view = sceneCamera(world, screen);
    engineState["camera"] = {{"centre", {view.centre.x, view.centre.y}},
                             {"viewHeight", view.viewHeight},
                             {"screen", {view.screenSize.x, view.screenSize.y}}};
    nlohmann::ordered_json objects = nlohmann::ordered_json::array();
    for (auto* o : world.allObjects()) {
        glm::vec3 p = o->transform().position();
        objects.push_back({{"name", o->name()},
                           {"tag", o->tag()},
                           {"active", o->activeInHierarchy()},
                           {"position", {p.x, p.y, p.z}}});
    }
    engineState["objects"] = objects;
    state["engine"] = engineState;
    // Headless, the sounds started so far, by the recorder's clock (one tick of 1/60 s each).
    if (auto* recorder = dynamic_cast<engine::RecordingAudio*>(&engine::audio())) {
        const std::string prefix = "playOneShot ";
        nlohmann::ordered_json shots = nlohmann::ordered_json::array();
        // rfind from position 0 can match only at the very start, so this is a starts-with test.
        for (const engine::AudioEvent& e : recorder->events())
            if (e.text.rfind(prefix, 0) == 0) {
                // The clip is the word after the prefix: "playOneShot horn 0.5" gives "horn". When
                // no second space follows, find returns npos and the length is far too large,
                // which substr cuts to the end of the text.
                const std::string clip =
                    e.text.substr(prefix.size(), e.text.find(' ', prefix.size()) - prefix.size());
                shots.push_back({{"time", e.time}, {"clip", clip}});
            }
        // Beside the sound manager's own switches in the same section.
        state["audio"]["oneShots"] = std::move(shots);
    }
    std::error_code ec;
    auto parent = std::filesystem::path(file).parent_path();
    // A failure to create the folder is not tested here; it shows up as a failure to open the file
    // below.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::ofstream out(file, std::ios::binary);
    if (!out) {
        engine::logError("Cannot write the state dump to {}", file);
        return false;
    }
    out << state.dump(2) << '\n';
    return static_cast<bool>(out);
}

// Holds what one run needs: the world, the renderer and the script runner. Callbacks given to the
// world and the script host keep a pointer to the session, so it must stay in place while they can
// be called.
class Session {
public:
    explicit Session(const Options& o) : options_(o) {}

    // Returns 2 for a set-up problem or a fatal error, and 1 for no window, a failed script or an
    // output file that could not be written.
    int run() {
        // The override goes in before the path is first asked for, in the log line below.
        if (!options_.dataDir.empty()) engine::Paths::setPersistentDataPathOverride(options_.dataDir);
        try {
            engine::logInfo("Player data in {}", engine::Paths::persistentDataPath());
        } catch (const engine::PlatformError& e) {
            std::fprintf(stderr, "carfactory: %s\n", e.what());
            return 2;
        }
        if (auto missing = missingGameData(); !missing.empty()) {
            std::fprintf(stderr, "carfactory: the game's data is missing (%s); build it with make\n",
                         missing.c_str());
            return 2;
        }
        // A given seed of 0 is used as it is, since the test is whether a seed was given. Without
        // one, two runs started in the same second get the same seed.
        engine::Random::seed(options_.seed ? *options_.seed
                                           : static_cast<std::uint64_t>(engine::Clock::unixSeconds()));

        // The script is read and checked before the window opens, so a mistake in it ends the run
        // without one flashing up.
        std::vector<ScriptCommand> commands;
        if (!options_.scriptFile.empty()) {
            auto text = readFile(options_.scriptFile);
            if (!text) {
                std::fprintf(stderr, "carfactory: cannot read the script %s\n", options_.scriptFile.c_str());
                return 2;
            }
            try {
                commands = parseScript(*text);
            } catch (const ScriptError& e) {
                std::fprintf(stderr, "carfactory: %s: %s\n", options_.scriptFile.c_str(), e.what());
                return 2;
            }
        }

        if (!options_.headless) {
            engine::WindowOptions window;
            if (options_.size) std::tie(window.width, window.height) = *options_.size;
            renderer_ = engine::Renderer::createWindow(window);
            if (!renderer_) {
                std::fprintf(stderr, "carfactory: cannot open a window (no display?); try --headless\n");
                return 1;
            }
            renderer_->setDataRoot(engine::Paths::applicationDataPath());
        }

        world_.time().timeScale = options_.timeScale;
        // A script with only blank lines or comments still gets a runner: scriptDone needs one to
        // be true, and a headless run without a time limit would otherwise go on until a signal.
        if (!commands.empty() || !options_.scriptFile.empty()) {
            runner_.emplace(std::move(commands), scriptHost(), world_);
            world_.addSystem(engine::TickStage::Input, [this] { runner_->beforeTick(); });
        }
        engine::Input::install(world_);
        engine::UiEventSystem::install(world_);
        {
            // The first size is set here, before a scene loads; later changes arrive through the
            // window event in pumpEvents.
            glm::vec2 s = screenSize();
            engine::Input::instance().setScreenSize(s.x, s.y);
        }
        engine::Physics::install(world_);

        // The choice also decides what a state dump holds: writeDump lists one-shot sounds only
        // when the backend is the recorder.
        std::unique_ptr<engine::AudioBackend> audio;
        if (options_.headless)
            audio = std::make_unique<engine::RecordingAudio>();
        else
            audio = std::make_unique<engine::SdlMixerAudio>();
        engine::setAudio(std::move(audio));
        // A headless or scripted run never starts a browser; the address it would open is logged.
        if (options_.headless || runner_)
            engine::setUrlOpener([](const std::string& url) { engine::logInfo("Opening address: {}", url); });

        // Scenes are registered first, so the launch scene is known when it is asked for.
        registerGameScenes(world_, GameSetup{options_.backend});
        world_.scenes().loadScene(kLaunchScene);

        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        int code = 0;
        try {
            code = options_.headless ? runHeadless() : runWindow();
            // Runs after a failed script too, so its dump and screenshot are still there to look
            // at. A failure here turns 0 into 1 but leaves an earlier error code alone.
            if (!finish()) code = code == 0 ? 1 : code;
        } catch (const engine::FatalError& e) {
            std::fprintf(stderr, "carfactory: %s\n", e.what());
            // A player who started the game from the desktop sees no console.
            if (renderer_ && !renderer_->isOffscreen())
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Car Factory", e.what(),
                                         renderer_->sdlWindow());
            code = 2;
        }
        // The normal path and the fatal error both reach these resets while the world and renderer
        // still exist. The early returns above all come before either was set.
        engine::setAudio(nullptr);
        engine::setUrlOpener(nullptr);
        return code;
    }

private:
    // A headless run has no renderer until its first screenshot. That one is created with the
    // offscreen size, so the fallback and the renderer are given the same numbers.
    glm::vec2 screenSize() const {
        if (renderer_) return glm::vec2(renderer_->outputSize());
        return glm::vec2(offscreenSize().first, offscreenSize().second);
    }

    std::pair<int, int> offscreenSize() const {
        return options_.size.value_or(std::pair{kOffscreenWidth, kOffscreenHeight});
    }

    // The host is made before Input::install runs, so each callback asks for the input instance
    // when it is called, not here. The ones that capture the session stay valid because the runner
    // holding them is one of its members.
    ScriptHost scriptHost() {
        ScriptHost h;
        h.pointerDown = [](glm::vec2 p) { engine::Input::instance().pointerDown(p.x, p.y); };
        h.pointerMove = [](glm::vec2 p) { engine::Input::instance().pointerMove(p.x, p.y); };
        h.pointerUp = [](glm::vec2 p) { engine::Input::instance().pointerUp(p.x, p.y); };
        h.wheel = [](float steps) { engine::Input::instance().wheel(steps); };
        h.textInput = [](const std::string& text) { engine::UiEvents::textInput(text); };
        // This looks up UI objects first and world objects next, so tap-ui can also press on a car
        // or a belt.
        h.locateUi = [this](const std::string& path) { return locateObject(world_, path); };
        h.screenshot = [this](const std::string& file) { return screenshot(file); };
        h.dump = [this](const std::string& file) { return writeDump(world_, screenSize(), file); };
        return h;
    }

    // A script that failed counts as done as well; scriptResult tells the two apart.
    bool scriptDone() const { return runner_ && (runner_->finished() || runner_->error()); }
    // The small margin absorbs rounding: many added steps of 1/60 may end a hair below the limit
    // and would cost one more tick. With a limit of 0 this is true at once, so a headless run ends
    // before its first tick.
    bool timeUp() const { return options_.seconds && world_.time().time + 1e-9 >= *options_.seconds; }

    int scriptResult() const {
        if (runner_ && runner_->error()) {
            std::fprintf(stderr, "carfactory: %s: %s\n", options_.scriptFile.c_str(),
                         runner_->error()->c_str());
            return 1;
        }
        return 0;
    }

    // A backend request takes real time: while one is on its way, game time does not run ahead of
    // the clock, so the reply meets the game where it would in a window.
    void paceForBackend() {
        // Dropping the start point when nothing is on its way makes the next request measure from
        // its own start, not from time that passed long before.
        if (engine::HttpTransport::activeTransfers() == 0) {
            paceFrom_.reset();
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!paceFrom_) paceFrom_ = Pace{now, world_.time().unscaledTime};
        // How far the game has run ahead since the start point: 0.5 s of game time against 0.2 s
        // on the clock gives a sleep of 0.3 s. Unscaled time is used, so the time scale does not
        // change the pace.
        const double ahead = world_.time().unscaledTime - paceFrom_->gameSeconds -
                             std::chrono::duration<double>(now - paceFrom_->real).count();
        if (ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
    }

    int runHeadless() {
        while (!gStop) {
            // With a time limit the run goes on after the script ends, until the time is up; a
            // script error ends it at once. With neither a script nor a limit, only a signal stops
            // this loop.
            if (timeUp() || (scriptDone() && !options_.seconds) || (runner_ && runner_->error())) break;
            paceForBackend();
            world_.tick();
            engine::audio().update(world_.time().unscaledDeltaTime);
        }
        return scriptResult();
    }

    int runWindow() {
        Uint64 last = SDL_GetPerformanceCounter();
        double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        while (!gStop) {
            if (!pumpEvents()) break;
            syncTextInput();
            Uint64 now = SDL_GetPerformanceCounter();
            double dt = static_cast<double>(now - last) / freq;
            last = now;
            // The world decides how many ticks fit into the elapsed time. Audio then gets one
            // fixed step for each of them, so its time follows the ticks and not the frame rate.
            int ticks = world_.advanceRealTime(dt);
            for (int i = 0; i < ticks; ++i)
                engine::audio().update(engine::Time::kFixedStep);
            drawFrame(*renderer_, world_);
            renderer_->endFrame();
            // Tested after drawing, so the state that met the time limit or the script error is
            // the last one on screen.
            if (timeUp() || (runner_ && runner_->error()) || (scriptDone() && options_.seconds)) break;
        }
        return scriptResult();
    }

    // Feeds SDL input into the engine; false when the window was closed.
    bool pumpEvents() {
        SDL_Event e;
        // Mouse events come in window coordinates, while the engine's screen size is in pixels, so
        // each position is scaled on the way in.
        glm::vec2 scale = pixelScale();
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT)
                    engine::Input::instance().pointerDown(e.button.x * scale.x, e.button.y * scale.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    engine::Input::instance().pointerUp(e.button.x * scale.x, e.button.y * scale.y);
                break;
            case SDL_MOUSEMOTION:
                engine::Input::instance().pointerMove(e.motion.x * scale.x, e.motion.y * scale.y);
                break;
            case SDL_TEXTINPUT:
                engine::UiEvents::textInput(e.text.text);
                break;
            case SDL_KEYDOWN:
                // Keys that uiKey does not know are dropped here; printable characters arrive as
                // SDL_TEXTINPUT instead.
                if (auto key = uiKey(e.key.keysym))
                    engine::UiEvents::key(*key, (e.key.keysym.mod & KMOD_SHIFT) != 0);
                break;
            case SDL_MOUSEWHEEL:
                engine::Input::instance().wheel(e.wheel.preciseY);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                glm::vec2 size = screenSize();
                // SDL gives finger positions as fractions of the window, so they are multiplied by
                // the pixel size and not by the mouse scale: 0.5 on a screen 1080 wide is 540.
                float x = e.tfinger.x * size.x, y = e.tfinger.y * size.y;
                // SDL also sends the first finger as the mouse, which drives the pointer; these feed pinches.
                auto id = static_cast<int>(e.tfinger.fingerId);
                if (e.type == SDL_FINGERDOWN) engine::Input::instance().touchDown(id, x, y);
                if (e.type == SDL_FINGERMOTION) engine::Input::instance().touchMove(id, x, y);
                if (e.type == SDL_FINGERUP) engine::Input::instance().touchUp(id, x, y);
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    glm::vec2 s = screenSize();
                    engine::Input::instance().setScreenSize(s.x, s.y);
                }
                // Game time must not run while the player cannot see the window; restoring it
                // lifts the pause.
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) world_.setPaused(true);
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) world_.setPaused(false);
                break;
            default:
                break;
            }
        }
        return true;
    }

    // Text input is on only while an input field has the focus, so typing never reaches the game.
    void syncTextInput() {
        bool wanted = engine::UiEvents::wantsTextInput();
        // This runs on every pass of the window loop, so SDL is called only when the wanted state
        // differs from the current one.
        if (wanted != (SDL_IsTextInputActive() == SDL_TRUE))
            wanted ? SDL_StartTextInput() : SDL_StopTextInput();
    }

    static std::optional<engine::KeyCode> uiKey(const SDL_Keysym& k) {
        using engine::KeyCode;
        // Tested before the switch because it depends on Ctrl; a plain A falls through to none and
        // is handled as text.
        if (k.sym == SDLK_a && (k.mod & KMOD_CTRL)) return KeyCode::SelectAll;
        switch (k.sym) {
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_TAB:
            return KeyCode::Tab;
        default:
            return std::nullopt;
        }
    }

    // Window coordinates to drawable pixels (they differ on high-density screens).
    glm::vec2 pixelScale() const {
        // A window 800 wide with 1600 pixels across gives a scale of 2, so a click at x 100
        // reaches the engine as 200. A side reported as 0 gives 1, which avoids a division by
        // zero.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(renderer_->sdlWindow(), &ww, &wh);
        glm::vec2 out = glm::vec2(renderer_->outputSize());
        return {ww > 0 ? out.x / ww : 1.0f, wh > 0 ? out.y / wh : 1.0f};
    }

    // Saves a PNG and returns false when that fails. A headless run creates its renderer at the
    // first call and keeps it for later ones.
    bool screenshot(const std::string& file) {
        if (!renderer_) {
            renderer_ = engine::Renderer::createOffscreen(offscreenSize().first, offscreenSize().second);
            if (!renderer_) return false;
            renderer_->setDataRoot(engine::Paths::applicationDataPath());
        }
        // Headless runs draw no frames of their own, so the current state is drawn now. With a
        // window the loop does the drawing, and a script's screenshot is taken inside the tick,
        // before that pass draws its frame.
        if (renderer_->isOffscreen()) {
            drawFrame(*renderer_, world_);
            renderer_->endFrame();
        }
        return renderer_->savePng(file);
    }

    bool finish() {
        bool ok = true;
        if (!options_.screenshotFile.empty()) ok = screenshot(options_.screenshotFile) && ok;
        // The call stands before "&& ok", so the dump is written even when the screenshot failed.
        if (!options_.dumpStateFile.empty())
            ok = writeDump(world_, screenSize(), options_.dumpStateFile) && ok;
        return ok;
    }

    // A moment on the real clock and the unscaled game time at that same moment; paceForBackend
    // measures both from here.
    struct Pace {
        std::chrono::steady_clock::time_point real;
        double gameSeconds;
    };

    // Only a reference: the caller's options must outlive the session.
    const Options& options_;
    std::optional<Pace> paceFrom_;
    engine::World world_;
    std::unique_ptr<engine::Renderer> renderer_;
    // Declared after the world it drives, so it is destroyed first.
    std::optional<ScriptRunner> runner_;
};

} // namespace

int runGame(const Options& options) {
    Session session(options);
    return session.run();
}

} // namespace app
