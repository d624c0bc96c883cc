/*
 * Sends synthetic taps and drags through the UI event system and checks what the pointer relay
 * components pass on. The fixture swaps in a recording audio service and instantiates a global
 * object whose audio manager knows one clip, so a click sound can be counted like any other
 * result. Each test places 200 x 200 pictures on the canvas, adds a handler with a counting or
 * logging callback, and runs a gesture at the picture's screen centre. The expectations cover the
 * order of drag phases, the moment of the click sound, the disable flag, and the way a dragged
 * card reaches the drop slot below it.
 */
#include "game/core/input_handlers.hpp"

#include "game/core/draggable.hpp"
#include "game/core/global.hpp"
#include "game/core/simple_audio_manager.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

#include "engine/audio/audio_service.hpp"
#include "engine/audio/recording_audio.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

namespace ui = engine::ui;
using Phase = DraggHandler::DragPhase;

// A canvas with the UI event system, and the global object with an audio manager that knows "click".
class PointerRelaysTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        engine::setAudio(std::make_unique<engine::RecordingAudio>());
        // The engine owns the recorder; this pointer is a view of it. The reference cast throws if
        // another audio service is installed, so a wrong setup fails here and not in a later
        // count.
        audio = &dynamic_cast<engine::RecordingAudio&>(engine::audio());
        audio->defineClip("click", 0.1);
        world.registerTemplate("Global", [](engine::GameObject& object) {
            auto& global = object.addComponent<Global>();
            auto& manager = object.addComponent<SimpleAudioManager>();
            manager.audioClips = {{"click", {}}};
            global.SimpleAudioManager = manager;
        });
        world.instantiate("Global");
        // One frame passes before the test body, so the global object has been through its first
        // tick when the pointer events arrive.
        tick();
    }
    void TearDown() override {
        UiFixture::TearDown();
        // The recorder goes last, so whatever the base class tears down still finds an audio
        // service. `audio` must not be used after this.
        engine::setAudio(nullptr);
    }

    // A 200 x 200 picture centred on canvas point (x, y) (y up).
    engine::GameObject& element(const std::string& name, float x, float y) {
        ui::El e = ui::image(*root, name, "");
        e.anchor({0, 0}).size(200, 200).pos(x, y);
        return e.object();
    }
    glm::vec2 centre(engine::GameObject& o) {
        return o.getComponent<engine::RectTransform>()->screenCentre();
    }
    // Counts since SetUp; nothing resets it between gestures in one test.
    int clicks() const { return audio->countEvents("playOneShot click"); }

    engine::RecordingAudio* audio = nullptr;
};

TEST_F(PointerRelaysTest, ClickHandlerRelaysTapsUnlessDisabled) {
    auto& button = element("Button", 300, 300);
    auto& handler = button.addComponent<ClickHandler>();
    int taps = 0;
    handler.onClick.add([&](engine::PointerEventData&) { ++taps; });

    tap(centre(button));
    EXPECT_EQ(taps, 1);
    handler.disableHandler = true;
    tap(centre(button));
    EXPECT_EQ(taps, 1);
}

TEST_F(PointerRelaysTest, DraggHandlerRelaysEveryPhaseAndClicksBeforeTheEnd) {
    auto& knob = element("Knob", 300, 300);
    auto& handler = knob.addComponent<DraggHandler>();
    std::vector<Phase> phases;
    // Starts at -1 so that "End was not relayed" differs from "End came with no click", which
    // would give 0.
    int clicksAtEnd = -1;
    handler.onDrag.add([&](engine::PointerEventData&, Phase phase) {
        phases.push_back(phase);
        if (phase == Phase::End) clicksAtEnd = clicks();
    });

    // A tap only arms a drag.
    tap(centre(knob));
    EXPECT_EQ(phases, std::vector<Phase>{Phase::Initialize});

    phases.clear();
    // Three steps give three Drag phases between Begin and End.
    drag(centre(knob), centre(knob) + glm::vec2(150, 0), 3);
    EXPECT_EQ(phases, (std::vector<Phase>{Phase::Initialize, Phase::Begin, Phase::Drag, Phase::Drag,
                                          Phase::Drag, Phase::End}));
    // The count was taken inside the End callback, so 1 means the sound had been played before End
    // was relayed.
    EXPECT_EQ(clicksAtEnd, 1);
    // The total also covers the earlier tap, which therefore made no sound.
    EXPECT_EQ(clicks(), 1);
}

TEST_F(PointerRelaysTest, ADisabledDraggHandlerRelaysNothingAndPlaysNoClick) {
    auto& knob = element("Knob", 300, 300);
    auto& handler = knob.addComponent<DraggHandler>();
    handler.disableHandler = true;
    int heard = 0;
    handler.onDrag.add([&](engine::PointerEventData&, Phase) { ++heard; });

    drag(centre(knob), centre(knob) + glm::vec2(150, 0), 3);
    // Zero includes the Initialize phase, which a mere press would otherwise relay.
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(clicks(), 0);
}

// A card dragged onto a slot: it follows the pointer above its siblings, lets the pointer through
// while it moves, and the slot under it gets the drop.
TEST_F(PointerRelaysTest, ADraggedCardFollowsThePointerAndDropsOnTheSlotUnderIt) {
    auto& slot = element("Slot", 1000, 1500);
    auto& slotHandler = slot.addComponent<DropHandler>();
    int drops = 0;
    slotHandler.onDrop.add([&](engine::PointerEventData&) { ++drops; });
    auto& card = element("Card", 300, 300);
    auto& group = card.addComponent<engine::CanvasGroup>();
    card.addComponent<Draggable>();
    // Created after the card so that the card does not start as the last sibling; without it the
    // sibling check below would pass even if nothing moved.
    element("Other", 700, 300);

    std::vector<bool> blocking;
    // Samples the flag during each drag event, since by the end of the gesture it is back to true.
    card.addComponent<engine::UiEventHooks>().drag = [&](engine::PointerEventData&) {
        blocking.push_back(group.blocksRaycasts);
    };

    const glm::vec2 from = centre(card);
    const glm::vec2 to = centre(slot);
    drag(from, to, 4);

    EXPECT_NEAR(centre(card).x, to.x, 0.01f);
    EXPECT_NEAR(centre(card).y, to.y, 0.01f);
    EXPECT_EQ(card.siblingIndex(), root->childCount() - 1);
    EXPECT_EQ(blocking, std::vector<bool>(4, false));
    EXPECT_TRUE(group.blocksRaycasts);
    EXPECT_EQ(drops, 1);

    // A disabled slot takes no drop.
    slotHandler.disableHandler = true;
    // The card already lies on the slot and moves a short way, so an unchanged count comes from
    // the disabled handler.
    drag(centre(card), centre(card) + glm::vec2(30, 30), 2);
    EXPECT_EQ(drops, 1);
}

} // namespace
