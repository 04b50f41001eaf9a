// Creates the USSD and SIM toolkit windows at start-up, in their places in
// the order.
#pragma once

#include <vector>

class QWidget;
class TMainform;

namespace ussdwiring {
// The SIM toolkit window (after the SMS reader's place).
void CreateToolkitWindow(TMainform& main, std::vector<QWidget*>& made);
// The USSD/STK chooser and the USSD window inside it (after the call window).
void CreateUssdWindows(TMainform& main, std::vector<QWidget*>& made);
}  // namespace ussdwiring
