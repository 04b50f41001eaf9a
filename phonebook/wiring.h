// Creates the phonebook windows at start-up, in their place in the order.
#pragma once

#include <vector>

class QWidget;
class TMainform;

namespace phonebookwiring {
void CreateWindows(TMainform& main, std::vector<QWidget*>& made);
}  // namespace phonebookwiring
