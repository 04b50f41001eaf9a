// Offers the network page with its operator dialog, the security page and
// the caller-identity page to start-up, and gives the settings menu the
// network step of the factory restore.
#pragma once

#include "app/window_maker.h"

namespace serviceswiring {
WindowMakers NetworkMakers();
}
