#pragma once

#include <cstdint>

// The record of one image that the host receives from GetNextImage. Its layout is fixed by the
// host: three pointers, then the time stamp. 20 bytes on 32-bit Windows.
struct ImageHeader {
    uint8_t* data;          // start of the image data
    uint8_t* plane2;        // second plane of a planar RGB format, else null
    uint8_t* plane3;        // third plane of a planar RGB format, else null
    int32_t seconds;        // whole seconds since 1970-01-01 00:00:00 UTC
    uint16_t milliseconds;  // 0 to 999
    uint16_t microseconds;  // 0 to 999
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(ImageHeader) == 20, "the host reads a 20-byte ImageHeader");
#endif
static_assert(sizeof(ImageHeader) == 3 * sizeof(void*) + 8, "ImageHeader must not be padded");
