#pragma once

#include <cstdint>

namespace tvn::sim {

// What one frame looks like, taken from the camera's nodes when acquisition starts.
struct FrameFormat {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t offset_x = 0;
    uint32_t offset_y = 0;
    uint32_t pixel_format = 0;
    uint32_t payload = 0;  // image bytes: width x height x bits per pixel / 8
    double frame_rate = 30.0;
    uint32_t time_code_rate = 0;  // frames per second of the LTC time code; 0: none
    uint32_t lose_every = 0;      // frames N, 2N, ... are lost on the way; 0: none
};

// Bits per pixel of a GigE Vision pixel format value (bits 16 to 23); 8 when it says none.
uint32_t BitsPerPixel(uint32_t pixel_format);

// The LTC time code of frame `counter` at `rate` frames per second, as the four bytes frames,
// seconds, minutes, hours (binary-coded decimal), packed little-endian into 32 bits.
uint32_t TimeCodeOf(uint64_t counter, uint32_t rate);

// Writes frame `counter` into a buffer of `size` bytes, never past it: unless minimal, a test
// pattern that moves by one step per frame over the image bytes; then, when the format has a
// time code rate, the time code in bytes 0 to 3; then the counter, little-endian, in bytes 8
// to 15. Returns the number of image bytes the frame holds (the payload, cut to the buffer).
uint32_t WriteFrame(uint8_t* data, uint32_t size, const FrameFormat& format, uint64_t counter,
                    bool minimal);

}  // namespace tvn::sim
