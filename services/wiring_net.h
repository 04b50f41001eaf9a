// Creates the network, operator, security and caller-identity windows in
// their place in the start-up order.
#pragma once

#include <vector>

class QWidget;
class TMainform;

namespace serviceswiring {
void CreateNetworkWindows(TMainform& main, std::vector<QWidget*>& made);
}
