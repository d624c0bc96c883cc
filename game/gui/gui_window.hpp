#pragma once

#include "game/core/vorn_behavior.hpp"

// Base of every window of the popup layer: the popups, the build menu, the workshop and gate
// windows. A window's Hide calls beginClosing() first; from then on the window keeps its place on
// screen for its closing second, but its canvas group takes no taps, and its ButtonAdvanced
// buttons check that both at the tap and when their delayed action comes due, so nothing is paid
// twice. The state dump lists the open windows by this class.
class GuiWindow : public VornBehavior {
public:
    bool isClosing() const { return closing_; }
    // A stand-in for a window that is not built yet.
    virtual bool isPlaceholder() const { return false; }

protected:
    // False when the window was closing already: a second Hide does nothing.
    bool beginClosing();

private:
    bool closing_ = false;
};
