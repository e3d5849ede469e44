#pragma once

namespace tvnhost {

// Ctrl-C while grabbing, and SIGTERM and SIGHUP (what `timeout`, service managers and a closed
// terminal send) alike: the first asks for a clean stop, the second for an immediate one (the
// camera is still stopped and the buffers freed); a third ends the process as usual.
void InstallInterruptHandler();
int InterruptCount();
// The signal that asked for the stop; 0 while none came.
int InterruptSignal();

}  // namespace tvnhost
