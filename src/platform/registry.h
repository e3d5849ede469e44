#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tvn::platform {

enum class RegistryRoot { kCurrentUser, kClassesRoot };
enum class RegistryAccess { kRead, kReadWrite };

// An open registry key. Key paths and value names are narrow texts in the thread's ANSI code
// page, components separated by backslashes; names compare case-insensitively and empty path
// components are ignored. An empty value name is the key's default value.
class RegistryKey {
public:
    // Creates the key (and every missing parent) or opens it; nullptr on failure.
    static std::unique_ptr<RegistryKey> CreateOrOpen(RegistryRoot root, std::string_view path,
                                                     RegistryAccess access);
    // Opens an existing key only; nullptr when it does not exist or cannot be opened.
    static std::unique_ptr<RegistryKey> OpenExisting(RegistryRoot root, std::string_view path,
                                                     RegistryAccess access);

    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // The value when it exists and is REG_DWORD; any other type counts as missing.
    std::optional<uint32_t> ReadDword(std::string_view name) const;
    // The text when the value is REG_SZ or REG_EXPAND_SZ and its stored data ends with a zero
    // byte (an empty value gives an empty text), and it fits in max_bytes including the zero.
    std::optional<std::string> ReadString(std::string_view name,
                                          std::size_t max_bytes = 65536) const;
    // As ReadString; the text of a REG_EXPAND_SZ value comes with its %NAME% references to
    // environment variables expanded (max_bytes bounds the stored text, not the expansion).
    std::optional<std::string> ReadExpandedString(std::string_view name,
                                                  std::size_t max_bytes = 65536) const;
    // The bytes of a REG_BINARY value.
    std::optional<std::string> ReadBinary(std::string_view name) const;
    // ReadString's text as UTF-16, for texts the ANSI code page cannot hold (file paths).
    std::optional<std::u16string> ReadWideString(std::string_view name) const;

    bool WriteDword(std::string_view name, uint32_t value);
    // REG_SZ, stored with its terminating zero (length + 1 bytes).
    bool WriteString(std::string_view name, std::string_view text);
    // REG_EXPAND_SZ, stored like WriteString.
    bool WriteExpandString(std::string_view name, std::string_view text);
    // REG_SZ from UTF-16, stored without loss whatever the ANSI code page.
    bool WriteWideString(std::string_view name, std::u16string_view text);
    bool WriteBinary(std::string_view name, const void* data, std::size_t size);
    bool DeleteValue(std::string_view name);

private:
    struct Impl;
    explicit RegistryKey(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Deletes a key with all its subkeys and values; true when the key is gone afterwards.
bool DeleteRegistryKeyTree(RegistryRoot root, std::string_view path);

}  // namespace tvn::platform
