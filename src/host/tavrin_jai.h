#pragma once

#include "com/com.h"

// The grabber's dual interface, described by the type library; it adds no methods of its own.
inline constexpr IID IID_ITavrinJAI{
    0xE7ACA19C, 0x53CA, 0x4CE4, {0x81, 0xA2, 0xFF, 0x79, 0x59, 0x62, 0x74, 0x69}};

struct ITavrinJAI : public IDispatch {
protected:
    ~ITavrinJAI() = default;
};
