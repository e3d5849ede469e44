/*
 * Declares the COM interface for listing a camera's adjustments and for reading, setting or
 * executing them. A client walks the positions up to the count, takes each key from the info call
 * and uses that key in the other calls.
 */
#pragma once

#include "com/com.h"

// The camera's numeric values and commands, addressed by key.
inline constexpr IID IID_ITavrinAdjustment{
    0xE2DEE0AB, 0x6201, 0x4230, {0xA6, 0x37, 0x1B, 0xAD, 0x7E, 0x55, 0xE7, 0x69}};

// The order of the methods fixes their slots in the method table, so reordering or inserting one
// breaks clients already built against it.
struct ITavrinAdjustment : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetAdjustmentCount(LONG* count) = 0;
    // name: in/out, replaced by a fresh copy that the caller frees.
    virtual HRESULT STDMETHODCALLTYPE GetAdjustmentInfo(LONG position, LONG* key, BSTR* name,
                                                        LONG* minimum, LONG* maximum,
                                                        double* minimum_double,
                                                        double* maximum_double, LONG* integer_flag,
                                                        LONG* attribute1, LONG* attribute2,
                                                        LONG* attribute3, LONG* command_flag) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdjustmentInt(LONG key, LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdjustmentInt(LONG key, LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdjustmentDouble(LONG key, double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdjustmentDouble(LONG key, double value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdjustmentAux(LONG key, LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdjustmentAux(LONG key, LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExecuteAdjustment(LONG key) = 0;

protected:
    // Protected, so that no client can delete through the interface; lifetime goes through
    // Release. It is not virtual, as that would add entries to the method table.
    ~ITavrinAdjustment() = default;
};
