#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "com/com_base.h"
#include "com/wide_string.h"

namespace tvn::com {

// A new BSTR holding text, for the caller to free; null when no memory is left.
inline BSTR AllocBstr(std::u16string_view text) {
    if (text.size() > std::numeric_limits<UINT>::max()) return nullptr;
    BSTR copy = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
    if (copy) {
        for (std::size_t i = 0; i < text.size(); ++i) copy[i] = static_cast<OLECHAR>(text[i]);
    }
    return copy;
}

// Replaces the string in *target (freed, when there is one) with a fresh copy of text: how names
// are handed to a caller that owns the string. False, with *target unchanged, when no memory is
// left or target is null.
inline bool ReplaceBstr(BSTR* target, std::u16string_view text) {
    if (!target) return false;
    BSTR copy = AllocBstr(text);
    if (!copy) return false;
    SysFreeString(*target);
    *target = copy;
    return true;
}

// Owns one BSTR.
class ScopedBstr {
public:
    ScopedBstr() = default;
    // A copy of text; null when no memory is left.
    explicit ScopedBstr(std::u16string_view text) : text_(AllocBstr(text)) {}
    ScopedBstr(ScopedBstr&& other) noexcept : text_(other.Detach()) {}
    ScopedBstr& operator=(ScopedBstr&& other) noexcept {
        if (this != &other) Reset(other.Detach());
        return *this;
    }
    ScopedBstr(const ScopedBstr&) = delete;
    ScopedBstr& operator=(const ScopedBstr&) = delete;
    ~ScopedBstr() { SysFreeString(text_); }

    // Takes over a string that the caller owns.
    static ScopedBstr Adopt(BSTR text) {
        ScopedBstr owner;
        owner.text_ = text;
        return owner;
    }

    BSTR Get() const { return text_; }
    UINT Length() const { return SysStringLen(text_); }
    std::u16string ToU16String() const { return BstrToU16String(text_); }

    // Frees the held string and takes text over.
    void Reset(BSTR text = nullptr) {
        if (text != text_) SysFreeString(std::exchange(text_, text));
    }
    // For an out-argument: frees the held string and lets the callee store a new one.
    BSTR* Receive() {
        Reset();
        return &text_;
    }
    // Hands the string over to the caller.
    BSTR Detach() { return std::exchange(text_, nullptr); }

private:
    BSTR text_ = nullptr;
};

}  // namespace tvn::com
