// Offers the call windows to start-up: the call records and the call window,
// both in the central panel.
#pragma once

#include "app/window_maker.h"

namespace callswiring {
WindowMakers Makers();
}  // namespace callswiring
