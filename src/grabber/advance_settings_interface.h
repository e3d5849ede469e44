#pragma once

#include "advanced/advance_settings_struct.h"
#include "com/com.h"
#include "host/advance_settings_prop.h"

// ITavrinAdvanceSettingsProp for the grabber object: the catalogue calls answer from the card's
// advanced settings store, the value calls go to the camera through the store's operations.
// Every method returns E_FAIL before Load (no card) and does nothing else, and S_OK afterwards,
// whatever happened inside. Its IUnknown is the grabber object's.
class CAdvanceSettingsInterface : public ITavrinAdvanceSettingsProp {
public:
    HRESULT STDMETHODCALLTYPE GetGroupCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE GetGroup(LONG position, LONG* group, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE GetFeatureCount(LONG group, LONG* count) override;
    HRESULT STDMETHODCALLTYPE GetFeature(LONG position, LONG group, LONG* feature, BSTR* name,
                                         LONG* kind, LONG* visibility) override;
    HRESULT STDMETHODCALLTYPE IsFeatureWritable(LONG group, LONG feature, LONG* writable) override;
    HRESULT STDMETHODCALLTYPE GetEnumEntryCount(LONG group, LONG feature, LONG* count) override;
    HRESULT STDMETHODCALLTYPE GetEnumEntry(LONG index, LONG group, LONG feature, BSTR* display_name,
                                           LONG* entry_index) override;
    HRESULT STDMETHODCALLTYPE GetEnumValue(LONG group, LONG feature, LONG* entry_index) override;
    HRESULT STDMETHODCALLTYPE SetEnumValue(LONG group, LONG feature, LONG entry_index) override;
    HRESULT STDMETHODCALLTYPE GetIntegerRange(LONG group, LONG feature, LONG* minimum,
                                              LONG* maximum, LONG* range_flag) override;
    HRESULT STDMETHODCALLTYPE GetIntegerValue(LONG group, LONG feature, LONG* value) override;
    HRESULT STDMETHODCALLTYPE SetIntegerValue(LONG group, LONG feature, LONG value) override;
    HRESULT STDMETHODCALLTYPE GetDoubleRange(LONG group, LONG feature, double* minimum,
                                             double* maximum, LONG* range_flag) override;
    HRESULT STDMETHODCALLTYPE GetDoubleValue(LONG group, LONG feature, double* value) override;
    HRESULT STDMETHODCALLTYPE SetDoubleValue(LONG group, LONG feature, double value) override;
    HRESULT STDMETHODCALLTYPE GetBoolValue(LONG group, LONG feature, LONG* value) override;
    HRESULT STDMETHODCALLTYPE SetBoolValue(LONG group, LONG feature, LONG value) override;
    HRESULT STDMETHODCALLTYPE ExecuteFeatureCommand(LONG group, LONG feature) override;
    HRESULT STDMETHODCALLTYPE GetStoreName(BSTR* name) override;

    virtual ~CAdvanceSettingsInterface() = default;

    void SetAdvanceSettingsStruct(CAdvanceSettingsStruct* store) { store_ = store; }

protected:
    CAdvanceSettingsInterface() = default;
    CAdvanceSettingsInterface(const CAdvanceSettingsInterface&) = delete;
    CAdvanceSettingsInterface& operator=(const CAdvanceSettingsInterface&) = delete;

private:
    CAdvanceSettingsStruct* store_ = nullptr;  // the card's base, not owned
};
