#pragma once

#include <cstdint>

#include "host/image_header.h"

// Corrections applied to each committed image.

// Adds offset_us microseconds to the header's time stamp, carrying into the seconds.
void ApplyTimeOffset(ImageHeader& header, int32_t offset_us);

// Adds offset_frames (only its low eight bits, as a signed number) to the linear time code in
// the first four bytes of the image: frames, seconds, minutes, hours, each two binary-coded
// decimal digits. Frames and hours use the low six bits of their byte, seconds and minutes the
// low seven; the remaining flag bits are kept. Frames wrap at frame_rate, the day at midnight.
void AdjustTimeCode(uint8_t* code, int32_t offset_frames, int32_t frame_rate);
