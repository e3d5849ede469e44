#pragma once

namespace tvnhost {

// True when standard output goes to an interactive terminal, where a progress line may redraw
// itself; false for files, pipes and wherever it cannot be told.
bool StandardOutputIsTerminal();

}  // namespace tvnhost
