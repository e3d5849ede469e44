#pragma once

#include <optional>
#include <string>

namespace tvnhost {

// The grabber's table of cameras in use, shared by every process that has the module loaded:
// the MAC addresses of the cameras some grabber holds, run together. The table exists only
// while some process holds it; when none does, no camera is in use. A camera is in use while
// the grabber that holds it holds its lock, whatever the text says.
class InUseTable {
public:
    // Reads the table as it stands; an unreadable table leaves every camera "unknown".
    static InUseTable Read();

    enum class State { kFree, kInUse, kUnknown };
    State StateOf(const std::string& mac_address) const;

private:
    std::optional<std::string> text_;
};

const char* StateName(InUseTable::State state);

}  // namespace tvnhost
