#pragma once

#include <cstdint>

// One numeric adjustment object offered to the host. An integer-valued one reads 0.0 as a double
// and ignores double writes.
class CAdjustment {
public:
    virtual void GetDouble(double* value) { *value = 0.0; }
    virtual void GetInt(int32_t* value) { *value = 0; }
    virtual void SetDouble(double /*value*/) {}
    virtual void SetInt(int32_t /*value*/) {}
    virtual void GetAux(int32_t* value) = 0;
    virtual void SetAux(int32_t value) = 0;
    virtual void Execute() = 0;

protected:
    CAdjustment() = default;
    ~CAdjustment() = default;
    CAdjustment(const CAdjustment&) = default;
    CAdjustment& operator=(const CAdjustment&) = default;
};

// The value type of the fixed adjustments: 32-bit signed on every platform.
using AdjustmentValue = int32_t;
