#pragma once

#include <optional>
#include <string>
#include <vector>

#include "com/com.h"

namespace tvnhost {

// Which time source stamped the frames of the last start of acquisition, as the module's debug
// output tells it: "system" without a plug-in; the plug-in's name as the registry gave it; or
// "system" with the name of the plug-in that failed and the module's reason.
std::string TimeSourceOfLastStart(const std::vector<std::string>& module_lines);

// The summary's line: the time source and the synchronisation status the grabber reports
// for it (ITavrinTimeSourceProp), when there is one to report.
std::string TimeSourceSummary(const std::string& source, std::optional<LONG> sync_status);

}  // namespace tvnhost
