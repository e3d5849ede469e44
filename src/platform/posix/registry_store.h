#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/posix/registry_tree.h"

namespace tvn::platform::posix {

// The registry of every process of the user: one REGEDIT4 file at TVN_REGISTRY, else
// $XDG_CONFIG_HOME/tavrin/registry.reg (~/.config when unset). Readers see the file as the
// last complete write left it; writers serialise on a lock file beside it.
class RegistryStore {
public:
    enum class Change { kFailed, kUnchanged, kChanged };

    static std::string FilePath();

    // The store as the file holds it now (a missing file is an empty store).
    static std::shared_ptr<const RegistryTree> Read();

    // Locks the store, reads the file, applies `change` and, when it changed the tree, writes
    // a new file in place of the old one. False when the change failed or was not written.
    static bool Modify(const std::function<Change(RegistryTree&)>& change);
};

}  // namespace tvn::platform::posix
