#include "grabber/advance_settings_interface.h"

// The store's catalogue holds no groups yet: every group is unknown to it, so counts are 0 and
// lookups by position or key leave their outputs alone. The value calls reach the camera.

HRESULT CAdvanceSettingsInterface::GetGroupCount(LONG* count) {
    if (!store_) return E_FAIL;
    *count = 0;
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetGroup(LONG /*position*/, LONG* /*group*/, BSTR* /*name*/) {
    return store_ ? S_OK : E_FAIL;
}

HRESULT CAdvanceSettingsInterface::GetFeatureCount(LONG /*group*/, LONG* count) {
    if (!store_) return E_FAIL;
    *count = 0;
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetFeature(LONG /*position*/, LONG /*group*/, LONG* /*feature*/,
                                              BSTR* /*name*/, LONG* /*kind*/,
                                              LONG* /*visibility*/) {
    return store_ ? S_OK : E_FAIL;
}

HRESULT CAdvanceSettingsInterface::IsFeatureWritable(LONG group, LONG feature, LONG* writable) {
    if (!store_) return E_FAIL;
    *writable = store_->IsAdvanceSettingsWritable(group, feature) ? 1 : 0;
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetEnumEntryCount(LONG /*group*/, LONG /*feature*/,
                                                     LONG* count) {
    if (!store_) return E_FAIL;
    *count = 0;
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetEnumEntry(LONG /*index*/, LONG /*group*/, LONG /*feature*/,
                                                BSTR* /*display_name*/, LONG* /*entry_index*/) {
    return store_ ? S_OK : E_FAIL;
}

HRESULT CAdvanceSettingsInterface::GetEnumValue(LONG group, LONG feature, LONG* entry_index) {
    if (!store_) return E_FAIL;
    *entry_index = store_->GetAdvanceSettingsEnumValue(group, feature);
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::SetEnumValue(LONG group, LONG feature, LONG entry_index) {
    if (!store_) return E_FAIL;
    store_->SetAdvanceSettingsEnumValue(group, feature, entry_index);
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetIntegerRange(LONG /*group*/, LONG /*feature*/,
                                                   LONG* /*minimum*/, LONG* /*maximum*/,
                                                   LONG* /*range_flag*/) {
    return store_ ? S_OK : E_FAIL;
}

HRESULT CAdvanceSettingsInterface::GetIntegerValue(LONG group, LONG feature, LONG* value) {
    if (!store_) return E_FAIL;
    *value = store_->GetAdvanceSettingsIntegerValue(group, feature);
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::SetIntegerValue(LONG group, LONG feature, LONG value) {
    if (!store_) return E_FAIL;
    store_->SetAdvanceSettingsIntegerValue(group, feature, value);
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetDoubleRange(LONG /*group*/, LONG /*feature*/,
                                                  double* /*minimum*/, double* /*maximum*/,
                                                  LONG* /*range_flag*/) {
    return store_ ? S_OK : E_FAIL;
}

HRESULT CAdvanceSettingsInterface::GetDoubleValue(LONG group, LONG feature, double* value) {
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
    if (!store_) return E_FAIL;
    *value = store_->GetAdvanceSettingsBoolValue(group, feature) ? 1 : 0;
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::SetBoolValue(LONG group, LONG feature, LONG value) {
    if (!store_) return E_FAIL;
    store_->SetAdvanceSettingsBoolValue(group, feature, value != 0);
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::ExecuteFeatureCommand(LONG group, LONG feature) {
    if (!store_) return E_FAIL;
    store_->ExecuteAdvanceSettingsCommand(group, feature);
    return S_OK;
}

HRESULT CAdvanceSettingsInterface::GetStoreName(BSTR* /*name*/) {
    return store_ ? S_OK : E_FAIL;
}
