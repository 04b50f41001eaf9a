// Offers the USSD and SIM toolkit windows to start-up.
#pragma once

#include "app/window_maker.h"

namespace ussdwiring {
WindowMakers Makers();
}  // namespace ussdwiring
