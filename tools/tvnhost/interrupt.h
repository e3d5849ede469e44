#pragma once

#include <string>

namespace tvnhost {

// Ctrl-C while grabbing, and SIGTERM and SIGHUP (what `timeout`, service managers and a closed
// terminal send) alike; on Windows Ctrl-Break and the closing of the console too: the first asks
// for a clean stop, the second for an immediate one (the camera is still stopped and the buffers
// freed); a third ends the process as usual.
// Installing starts a run afresh: no request has come.
void InstallInterruptHandler();
int InterruptCount();
// What asked for the stop: "Ctrl-C", "SIGTERM", "Ctrl-Break", "the console closing", ...
std::string InterruptName();
// Called once the run's output is complete. Windows ends the process as soon as the handler of a
// closing console returns: the handler waits for this (a few seconds at the most).
void RunEnded();

#if defined(_WIN32)
// The handler of the console's events (CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT, ...) as
// Windows calls it, on a thread of its own: nonzero when the event was handled.
int __stdcall OnConsoleEvent(unsigned long event);
#endif

}  // namespace tvnhost
