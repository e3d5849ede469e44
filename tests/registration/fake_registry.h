/*
 * Keeps registry keys and values in two maps for tests of the registrar. Every change made through
 * the interface first passes through Refused, which counts it and may turn it down before either
 * map is touched. Lookups lower the case of their names just as the changes do, and are not
 * counted.
 */
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "module/registrar.h"

namespace tvn::registration_test {

// HKEY_CLASSES_ROOT in memory, with key paths in lower case, that refuses its Nth change when
// told to: the registrar's view of a registry that turns a write down.
class FakeRegistry final : public module::RegistryTarget {
public:
    // Values by "key path|value name"; keys by path.
    std::map<std::string, std::u16string> values;
    // Presence in the map is what marks a key; CreateKey stores true for each.
    std::map<std::string, bool> keys;
    // The change (counting from 1) that fails; none when unset.
    std::optional<std::size_t> failing_change;
    // A test can set this back to 0 after its preparations, so that failing_change counts from
    // there.
    std::size_t changes = 0;

    bool CreateKey(const std::string& path) override {
        if (Refused()) return false;
        std::string prefix;
        // Parents are created as well: "A\\B" enters "a" and then "a\\b". After the last part end
        // is the path's length, so start moves past it and the loop stops.
        for (std::size_t start = 0; start <= path.size();) {
            const std::size_t end = std::min(path.find('\\', start), path.size());
            prefix = Lower(path.substr(0, end));
            keys[prefix] = true;
            start = end + 1;
        }
        return true;
    }
    bool WriteText(const std::string& path, const std::string& name,
                   std::u16string_view text) override {
        // Refused is asked first, so a write to a missing key counts as a change too.
        if (Refused() || !keys.contains(Lower(path))) return false;
        values[Lower(path) + '|' + Lower(name)] = std::u16string(text);
        return true;
    }
    bool DeleteTree(const std::string& path) override {
        if (Refused()) return false;
        const std::string key = Lower(path);
        std::erase_if(keys, [&](const auto& entry) { return Below(entry.first, key); });
        std::erase_if(values, [&](const auto& entry) {
            return Below(entry.first.substr(0, entry.first.find('|')), key);
        });
        return true;
    }

    std::optional<std::u16string> Value(const std::string& path, const std::string& name) const {
        const auto found = values.find(Lower(path) + '|' + Lower(name));
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
    bool HasKey(const std::string& path) const { return keys.contains(Lower(path)); }

private:
    bool Refused() {
        ++changes;
        // Equal, not "at least": later changes go through again, including those that undo a
        // registration.
        return failing_change && changes == *failing_change;
    }

    // The backslash check keeps siblings apart: "clsid\\x" lies below "clsid", while "clsidx" does
    // not.
    static bool Below(const std::string& path, const std::string& key) {
        return path == key ||
               (path.size() > key.size() && path.starts_with(key) && path[key.size()] == '\\');
    }
    static std::string Lower(std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
};

}  // namespace tvn::registration_test
