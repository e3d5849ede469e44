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
