#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/com.h"
#include "settings/setting_descriptor.h"

// The list of numeric adjustments offered to the host, in the order they were added. The base's
// feature operations serve keys that no adjustment object serves; the card overrides them for
// its extra features.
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

    void ClearAdjustments();
    void AddIntegerAdjustment(int32_t key, std::u16string name, int32_t minimum, int32_t maximum,
                              int32_t attribute1, int32_t attribute2, int32_t attribute3,
                              int32_t command_flag, CAdjustment* adjustment);
    void AddDoubleAdjustment(int32_t key, std::u16string name, double minimum, double maximum,
                             int32_t attribute1, int32_t attribute2, int32_t attribute3,
                             int32_t command_flag, CAdjustment* adjustment);

    void GetAdjustmentCount(int32_t* count) const;
    // Positions outside the list (negative ones included) leave the outputs unchanged.
    void GetAdjustmentInfo(int32_t position, int32_t* key, BSTR* name, int32_t* minimum,
                           int32_t* maximum, double* minimum_double, double* maximum_double,
                           int32_t* integer_flag, int32_t* attribute1, int32_t* attribute2,
                           int32_t* attribute3, int32_t* command_flag) const;

    // The first entry with the key serves the call: its adjustment object, or else the feature
    // operation of the same key. Getters give 0 when no entry has the key.
    void GetAdjustmentInt(int32_t key, int32_t* value);
    void SetAdjustmentInt(int32_t key, int32_t value);
    void GetAdjustmentDouble(int32_t key, double* value);
    void SetAdjustmentDouble(int32_t key, double value);
    void GetAdjustmentAux(int32_t key, int32_t* value);
    void SetAdjustmentAux(int32_t key, int32_t value);
    void ExecuteAdjustment(int32_t key);

    const std::vector<AdjustmentDescriptor>& adjustments() const { return adjustments_; }

private:
    const AdjustmentDescriptor* FindAdjustment(int32_t key) const;

    std::vector<AdjustmentDescriptor> adjustments_;
};
