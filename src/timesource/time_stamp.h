#pragma once

#include "host/image_header.h"

// A loaded time-source plug-in: an optional library that delivers an external time reference
// (GPS, linear time code) and may rework each image's time record. The frame buffer list owns
// at most one and calls it at the start and stop of acquisition and once per image.
class CTimeStamp {
public:
    CTimeStamp() = default;
    virtual ~CTimeStamp() = default;
    CTimeStamp(const CTimeStamp&) = delete;
    CTimeStamp& operator=(const CTimeStamp&) = delete;

    // Reworks the time record of one image, after the timebase has stamped it.
    virtual bool ProcessImageData(ImageHeader* /*header*/) { return false; }
    // Acquisition starts.
    virtual void ClearEvents() {}
    // Acquisition stops.
    virtual void Uninitialize() {}
};
