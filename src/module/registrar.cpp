/*
 * Turns a parsed registry script into keys and values, and takes them away again. Both directions
 * walk the key tree recursively, building paths from parent to child, and reach the registry
 * through a RegistryTarget. Registration stops at the first failure and falls back on
 * unregistration, which carries on past failures.
 */
#include "module/registrar.h"

#include "platform/registry.h"
#include "platform/text.h"

namespace tvn::module {
namespace {

using platform::RegistryAccess;
using platform::RegistryKey;
using platform::RegistryRoot;

// A top-level key has an empty parent and gets no leading backslash: "" with "A" gives "A", and
// "A" with "B" gives "A\B".
std::string SubkeyPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + '\\' + name;
}

// The script's text with every %MODULE% replaced by the module's path.
std::u16string Expanded(std::string_view text, std::u16string_view module_path) {
    constexpr std::string_view kModule = "%MODULE%";
    std::u16string result;
    for (;;) {
        const std::size_t found = text.find(kModule);
        // When no marker is left, found is npos and substr takes all the rest. For "%MODULE%,1"
        // the first pass adds an empty text and the path, the second adds ",1". The inserted path
        // is not searched for markers.
        result += platform::AnsiToUtf16(text.substr(0, found));
        if (found == std::string_view::npos) return result;
        result += module_path;
        text.remove_prefix(found + kModule.size());
    }
}

bool RegisterKey(const ScriptKey& key, const std::string& parent, std::u16string_view module_path,
                 RegistryTarget& target) {
    const std::string path = SubkeyPath(parent, key.name);
    // A ForceRemove key starts afresh, so that nothing of an earlier registration stays below it.
    if (key.removal == KeyRemoval::kForceRemove && !target.DeleteTree(path)) return false;
    // The key has to exist before its values are written, because WriteText works on existing keys
    // only.
    if (!target.CreateKey(path)) return false;
    if (key.default_text && !target.WriteText(path, {}, Expanded(*key.default_text, module_path))) {
        return false;
    }
    for (const ScriptValue& value : key.values) {
        if (!target.WriteText(path, value.name, Expanded(value.text, module_path))) return false;
    }
    for (const ScriptKey& subkey : key.subkeys) {
        if (!RegisterKey(subkey, path, module_path, target)) return false;
    }
    return true;
}

bool UnregisterKey(const ScriptKey& key, const std::string& parent, RegistryTarget& target) {
    const std::string path = SubkeyPath(parent, key.name);
    // Deleting the tree covers the subkeys, so only a NoRemove key needs the walk below; that key
    // itself stays.
    if (key.removal != KeyRemoval::kNoRemove) return target.DeleteTree(path);
    bool removed = true;
    // The call stands left of && so that later subkeys are still visited after one has failed.
    for (const ScriptKey& subkey : key.subkeys)
        removed = UnregisterKey(subkey, path, target) && removed;
    return removed;
}

}  // namespace

bool ClassesRootTarget::CreateKey(const std::string& path) {
    return RegistryKey::CreateOrOpen(RegistryRoot::kClassesRoot, path, RegistryAccess::kRead) !=
           nullptr;
}

bool ClassesRootTarget::WriteText(const std::string& path, const std::string& name,
                                  std::u16string_view text) {
    const auto key =
        RegistryKey::OpenExisting(RegistryRoot::kClassesRoot, path, RegistryAccess::kReadWrite);
    return key && key->WriteWideString(name, text);
}

bool ClassesRootTarget::DeleteTree(const std::string& path) {
    return platform::DeleteRegistryKeyTree(RegistryRoot::kClassesRoot, path);
}

bool RegisterScript(const std::vector<ScriptKey>& keys, std::u16string_view module_path,
                    RegistryTarget& target) {
    for (const ScriptKey& key : keys) {
        if (!RegisterKey(key, {}, module_path, target)) {
            // All keys are passed, even those not reached yet, since a missing key counts as
            // removed. The outcome is ignored: the registration has failed either way.
            UnregisterScript(keys, target);
            return false;
        }
    }
    return true;
}

bool UnregisterScript(const std::vector<ScriptKey>& keys, RegistryTarget& target) {
    bool removed = true;
    for (const ScriptKey& key : keys) removed = UnregisterKey(key, {}, target) && removed;
    return removed;
}

}  // namespace tvn::module
