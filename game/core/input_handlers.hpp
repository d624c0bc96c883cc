#pragma once

#include "engine/core/event.hpp"
#include "engine/ui/events.hpp"

// Relays of the UI's pointer notices to events that scene data or code listens to. Each relays
// nothing while its disableHandler is set.

namespace detail {
// The UI's drag-move and drop notices under names of their own, so that the relays' events can be
// called onDrag and onDrop.
class DragMoveNotice : public engine::IDragHandler {
public:
    void onDrag(engine::PointerEventData& eventData) final { dragMoved(eventData); }

protected:
    virtual void dragMoved(engine::PointerEventData& eventData) = 0;
};
class DropNotice : public engine::IDropHandler {
public:
    void onDrop(engine::PointerEventData& eventData) final { dropped(eventData); }

protected:
    virtual void dropped(engine::PointerEventData& eventData) = 0;
};
} // namespace detail

class ClickHandler : public engine::Component, public engine::IPointerClickHandler {
public:
    bool disableHandler = false;
    engine::Event<engine::PointerEventData&> onClick;

    void onPointerClick(engine::PointerEventData& eventData) override;
};

class DraggHandler : public engine::Component,
                     public engine::IInitializePotentialDragHandler,
                     public engine::IBeginDragHandler,
                     public detail::DragMoveNotice,
                     public engine::IEndDragHandler {
public:
    enum class DragPhase { Initialize = 0, Begin = 1, Drag = 2, End = 3 };

    bool disableHandler = false;
    engine::Event<engine::PointerEventData&, DragPhase> onDrag;

    void onInitializePotentialDrag(engine::PointerEventData& eventData) override;
    void onBeginDrag(engine::PointerEventData& eventData) override;
    // Plays "click" before the End phase goes out.
    void onEndDrag(engine::PointerEventData& eventData) override;

protected:
    void dragMoved(engine::PointerEventData& eventData) override;

private:
    void relay(engine::PointerEventData& eventData, DragPhase phase);
};

class DropHandler : public engine::Component, public detail::DropNotice {
public:
    bool disableHandler = false;
    engine::Event<engine::PointerEventData&> onDrop;

protected:
    void dropped(engine::PointerEventData& eventData) override;
};
