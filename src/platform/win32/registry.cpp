#include "platform/registry.h"

#include <windows.h>

#include <algorithm>

#include "platform/text.h"
#include "platform/win32/wide_text.h"

namespace tvn::platform {

struct RegistryKey::Impl {
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    explicit Impl(HKEY opened) : key(opened) {}
    ~Impl() { RegCloseKey(key); }

    HKEY key;
};

namespace {

HKEY RootKey(RegistryRoot root) {
    return root == RegistryRoot::kClassesRoot ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER;
}

REGSAM AccessMask(RegistryAccess access) {
    return access == RegistryAccess::kReadWrite ? KEY_READ | KEY_WRITE : KEY_READ;
}

// The path with empty components dropped: Win32 refuses a leading backslash or a doubled one.
std::string NormalizedPath(std::string_view path) {
    std::string result;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        if (end > start) {
            if (!result.empty()) result += '\\';
            result.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

// The value's type and its data, or nothing when it does not exist. The data is read into a
// buffer of at most max_bytes; nothing either when it does not fit.
struct StoredValue {
    DWORD type = REG_NONE;
    std::string data;
};

std::optional<StoredValue> QueryValue(HKEY key, std::string_view name, std::size_t max_bytes) {
    const std::string value_name(name);
    StoredValue value;
    DWORD size = 0;
    if (RegQueryValueExA(key, value_name.c_str(), nullptr, &value.type, nullptr, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The size asked before the read may differ from the data read (a narrow read converts
    // the stored text, and another process may change the value in between): read into the
    // larger of the two and retry while the value keeps growing within max_bytes.
    std::size_t capacity = std::min<std::size_t>(std::max<DWORD>(size, 1), max_bytes);
    for (;;) {
        value.data.assign(capacity, '\0');
        size = static_cast<DWORD>(capacity);
        const LONG result = RegQueryValueExA(key, value_name.c_str(), nullptr, &value.type,
                                             reinterpret_cast<BYTE*>(value.data.data()), &size);
        if (result == ERROR_SUCCESS) break;
        if (result != ERROR_MORE_DATA || capacity >= max_bytes) return std::nullopt;
        capacity = std::min<std::size_t>(std::max<std::size_t>(size, capacity * 2), max_bytes);
    }
    value.data.resize(size);
    return value;
}

constexpr std::size_t kUnlimited = UINT32_MAX;

bool FitsInDword(uint64_t size) {
    return size <= UINT32_MAX;
}

}  // namespace

std::unique_ptr<RegistryKey> RegistryKey::CreateOrOpen(RegistryRoot root, std::string_view path,
                                                       RegistryAccess access) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(RootKey(root), NormalizedPath(path).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, AccessMask(access), nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return nullptr;
    }
    return std::unique_ptr<RegistryKey>(new RegistryKey(std::make_unique<Impl>(key)));
}

std::unique_ptr<RegistryKey> RegistryKey::OpenExisting(RegistryRoot root, std::string_view path,
                                                       RegistryAccess access) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(RootKey(root), NormalizedPath(path).c_str(), 0, AccessMask(access), &key) !=
        ERROR_SUCCESS) {
        return nullptr;
    }
    return std::unique_ptr<RegistryKey>(new RegistryKey(std::make_unique<Impl>(key)));
}

RegistryKey::RegistryKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

RegistryKey::~RegistryKey() = default;

std::optional<uint32_t> RegistryKey::ReadDword(std::string_view name) const {
    const auto value = QueryValue(impl_->key, name, sizeof(DWORD));
    if (!value || value->type != REG_DWORD || value->data.size() != sizeof(DWORD)) {
        return std::nullopt;
    }
    DWORD number = 0;
    std::copy(value->data.begin(), value->data.end(), reinterpret_cast<char*>(&number));
    return number;
}

namespace {

// The text of a REG_SZ or REG_EXPAND_SZ value; null for any other type or for a text stored
// without its terminating zero.
std::optional<std::string> StoredText(const std::optional<StoredValue>& value) {
    if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
    if (value->data.empty()) return std::string();
    // Text that was stored without its terminating zero is not trusted.
    if (value->data.back() != '\0') return std::nullopt;
    return value->data.substr(0, value->data.find('\0'));  // the text ends at its first zero
}

}  // namespace

std::optional<std::string> RegistryKey::ReadString(std::string_view name,
                                                   std::size_t max_bytes) const {
    return StoredText(QueryValue(impl_->key, name, max_bytes));
}

std::optional<std::string> RegistryKey::ReadExpandedString(std::string_view name,
                                                           std::size_t max_bytes) const {
    const auto value = QueryValue(impl_->key, name, max_bytes);
    auto text = StoredText(value);
    if (text && value->type == REG_EXPAND_SZ) return ExpandEnvironmentText(*text);
    return text;
}

std::optional<std::string> RegistryKey::ReadBinary(std::string_view name) const {
    auto value = QueryValue(impl_->key, name, kUnlimited);
    if (!value || value->type != REG_BINARY) return std::nullopt;
    return std::move(value->data);
}

std::optional<std::u16string> RegistryKey::ReadWideString(std::string_view name) const {
    const std::wstring value_name = win32::Widen(name);
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExW(impl_->key, value_name.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Another process may change the value between the two reads: retry while it grows.
    std::wstring data;
    for (;;) {
        data.assign(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        const LONG result = RegQueryValueExW(impl_->key, value_name.c_str(), nullptr, &type,
                                             reinterpret_cast<BYTE*>(data.data()), &size);
        if (result == ERROR_SUCCESS) break;
        if (result != ERROR_MORE_DATA) return std::nullopt;
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    if (size == 0) return std::u16string();
    data.resize(size / sizeof(wchar_t));
    // Text that was stored without its terminating zero is not trusted.
    if (size % sizeof(wchar_t) != 0 || data.empty() || data.back() != L'\0') return std::nullopt;
    data.resize(data.find(L'\0'));
    return std::u16string(data.begin(), data.end());
}

bool RegistryKey::WriteWideString(std::string_view name, std::u16string_view text) {
    const std::wstring data(text.begin(), text.end());
    const std::size_t size = (data.size() + 1) * sizeof(wchar_t);  // with the terminating zero
    if (!FitsInDword(size)) return false;
    return RegSetValueExW(impl_->key, win32::Widen(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

bool RegistryKey::WriteDword(std::string_view name, uint32_t value) {
    const DWORD number = value;
    return RegSetValueExA(impl_->key, std::string(name).c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&number), sizeof(number)) == ERROR_SUCCESS;
}

namespace {

// A text value, stored with its terminating zero (length + 1 bytes).
bool WriteText(HKEY key, std::string_view name, std::string_view text, DWORD type) {
    const std::string data(text);
    const std::size_t size = data.size() + 1;
    if (!FitsInDword(size)) return false;
    return RegSetValueExA(key, std::string(name).c_str(), 0, type,
                          reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

}  // namespace

bool RegistryKey::WriteString(std::string_view name, std::string_view text) {
    return WriteText(impl_->key, name, text, REG_SZ);
}

bool RegistryKey::WriteExpandString(std::string_view name, std::string_view text) {
    return WriteText(impl_->key, name, text, REG_EXPAND_SZ);
}

bool RegistryKey::WriteBinary(std::string_view name, const void* data, std::size_t size) {
    if (!FitsInDword(size) || (data == nullptr && size != 0)) return false;
    return RegSetValueExA(impl_->key, std::string(name).c_str(), 0, REG_BINARY,
                          static_cast<const BYTE*>(data),
                          static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

bool RegistryKey::DeleteValue(std::string_view name) {
    return RegDeleteValueA(impl_->key, std::string(name).c_str()) == ERROR_SUCCESS;
}

bool DeleteRegistryKeyTree(RegistryRoot root, std::string_view path) {
    // An empty path names the root itself, whose whole content would go: refused.
    const std::string key_path = NormalizedPath(path);
    if (key_path.empty()) return false;
    const LONG result = RegDeleteTreeA(RootKey(root), key_path.c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

}  // namespace tvn::platform
