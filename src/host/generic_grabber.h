/*
 * Lets a host run the grabber over COM: it allocates and queues buffers, starts and stops
 * acquisition, and fetches and releases images. Declaration order fixes the table slots, from slot
 * 3 for Load.
 */
#pragma once

#include "com/com.h"
#include "host/image_header.h"

// Grabbing: creating the camera card, the property frame, the image buffers, acquisition, and
// the hand-over of filled images.
inline constexpr IID IID_ITavrinGenericGrabber{
    0x1441B02A, 0xA85D, 0x4F5E, {0xB9, 0x70, 0x1F, 0x0F, 0xA7, 0x03, 0x23, 0xB5}};

struct ITavrinGenericGrabber : public IUnknown {
    // A BSTR carries its length in front of the text, so a plain wide string literal will not do
    // here.
    virtual HRESULT STDMETHODCALLTYPE Load(BSTR registry_path) = 0;
    virtual HRESULT STDMETHODCALLTYPE ShowPropertyPages(HWND parent, LONG mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE AllocateBuffers(SHORT count) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReallocateBuffers() = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteCurrentImage() = 0;
    virtual HRESULT STDMETHODCALLTYPE FreeBuffers() = 0;
    virtual HRESULT STDMETHODCALLTYPE ReleaseCurrentImage() = 0;
    virtual HRESULT STDMETHODCALLTYPE ReleaseAllImages() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBufferCount(SHORT* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueueNextBuffer() = 0;
    // The record holds pointers to the planes, so copying it does not copy the pixels.
    virtual HRESULT STDMETHODCALLTYPE GetNextImage(ImageHeader** image) = 0;
    virtual HRESULT STDMETHODCALLTYPE StartGrab() = 0;
    virtual HRESULT STDMETHODCALLTYPE StopGrab() = 0;
    virtual HRESULT STDMETHODCALLTYPE WakeGrabber() = 0;
    virtual HRESULT STDMETHODCALLTYPE WakeReader() = 0;

protected:
    ~ITavrinGenericGrabber() = default;
};
