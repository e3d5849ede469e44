/*
 * Lets a host walk the camera's groups and features and read or write their values over COM. A
 * host asks for a count, turns a position into a key with GetGroup or GetFeature, and passes the
 * group and feature keys to the value methods; the kind from GetFeature tells which value methods
 * fit. COM callers find a method by its place in the table, so the declaration order is a binary
 * contract: after the three IUnknown slots, GetGroupCount is slot 3 and GetStoreName slot 21.
 */
#pragma once

#include <cstdint>

#include "com/com.h"

// The camera's whole feature tree: a catalogue of groups and features addressed by key, and
// the values of every feature.
inline constexpr IID IID_ITavrinAdvanceSettingsProp{
    0x88D4F7E8, 0x33FB, 0x4E6E, {0x87, 0xA8, 0xCF, 0xC7, 0xC9, 0xC3, 0xBC, 0xE0}};

// The kind GetFeature reports; the catalogue holds no feature of another kind.
enum class FeatureKind : int32_t {
    // These numbers reach the host as a plain LONG through GetFeature, so an existing one must not
    // be renumbered.
    kEnumeration = 0,
    kInteger = 1,
    kFloat = 2,
    kBoolean = 3,
    kCommand = 4,
    kUnsupported = 100,
};

struct ITavrinAdvanceSettingsProp : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetGroupCount(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGroup(LONG position, LONG* group, BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFeatureCount(LONG group, LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFeature(LONG position, LONG group, LONG* feature,
                                                 BSTR* name, LONG* kind, LONG* visibility) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsFeatureWritable(LONG group, LONG feature,
                                                        LONG* writable) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnumEntryCount(LONG group, LONG feature, LONG* count) = 0;
    // entry_index, not index, is the number that GetEnumValue and SetEnumValue exchange.
    virtual HRESULT STDMETHODCALLTYPE GetEnumEntry(LONG index, LONG group, LONG feature,
                                                   BSTR* display_name, LONG* entry_index) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnumValue(LONG group, LONG feature, LONG* entry_index) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetEnumValue(LONG group, LONG feature, LONG entry_index) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIntegerRange(LONG group, LONG feature, LONG* minimum,
                                                      LONG* maximum, LONG* range_flag) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIntegerValue(LONG group, LONG feature, LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetIntegerValue(LONG group, LONG feature, LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDoubleRange(LONG group, LONG feature, double* minimum,
                                                     double* maximum, LONG* range_flag) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDoubleValue(LONG group, LONG feature, double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDoubleValue(LONG group, LONG feature, double value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBoolValue(LONG group, LONG feature, LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBoolValue(LONG group, LONG feature, LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExecuteFeatureCommand(LONG group, LONG feature) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStoreName(BSTR* name) = 0;

protected:
    // Neither public nor virtual, so a host must let go through Release, and the table gains no
    // destructor entry.
    ~ITavrinAdvanceSettingsProp() = default;
};
