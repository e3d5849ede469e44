#pragma once

#include <cstdint>

// The list of numeric adjustments offered to the host. The base's feature operations serve keys
// that no adjustment object serves; the card overrides them for its extra features.
class CAdjustmentSupport {
public:
    CAdjustmentSupport() = default;
    virtual ~CAdjustmentSupport() = default;
    CAdjustmentSupport(const CAdjustmentSupport&) = delete;
    CAdjustmentSupport& operator=(const CAdjustmentSupport&) = delete;

    virtual void GetFeatureInt(int32_t /*key*/, int32_t* value) { *value = 0; }
    virtual void SetFeatureInt(int32_t /*key*/, int32_t /*value*/) {}
    virtual void GetFeatureDouble(int32_t /*key*/, double* value) { *value = 0.0; }
    virtual void SetFeatureDouble(int32_t /*key*/, double /*value*/) {}
    virtual void GetFeatureAux(int32_t /*key*/, int32_t* value) { *value = 0; }
    virtual void SetFeatureAux(int32_t /*key*/, int32_t /*value*/) {}
    virtual void ExecuteFeature(int32_t /*key*/) {}
};
