#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "module/registry_script.h"

namespace tvn::module {

// Where the registrar writes: the keys below HKEY_CLASSES_ROOT, named by backslash paths.
class RegistryTarget {
public:
    virtual ~RegistryTarget() = default;
    // Creates the key and its missing parents; true when it exists afterwards.
    virtual bool CreateKey(const std::string& path) = 0;
    // A text value of an existing key; an empty name is the key's default value.
    virtual bool WriteText(const std::string& path, const std::string& name,
                           std::u16string_view text) = 0;
    // Removes the key with everything below it; true when it is gone afterwards.
    virtual bool DeleteTree(const std::string& path) = 0;
};

// HKEY_CLASSES_ROOT of this machine (on Linux, that part of the registry store).
class ClassesRootTarget final : public RegistryTarget {
public:
    bool CreateKey(const std::string& path) override;
    bool WriteText(const std::string& path, const std::string& name,
                   std::u16string_view text) override;
    bool DeleteTree(const std::string& path) override;
};

// Writes every key and value of the script, with %MODULE% in the texts replaced by the module's
// path. When a write fails, what was written is removed again (as Unregister removes it) and
// the result is false.
bool RegisterScript(const std::vector<ScriptKey>& keys, std::u16string_view module_path,
                    RegistryTarget& target);
// Removes the script's keys: each key whole unless it is marked NoRemove, whose subkeys are
// visited instead. Keys that are missing count as removed. False when a key stays.
bool UnregisterScript(const std::vector<ScriptKey>& keys, RegistryTarget& target);

}  // namespace tvn::module
