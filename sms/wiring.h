// Offers the SMS windows to start-up: the settings page beside the other
// settings pages, and the four SMS windows in the central panel, shown one
// at a time.
#pragma once

#include "app/window_maker.h"

namespace smswiring {
WindowMakers Makers();
}  // namespace smswiring
