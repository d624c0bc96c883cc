#pragma once

// Calls into windows that may not have the method yet: each compiles to nothing until it exists.

#include "game/core/global.hpp"
#include "game/gui/popup_gui.hpp"

namespace factory_access {

template <class P = PopupGUI> void showDefectiveNotification(P* popup) {
    if constexpr (requires { popup->ShowDefectiveNotification(); })
        if (popup) popup->ShowDefectiveNotification();
}

} // namespace factory_access
