/*
 * Implements registry keys and values on top of the trees that RegistryStore hands out. An open
 * key is just a root, a split path and an access mode, and each operation looks the path up again:
 * reads in the tree from RegistryStore::Read, writes in the one passed to a RegistryStore::Modify
 * callback. An open key therefore does not keep its node alive; once the node is deleted, reads
 * find nothing and writes fail. The callback's Change tells the store whether the tree was
 * altered, left alone or the operation failed.
 */
#include "platform/registry.h"

#include <cstring>

#include "platform/posix/registry_store.h"
#include "platform/text.h"

namespace tvn::platform {

using posix::KeyPath;
using posix::RegistryNode;
using posix::RegistryStore;
using posix::RegistryTree;
using posix::RegistryValue;
using Change = RegistryStore::Change;

namespace {

// The tree's key for a root of the interface.
template <typename Tree>
auto& RootKey(Tree& tree, RegistryRoot root) {
    // A const tree yields a const key and a mutable tree a mutable one, so readers and writers
    // share this choice.
    return root == RegistryRoot::kCurrentUser ? tree.current_user : tree.classes_root;
}

}  // namespace

// Holds no pointer to a node, since a node belongs to one tree and would not follow later changes.
struct RegistryKey::Impl {
    RegistryRoot root = RegistryRoot::kCurrentUser;
    KeyPath path;
    RegistryAccess access = RegistryAccess::kRead;

    // The result points into `tree`, so the caller must keep that tree while using it. A missing
    // key and a missing value both give null.
    const RegistryValue* FindValue(const RegistryTree& tree, std::string_view name) const {
        const RegistryNode* key = posix::FindKey(RootKey(tree, root), path);
        if (key == nullptr) return nullptr;
        const auto found = key->values.find(name);
        return found == key->values.end() ? nullptr : &found->second;
    }

    // Applies `change` to this key, which must still exist (as a deleted Win32 key refuses).
    template <typename Function>
    bool Modify(Function change) const {
        // Access is enforced here, before the store is touched; opening a key only records the
        // mode.
        if (access != RegistryAccess::kReadWrite) return false;
        return RegistryStore::Modify([&](RegistryTree& tree) {
            // Looked up inside the callback, in the very tree being changed, so a key deleted
            // since it was opened is noticed.
            RegistryNode* key = posix::FindKey(RootKey(tree, root), path);
            return key == nullptr ? Change::kFailed : change(*key);
        });
    }

    bool WriteValue(std::string_view name, uint32_t type, std::string data) const {
        // The callback moves `data` away, so it is good for a single run.
        return Modify([&](RegistryNode& key) {
            // An existing value keeps the case of its name.
            key.values.insert_or_assign(std::string(name), RegistryValue{type, std::move(data)});
            return Change::kChanged;
        });
    }
};

RegistryKey::RegistryKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RegistryKey::~RegistryKey() = default;

std::unique_ptr<RegistryKey> RegistryKey::CreateOrOpen(RegistryRoot root, std::string_view path,
                                                       RegistryAccess access) {
    auto impl = std::make_unique<Impl>(Impl{root, posix::SplitKeyPath(path), access});
    // Creating needs no write access to the key, as with RegCreateKeyEx.
    if (posix::FindKey(RootKey(*RegistryStore::Read(), root), impl->path) == nullptr) {
        // The key may have appeared since the look above. CreateKey then leaves `created` false,
        // and the change counts as kUnchanged, not as a failure.
        const bool ok = RegistryStore::Modify([&impl](RegistryTree& tree) {
            bool created = false;
            posix::CreateKey(RootKey(tree, impl->root), impl->path, created);
            return created ? Change::kChanged : Change::kUnchanged;
        });
        if (!ok) return nullptr;
    }
    return std::unique_ptr<RegistryKey>(new RegistryKey(std::move(impl)));
}

std::unique_ptr<RegistryKey> RegistryKey::OpenExisting(RegistryRoot root, std::string_view path,
                                                       RegistryAccess access) {
    auto impl = std::make_unique<Impl>(Impl{root, posix::SplitKeyPath(path), access});
    // The tree from Read lives only to the end of this condition, so the node found is compared
    // with null and not kept.
    if (posix::FindKey(RootKey(*RegistryStore::Read(), root), impl->path) == nullptr)
        return nullptr;
    return std::unique_ptr<RegistryKey>(new RegistryKey(std::move(impl)));
}

std::optional<uint32_t> RegistryKey::ReadDword(std::string_view name) const {
    // Kept in a variable because `value` points into it.
    const auto tree = RegistryStore::Read();
    const RegistryValue* value = impl_->FindValue(*tree, name);
    if (value == nullptr) return std::nullopt;
    return posix::DwordNumber(*value);
}

namespace {

// The text of a REG_SZ or REG_EXPAND_SZ value stored with its terminating zero within
// max_bytes; null otherwise.
std::optional<std::string> StoredText(const RegistryValue* value, std::size_t max_bytes) {
    if (value == nullptr || (value->type != posix::kRegSz && value->type != posix::kRegExpandSz)) {
        return std::nullopt;
    }
    const std::string& data = value->data;
    // The limit counts the terminating zero: "abc" takes 4 bytes, so a max_bytes of 3 refuses it.
    // The test for empty must precede back().
    if (data.empty() || data.back() != '\0' || data.size() > max_bytes) return std::nullopt;
    // Cut at the first zero, which may come before the last: the bytes of "ab", zero, "cd", zero
    // give "ab".
    return data.substr(0, data.find('\0'));
}

}  // namespace

std::optional<std::string> RegistryKey::ReadString(std::string_view name,
                                                   std::size_t max_bytes) const {
    const auto tree = RegistryStore::Read();
    return StoredText(impl_->FindValue(*tree, name), max_bytes);
}

std::optional<std::string> RegistryKey::ReadExpandedString(std::string_view name,
                                                           std::size_t max_bytes) const {
    const auto tree = RegistryStore::Read();
    const RegistryValue* value = impl_->FindValue(*tree, name);
    auto text = StoredText(value, max_bytes);
    // A text present implies that `value` is not null. REG_SZ text is returned as stored, even if
    // it contains variable references.
    if (text && value->type == posix::kRegExpandSz) return ExpandEnvironmentText(*text);
    return text;
}

std::optional<std::string> RegistryKey::ReadBinary(std::string_view name) const {
    const auto tree = RegistryStore::Read();
    const RegistryValue* value = impl_->FindValue(*tree, name);
    // An empty REG_BINARY value gives an empty string, distinct from the null of a missing value
    // or another type.
    if (value == nullptr || value->type != posix::kRegBinary) return std::nullopt;
    return value->data;
}

// The store holds UTF-8, which is also the narrow texts' code page here.
std::optional<std::u16string> RegistryKey::ReadWideString(std::string_view name) const {
    // ReadString's checks apply here too, and a REG_EXPAND_SZ text comes back unexpanded.
    const auto text = ReadString(name);
    if (!text) return std::nullopt;
    return AnsiToUtf16(*text);
}

bool RegistryKey::WriteWideString(std::string_view name, std::u16string_view text) {
    return WriteString(name, Utf16ToUtf8(text));
}

bool RegistryKey::WriteDword(std::string_view name, uint32_t value) {
    return impl_->WriteValue(name, posix::kRegDword, posix::DwordData(value));
}

bool RegistryKey::WriteString(std::string_view name, std::string_view text) {
    std::string data(text);
    // StoredText refuses data without this zero. Empty text is thus stored as one byte and reads
    // back as empty, not as missing.
    data.push_back('\0');
    return impl_->WriteValue(name, posix::kRegSz, std::move(data));
}

bool RegistryKey::WriteExpandString(std::string_view name, std::string_view text) {
    std::string data(text);
    // The text is stored unexpanded; ReadExpandedString expands it at each read.
    data.push_back('\0');
    return impl_->WriteValue(name, posix::kRegExpandSz, std::move(data));
}

bool RegistryKey::WriteBinary(std::string_view name, const void* data, std::size_t size) {
    // Null is accepted with size 0, which stores an empty value; memcpy is skipped then, as it
    // must not be given a null pointer.
    if (data == nullptr && size > 0) return false;
    std::string bytes(size, '\0');
    if (size > 0) std::memcpy(bytes.data(), data, size);
    return impl_->WriteValue(name, posix::kRegBinary, std::move(bytes));
}

bool RegistryKey::DeleteValue(std::string_view name) {
    return impl_->Modify([name](RegistryNode& key) {
        const auto found = key.values.find(name);
        // Deleting a value that is not there is a failure, as is deleting from a key that is gone.
        if (found == key.values.end()) return Change::kFailed;
        key.values.erase(found);
        return Change::kChanged;
    });
}

// Works on a path rather than an open key, so no RegistryAccess is consulted. When EraseKey
// returns false the outcome is kUnchanged, unlike DeleteValue, which answers kFailed for a missing
// value.
bool DeleteRegistryKeyTree(RegistryRoot root, std::string_view path) {
    const KeyPath components = posix::SplitKeyPath(path);
    if (components.empty()) return false;  // a root key is never deleted
    return RegistryStore::Modify([&](RegistryTree& tree) {
        return posix::EraseKey(RootKey(tree, root), components) ? Change::kChanged
                                                                : Change::kUnchanged;
    });
}

}  // namespace tvn::platform
