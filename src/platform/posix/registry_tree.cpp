/*
 * Implements the name order, number encoding and key lookup of the in-memory registry tree. Paths
 * are split into components first, and each component then selects one level of subkeys through
 * the case-insensitive map. Lookup stops at the first missing component, while creation fills it
 * in and goes on.
 */
#include "platform/posix/registry_tree.h"

#include <algorithm>

namespace tvn::platform::posix {
namespace {

char FoldCase(char c) {
    // Other bytes pass unchanged, so UTF-8 letters outside ASCII differ by case.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool CaseInsensitiveLess::operator()(std::string_view left, std::string_view right) const {
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [](char a, char b) { return FoldCase(a) < FoldCase(b); });
}

std::string DwordData(uint32_t number) {
    std::string data(4, '\0');
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    for (std::size_t i = 0; i < 4; ++i) data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return data;
}

std::optional<uint32_t> DwordNumber(const RegistryValue& value) {
    if (value.type != kRegDword || value.data.size() != 4) return std::nullopt;
    uint32_t number = 0;
    for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(value.data[i]);
    return number;
}

KeyPath SplitKeyPath(std::string_view path) {
    KeyPath components;
    while (!path.empty()) {
        const auto separator = path.find('\\');
        const std::string_view component = path.substr(0, separator);
        if (!component.empty()) components.emplace_back(component);
        if (separator == std::string_view::npos) break;
        path.remove_prefix(separator + 1);
    }
    return components;
}

const RegistryNode* FindKey(const RegistryNode& root, const KeyPath& path) {
    const RegistryNode* node = &root;
    for (const std::string& component : path) {
        const auto found = node->subkeys.find(component);
        if (found == node->subkeys.end()) return nullptr;
        node = found->second.get();
    }
    return node;
}

RegistryNode* FindKey(RegistryNode& root, const KeyPath& path) {
    // Casting const away is sound because the caller's root was not const.
    return const_cast<RegistryNode*>(FindKey(static_cast<const RegistryNode&>(root), path));
}

RegistryNode& CreateKey(RegistryNode& root, const KeyPath& path, bool& created) {
    RegistryNode* node = &root;
    for (const std::string& component : path) {
        auto& child = node->subkeys[component];
        if (!child) {
            child = std::make_unique<RegistryNode>();
            // Set but not cleared here, so the caller must start with false.
            created = true;
        }
        node = child.get();
    }
    return *node;
}

bool EraseKey(RegistryNode& root, const KeyPath& path) {
    // An empty path means the root, which has no parent to be erased from.
    if (path.empty()) return false;
    RegistryNode* parent = FindKey(root, KeyPath(path.begin(), path.end() - 1));
    return parent != nullptr && parent->subkeys.erase(path.back()) > 0;
}

}  // namespace tvn::platform::posix
