// Puts the data-connection windows, the settings menu and the sound page into
// the main window: reads the profiles, connects the windows' hooks to the main
// window and its status display, and offers the windows to start-up.
#pragma once

#include "app/window_maker.h"

namespace connectwiring {
// The hooks and the profiles; before any of the windows is made.
void Prepare(TMainform& main);
WindowMakers Makers();
}
