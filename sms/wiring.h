// Creates the SMS windows in their place in the start-up order.
#pragma once

#include <vector>

class QWidget;
class TMainform;

namespace smswiring {
void CreateWindows(TMainform& main, std::vector<QWidget*>& made);
}
