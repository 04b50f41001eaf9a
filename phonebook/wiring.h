// Offers the phonebook windows to start-up: the contact form, the chooser, the
// view and the progress box are dialogs of the main window; the phonebook
// lives in its central panel.
#pragma once

#include "app/window_maker.h"

namespace phonebookwiring {
WindowMakers Makers();
}  // namespace phonebookwiring
