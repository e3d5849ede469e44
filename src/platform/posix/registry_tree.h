#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvn::platform::posix {

// Registry names compare with ASCII case folding and keep the case they were created with.
struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view left, std::string_view right) const;
};

inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;

// A value as the narrow (ANSI) registry functions see it: REG_SZ and REG_EXPAND_SZ data are
// UTF-8 bytes with their terminating zero, a REG_DWORD is four little-endian bytes.
struct RegistryValue {
    uint32_t type = kRegBinary;
    std::string data;
};

// The four little-endian bytes of a REG_DWORD, and back; nullopt for a value that is no
// REG_DWORD of four bytes.
std::string DwordData(uint32_t number);
std::optional<uint32_t> DwordNumber(const RegistryValue& value);

struct RegistryNode {
    std::map<std::string, RegistryValue, CaseInsensitiveLess> values;
    std::map<std::string, std::unique_ptr<RegistryNode>, CaseInsensitiveLess> subkeys;
};

// The two root keys: HKEY_CURRENT_USER and HKEY_CLASSES_ROOT.
struct RegistryTree {
    RegistryNode current_user;
    RegistryNode classes_root;
};

using KeyPath = std::vector<std::string>;

// The components of a backslash-separated key path; empty components are dropped.
KeyPath SplitKeyPath(std::string_view path);

// The key at `path` below `root`; nullptr when it does not exist.
const RegistryNode* FindKey(const RegistryNode& root, const KeyPath& path);
RegistryNode* FindKey(RegistryNode& root, const KeyPath& path);
// The key at `path`, created with every missing parent; `created` tells whether any was made.
RegistryNode& CreateKey(RegistryNode& root, const KeyPath& path, bool& created);
// Removes the key at a non-empty path with its subkeys; false when there was none.
bool EraseKey(RegistryNode& root, const KeyPath& path);

}  // namespace tvn::platform::posix
