#pragma once

namespace tvnhost {

// Ctrl-C while grabbing: the first asks for a clean stop, the second for an immediate one (the
// camera is still stopped and the buffers freed); a third ends the process as usual.
void InstallInterruptHandler();
int InterruptCount();

}  // namespace tvnhost
