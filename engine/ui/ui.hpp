#pragma once

// Everything of the retained UI.
#include "engine/ui/builder.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/draw.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/nested_scroll_rect_router.hpp"
#include "engine/ui/press_animated_button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/window_animator.hpp"
