#include "grabber/advance_settings_interface.h"

#include "grabber/error_convention.h"

using tvn::grabber::AnyNull;

// Each method forwards to one operation of the card's store. Values pass through int32_t
// locals: LONG is not int32_t on every target.

HRESULT CAdvanceSettingsInterface::GetGroupCount(LONG* count) {
    if (AnyNull(count)) return E_POINTER;
    if (!store_) return E_FAIL;
    *count = store_->GetGroupCount();
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetGroup(LONG position, LONG* group, BSTR* name) {
    if (AnyNull(group, name)) return E_POINTER;
    if (!store_) return E_FAIL;
    int32_t key = 0;
    if (store_->GetGroup(position, &key, name)) *group = key;
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetFeatureCount(LONG group, LONG* count) {
    if (AnyNull(count)) return E_POINTER;
    if (!store_) return E_FAIL;
    *count = store_->GetFeatureCount(group);
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetFeature(LONG position, LONG group, LONG* feature, BSTR* name,
                                              LONG* kind, LONG* visibility) {
    if (AnyNull(feature, name, kind, visibility)) return E_POINTER;
    if (!store_) return E_FAIL;
    int32_t key = 0;
    int32_t found_kind = 0;
    int32_t found_visibility = 0;
    if (store_->GetFeature(position, group, &key, name, &found_kind, &found_visibility)) {
        *feature = key;
        *kind = found_kind;
        *visibility = found_visibility;
    }
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::IsFeatureWritable(LONG group, LONG feature, LONG* writable) {
    if (AnyNull(writable)) return E_POINTER;
    if (!store_) return E_FAIL;
    *writable = store_->IsAdvanceSettingsWritable(group, feature) ? 1 : 0;
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetEnumEntryCount(LONG group, LONG feature, LONG* count) {
    if (AnyNull(count)) return E_POINTER;
    if (!store_) return E_FAIL;
    *count = store_->GetEnumEntryCount(group, feature);
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetEnumEntry(LONG index, LONG group, LONG feature,
                                                BSTR* display_name, LONG* entry_index) {
    if (AnyNull(display_name, entry_index)) return E_POINTER;
    if (!store_) return E_FAIL;
    int32_t found = 0;
    if (store_->GetEnumEntry(index, group, feature, display_name, &found)) *entry_index = found;
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetEnumValue(LONG group, LONG feature, LONG* entry_index) {
    if (AnyNull(entry_index)) return E_POINTER;
    if (!store_) return E_FAIL;
    *entry_index = store_->GetAdvanceSettingsEnumValue(group, feature);
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::SetEnumValue(LONG group, LONG feature, LONG entry_index) {
    if (!store_) return E_FAIL;
    store_->SetAdvanceSettingsEnumValue(group, feature, entry_index);
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetIntegerRange(LONG group, LONG feature, LONG* minimum,
                                                   LONG* maximum, LONG* range_flag) {
    if (AnyNull(minimum, maximum, range_flag)) return E_POINTER;
    if (!store_) return E_FAIL;
    if (!store_->FindFeature(group, feature)) return S_OK;
    int32_t low = 0;
    int32_t high = 0;
    int32_t flag = 0;
    store_->GetIntegerRange(group, feature, &low, &high, &flag);
    *minimum = low;
    *maximum = high;
    *range_flag = flag;
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetIntegerValue(LONG group, LONG feature, LONG* value) {
    if (AnyNull(value)) return E_POINTER;
    if (!store_) return E_FAIL;
    *value = store_->GetAdvanceSettingsIntegerValue(group, feature);
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::SetIntegerValue(LONG group, LONG feature, LONG value) {
    if (!store_) return E_FAIL;
    store_->SetAdvanceSettingsIntegerValue(group, feature, value);
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetDoubleRange(LONG group, LONG feature, double* minimum,
                                                  double* maximum, LONG* range_flag) {
    if (AnyNull(minimum, maximum, range_flag)) return E_POINTER;
    if (!store_) return E_FAIL;
    if (!store_->FindFeature(group, feature)) return S_OK;
    int32_t flag = 0;
    store_->GetDoubleRange(group, feature, minimum, maximum, &flag);
    *range_flag = flag;
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetDoubleValue(LONG group, LONG feature, double* value) {
    if (AnyNull(value)) return E_POINTER;
    if (!store_) return E_FAIL;
    *value = store_->GetAdvanceSettingsDoubleValue(group, feature);
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::SetDoubleValue(LONG group, LONG feature, double value) {
    if (!store_) return E_FAIL;
    store_->SetAdvanceSettingsDoubleValue(group, feature, value);
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetBoolValue(LONG group, LONG feature, LONG* value) {
    if (AnyNull(value)) return E_POINTER;
    if (!store_) return E_FAIL;
    *value = store_->GetAdvanceSettingsBoolValue(group, feature) ? 1 : 0;
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::SetBoolValue(LONG group, LONG feature, LONG value) {
    if (!store_) return E_FAIL;
    // Both 1 and COM's VARIANT_TRUE, which is -1, switch the feature on; only 0 switches it off.
    store_->SetAdvanceSettingsBoolValue(group, feature, value != 0);
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::ExecuteFeatureCommand(LONG group, LONG feature) {
    if (!store_) return E_FAIL;
    store_->ExecuteAdvanceSettingsCommand(group, feature);
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetStoreName(BSTR* name) {
    if (AnyNull(name)) return E_POINTER;
    if (!store_) return E_FAIL;
    store_->GetStoreName(name);
    return S_OK;
}
