// An upward include that the layer check must refuse.
#include "game/gui/main_gui.hpp"
