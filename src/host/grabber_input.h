/*
 * Offers input monitoring over COM: a host picks a condition, a line mask and a polling delay,
 * registers a callback, then starts and stops the monitoring. Results come back through out
 * parameters because the HRESULT takes up the return value, whereas the exported C function for
 * the line count takes no out parameter. The table slots follow the declaration order, from slot 3
 * for IsModulePresent.
 */
#pragma once

#include <cstdint>

#include "com/com.h"
#include "host/callbacks.h"

// The grabber's own I/O module: input condition, lines, polling delay, callback and monitoring,
// as the exported I/O functions offer them for the current module.
inline constexpr IID IID_ITavrinGrabberInput{
    0xE5E2B9C6, 0x230B, 0x44B1, {0xB1, 0x0D, 0xD4, 0x45, 0xD0, 0x8E, 0xDA, 0x17}};

struct ITavrinGrabberInput : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE IsModulePresent(LONG* present) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetModuleCount(LONG* count) = 0;
    // name: in/out, replaced by a fresh copy that the caller frees.
    virtual HRESULT STDMETHODCALLTYPE GetModuleName(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetModuleID(LONG* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE InitModule(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetInputCondition(LONG condition) = 0;
    // The mask travels as a signed LONG: with bit 31 set it is negative here, yet has the same
    // bits as the uint32_t of the exported function.
    virtual HRESULT STDMETHODCALLTYPE SetInputLine(LONG line_mask) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetInputDelay(LONG milliseconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInputDelay(LONG* milliseconds) = 0;
    // The contexts are 32 bits wide on every platform, so a pointer fits in one only in a 32-bit
    // process.
    virtual HRESULT STDMETHODCALLTYPE SetIOCallback(IOCallback callback, uint32_t first_context,
                                                    uint32_t second_context) = 0;
    virtual HRESULT STDMETHODCALLTYPE StartMonitoring() = 0;
    virtual HRESULT STDMETHODCALLTYPE StopMonitoring() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStartInputCondition(LONG* condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStartInputCondition(LONG condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStopInputCondition(LONG* condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStopInputCondition(LONG condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStartInputLine(LONG* line) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStartInputLine(LONG line) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStopInputLine(LONG* line) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStopInputLine(LONG line) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInputLineCount(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInputLineInfo(LONG index, BSTR* name, LONG* line_mask) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInputLineState(LONG line, LONG* state) = 0;

protected:
    ~ITavrinGrabberInput() = default;
};
