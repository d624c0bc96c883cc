/*
 * Forwards the UI's pointer notices to the handlers' events with the object as sender; the four
 * drag notices share one event and differ by phase.
 */
#include "game/core/input_handlers.hpp"

#include "game/core/global.hpp"
#include "game/core/simple_audio_manager.hpp"

void ClickHandler::onPointerClick(engine::PointerEventData& eventData) {
    if (!disableHandler) onClick.invoke(&gameObject(), eventData);
}

void DraggHandler::relay(engine::PointerEventData& eventData, DragPhase phase) {
    if (!disableHandler) onDrag.invoke(&gameObject(), eventData, phase);
}

void DraggHandler::onInitializePotentialDrag(engine::PointerEventData& eventData) {
    relay(eventData, DragPhase::Initialize);
}

void DraggHandler::onBeginDrag(engine::PointerEventData& eventData) {
    relay(eventData, DragPhase::Begin);
}

void DraggHandler::dragMoved(engine::PointerEventData& eventData) {
    relay(eventData, DragPhase::Drag);
}

void DraggHandler::onEndDrag(engine::PointerEventData& eventData) {
    // Tested here as well as in relay, so that a disabled handler plays no click.
    if (disableHandler) return;
    // The sound is optional: without a registry or an audio manager the End phase still goes out.
    if (G::O)
        if (SimpleAudioManager* audio = G::O->SimpleAudioManager.get()) audio->PlayOneShot("click");
    relay(eventData, DragPhase::End);
}

void DropHandler::dropped(engine::PointerEventData& eventData) {
    if (!disableHandler) onDrop.invoke(&gameObject(), eventData);
}
