#pragma once

#include "engine/core/object.hpp"
#include "engine/ui/rect_transform.hpp"

// Small components that scenes put on UI objects.

// Scales its image on the first frame to cover the canvas: the active object "GUI Layer", else the
// first canvas of the scene (see Vorn::Utils::adjustImageSize).
class ImageScaler : public engine::Component {
protected:
    void start() override;
};

// Destroys its object timeToLive seconds after its first frame.
class DestroyMe : public engine::Component {
public:
    float timeToLive = 5.0f;

    void DestroyMyself();

protected:
    void start() override;
};

// Puts its object back on its parent's origin, on its first frame and 0.5 s after that and after
// every enabling (a slider's handle that a layout pass pushed aside).
class SliderFixer : public engine::Component {
public:
    void SetSliderY();

protected:
    void start() override;
    void onEnable() override;

private:
    void setLater();
};

// Keeps its object's UI rectangle at hand from its creation; width and height are scene data.
class Size2D : public engine::Component {
public:
    float width = 0.0f;
    float height = 0.0f;
    engine::Ref<engine::RectTransform> rectTransform;

protected:
    void onCreated() override;
};

// A marker that scenes use; it does nothing itself.
class Dimmer : public engine::Component {};

// Logs "ENABLED" and "DISABLED" as its object is switched on and off.
class TestState : public engine::Component {
protected:
    void onEnable() override;
    void onDisable() override;
};
