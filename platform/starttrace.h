// Start-up milestones for the start-up benchmark: with LINKORA_STARTUP_TRACE
// naming a file, each milestone appends "<name> <wall clock in ns>" to it, so
// a script that noted the time before starting the program can tell how long
// each took. Without the variable nothing is written.
#pragma once

namespace starttrace {
void Mark(const char* name);
}
