// Creates the call windows at start-up, in their place in the order.
#pragma once

#include <vector>

class QWidget;
class TMainform;

namespace callswiring {
// The call records window (before the settings sub-pages).
void CreateRecordsWindow(TMainform& main, std::vector<QWidget*>& made);
// The call window (after the action chooser's place).
void CreateCallWindow(TMainform& main, std::vector<QWidget*>& made);
}  // namespace callswiring
