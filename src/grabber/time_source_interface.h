#pragma once

#include "com/com.h"
#include "host/time_source_prop.h"
#include "timesource/time_source_manager.h"

// ITavrinTimeSourceProp for the grabber object: answers for the card's time sources. Before Load
// there is no card; every call then leaves its arguments alone and returns S_OK. Its IUnknown is
// the grabber object's.
class CTimeSourceInterface : public ITavrinTimeSourceProp {
public:
    HRESULT STDMETHODCALLTYPE QuerySyncStatus(LONG* status) override;
    HRESULT STDMETHODCALLTYPE QueryGPSSupport(LONG* supported) override;
    HRESULT STDMETHODCALLTYPE RequestGPSData(LONG* value, LONG flag) override;
    HRESULT STDMETHODCALLTYPE StopGPSData() override;

    virtual ~CTimeSourceInterface() = default;

    void SetTimeSources(TimeSourceManager* sources) { sources_ = sources; }

protected:
    CTimeSourceInterface() = default;
    CTimeSourceInterface(const CTimeSourceInterface&) = delete;
    CTimeSourceInterface& operator=(const CTimeSourceInterface&) = delete;

private:
    TimeSourceManager* sources_ = nullptr;  // the card's, not owned
};
