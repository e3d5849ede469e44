#pragma once

#include <cstdint>

// Input support: line monitors, each a thread that polls one line and calls the host back on
// every change. The host calls this object's operations through its table directly.
class CInputSupport {
public:
    virtual int32_t GetInputLevel(uint32_t source, uint32_t line) = 0;

protected:
    CInputSupport() = default;
    // Not virtual: a virtual destructor would take two table slots with some compilers and move
    // the host's slot numbers; the card is destroyed through its first base only.
    ~CInputSupport() = default;
    CInputSupport(const CInputSupport&) = delete;
    CInputSupport& operator=(const CInputSupport&) = delete;
};
