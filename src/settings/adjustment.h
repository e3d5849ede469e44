#pragma once

#include <cstdint>

// One fixed numeric adjustment offered to the host. It holds no data: the card derives from every
// adjustment class and implements each one's getter and setter. A fixed adjustment is
// integer-valued, reads 0.0 as a double and ignores double writes.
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

// The four fixed adjustments. Each names its getter and setter differently, since the card
// derives from all four and implements every pair on its own.

template <typename T>
class CPacketSizeAdjustment : public CAdjustment {
public:
    void GetInt(int32_t* value) override { *value = static_cast<int32_t>(GetPacketSize()); }
    void SetInt(int32_t value) override { SetPacketSize(static_cast<T>(value)); }
    void GetAux(int32_t* value) override { *value = static_cast<int32_t>(GetAuxValue()); }
    void SetAux(int32_t value) override { SetAuxValue(static_cast<T>(value)); }
    void Execute() override { Run(); }
    virtual T GetPacketSize() = 0;
    virtual void SetPacketSize(T value) = 0;
    virtual T GetAuxValue() { return 0; }
    virtual void SetAuxValue(T /*value*/) {}
    virtual void Run() {}

protected:
    ~CPacketSizeAdjustment() = default;
};

template <typename T>
class CPacketIntervalAdjustment : public CAdjustment {
public:
    void GetInt(int32_t* value) override { *value = static_cast<int32_t>(GetPacketInterval()); }
    void SetInt(int32_t value) override { SetPacketInterval(static_cast<T>(value)); }
    void GetAux(int32_t* value) override { *value = static_cast<int32_t>(GetAuxValue()); }
    void SetAux(int32_t value) override { SetAuxValue(static_cast<T>(value)); }
    void Execute() override { Run(); }
    virtual T GetPacketInterval() = 0;
    virtual void SetPacketInterval(T value) = 0;
    virtual T GetAuxValue() { return 0; }
    virtual void SetAuxValue(T /*value*/) {}
    virtual void Run() {}

protected:
    ~CPacketIntervalAdjustment() = default;
};

template <typename T>
class CExposureAdjustment : public CAdjustment {
public:
    void GetInt(int32_t* value) override { *value = static_cast<int32_t>(GetExposure()); }
    void SetInt(int32_t value) override { SetExposure(static_cast<T>(value)); }
    void GetAux(int32_t* value) override { *value = static_cast<int32_t>(GetAuxValue()); }
    void SetAux(int32_t value) override { SetAuxValue(static_cast<T>(value)); }
    void Execute() override { Run(); }
    virtual T GetExposure() = 0;
    virtual void SetExposure(T value) = 0;
    virtual T GetAuxValue() { return 0; }
    virtual void SetAuxValue(T /*value*/) {}
    virtual void Run() {}

protected:
    ~CExposureAdjustment() = default;
};

template <typename T>
class CExposureTopAdjustment : public CAdjustment {
public:
    void GetInt(int32_t* value) override { *value = static_cast<int32_t>(GetExposureTop()); }
    void SetInt(int32_t value) override { SetExposureTop(static_cast<T>(value)); }
    void GetAux(int32_t* value) override { *value = static_cast<int32_t>(GetAuxValue()); }
    void SetAux(int32_t value) override { SetAuxValue(static_cast<T>(value)); }
    void Execute() override { Run(); }
    virtual T GetExposureTop() = 0;
    virtual void SetExposureTop(T value) = 0;
    virtual T GetAuxValue() { return 0; }
    virtual void SetAuxValue(T /*value*/) {}
    virtual void Run() {}

protected:
    ~CExposureTopAdjustment() = default;
};
