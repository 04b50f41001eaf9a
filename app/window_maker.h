// How a subsystem offers its long-lived windows to start-up: by class name,
// so start-up can make them in the program's one order of creation whatever
// subsystem each belongs to.
#pragma once

#include <vector>

class QWidget;
class TMainform;

struct WindowMaker {
    const char* name;                 // the class name the window registers under
    QWidget* (*make)(TMainform& main);  // made hidden; parented as it lives
};
using WindowMakers = std::vector<WindowMaker>;
