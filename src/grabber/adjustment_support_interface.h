#pragma once

#include "com/com.h"
#include "host/adjustment.h"
#include "settings/adjustment_support.h"

// ITavrinAdjustment for the grabber object: forwards to the card's adjustment list. Every method
// returns E_FAIL before Load (no card) and S_OK afterwards, whatever happened inside. Its IUnknown
// is the grabber object's.
class CAdjustmentSupportInterface : public ITavrinAdjustment {
public:
    HRESULT STDMETHODCALLTYPE GetAdjustmentCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE GetAdjustmentInfo(LONG position, LONG* key, BSTR* name, LONG* minimum,
                                                LONG* maximum, double* minimum_double,
                                                double* maximum_double, LONG* integer_flag,
                                                LONG* attribute1, LONG* attribute2,
                                                LONG* attribute3, LONG* command_flag) override;
    HRESULT STDMETHODCALLTYPE GetAdjustmentInt(LONG key, LONG* value) override;
    HRESULT STDMETHODCALLTYPE SetAdjustmentInt(LONG key, LONG value) override;
    HRESULT STDMETHODCALLTYPE GetAdjustmentDouble(LONG key, double* value) override;
    HRESULT STDMETHODCALLTYPE SetAdjustmentDouble(LONG key, double value) override;
    HRESULT STDMETHODCALLTYPE GetAdjustmentAux(LONG key, LONG* value) override;
    HRESULT STDMETHODCALLTYPE SetAdjustmentAux(LONG key, LONG value) override;
    HRESULT STDMETHODCALLTYPE ExecuteAdjustment(LONG key) override;

    virtual ~CAdjustmentSupportInterface() = default;

    void SetAdjustmentSupport(CAdjustmentSupport* support) { support_ = support; }

protected:
    CAdjustmentSupportInterface() = default;
    CAdjustmentSupportInterface(const CAdjustmentSupportInterface&) = delete;
    CAdjustmentSupportInterface& operator=(const CAdjustmentSupportInterface&) = delete;

private:
    CAdjustmentSupport* support_ = nullptr;  // the card's base, not owned
};
