#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "com/com.h"

namespace tvn::host::test {

// Calls entry `slot` of an object's method table with exactly these argument types, the way a
// host written in C reaches an interface: the object pointer first, then the arguments.
template <typename Result, typename... Arguments>
Result CallSlot(void* object, std::size_t slot, Arguments... arguments) {
    using Method = Result(STDMETHODCALLTYPE*)(void*, Arguments...);
    void* const* table = nullptr;
    std::memcpy(&table, object, sizeof table);
    Method method = nullptr;
    std::memcpy(&method, &table[slot], sizeof method);
    return method(object, arguments...);
}

// The convention of C++ member functions as a host compiled elsewhere calls them: __thiscall
// (the object in a register) on 32-bit Windows, the platform's default elsewhere.
#if defined(_WIN32) && !defined(_WIN64)
#define TVN_TEST_THISCALL __thiscall
#else
#define TVN_TEST_THISCALL
#endif

// Calls entry `slot` of a C++ object's table of virtual operations (not a COM interface) with
// exactly these argument types, through a plain function pointer.
// GCC names __thiscall on a plain function type pedantic, and applies it all the same.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#endif
template <typename Result, typename... Arguments>
Result CallMemberSlot(void* object, std::size_t slot, Arguments... arguments) {
    using Method = Result(TVN_TEST_THISCALL*)(void*, Arguments...);
    void* const* table = nullptr;
    std::memcpy(&table, object, sizeof table);
    Method method = nullptr;
    std::memcpy(&method, &table[slot], sizeof method);
    return method(object, arguments...);
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Implements IUnknown for a recording test object: every method notes its own name, so that a
// call through a slot shows which method the slot holds.
template <typename Interface>
class Recording : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return Hit(__func__); }
    ULONG STDMETHODCALLTYPE AddRef() override {
        Hit(__func__);
        return 1;
    }
    ULONG STDMETHODCALLTYPE Release() override {
        Hit(__func__);
        return 1;
    }

    const std::string& last() const { return last_; }

protected:
    ~Recording() = default;
    HRESULT Hit(const char* name) {
        last_ = name;
        return S_OK;
    }

private:
    std::string last_;
};

}  // namespace tvn::host::test
